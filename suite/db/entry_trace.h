// What an entry of an error or warning list shows of an engine's refusal,
// and where the rest goes: an entry shows the refusal's first line (the
// Italian one that names the table, the column and the key); the engine's own
// words and the statement wait, whole, for the trace, and are written to
// SY_TRACE once a connection of the database service is outside any
// transaction (when a transaction ends or a connection is closed), so that
// no rollback takes them back. A text that carries no statement is shown as
// it is and waits for nothing.
#pragma once

#include <string>
#include <string_view>

namespace orv::db {

class Connection;

std::string entryText(std::string_view text);
// Writes the texts that wait, on `c` outside a transaction; a line that
// cannot be written is lost, never the caller's work.
void writeWaitingTraces(Connection& c) noexcept;

}  // namespace orv::db
