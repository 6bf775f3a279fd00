// What an entry of an error or warning list shows of an engine's refusal,
// and where the rest goes: an entry shows the refusal's first line (the
// Italian one that names the table, the column and the key); the engine's own
// words and the statement wait, whole, for the trace of the database the
// refusal came from, and are written to its SY_TRACE once a connection of the
// database service to that database is outside any transaction (when a
// transaction ends or a connection is closed), so that no rollback takes them
// back. Each line begins with the words of the road that met the refusal
// ("orvhost import FILE: …") when the transaction object names them. A text
// that carries no statement is shown as it is and waits for nothing.
#pragma once

#include <string>
#include <string_view>

namespace orv::db {

class Connection;

// Where a refusal came from: the setting of its database, and the words its
// trace line begins with ("" for none).
struct TraceOrigin {
    std::string database;
    std::string road;
};

// A refusal the database service hands to its caller, noted with its origin
// for the entry that will show it. Only a text with a statement is kept.
void noteRefusal(std::string_view text, TraceOrigin origin);
// The text an entry shows of `text`; the whole text waits for the trace of
// the database its note names (the database in force when none does).
std::string entryText(std::string_view text);
// Writes the texts that wait for the database of `c`, on `c` outside a
// transaction; a line that cannot be written is lost, never the caller's work.
void writeWaitingTraces(Connection& c) noexcept;

}  // namespace orv::db
