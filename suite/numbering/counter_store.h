// The counters behind the progressive-number services: one row per counter in
// CA_PROGNUM (name and field) or CO_PROGNUM (name), num_ultimo the last number
// handed out. Every change is one atomic upsert run through the database
// service inside the caller's transaction, so concurrent callers never get the
// same number and a rollback of the caller's transaction takes its numbers back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/variant.h"

namespace orv::numbering {

// Where one family of counters lives.
struct CounterTable {
    std::string_view table;
    bool perField;  // counters are kept per name and field (cod_campo)
};

inline constexpr CounterTable kCaProgNum{"CA_PROGNUM", true};
inline constexpr CounterTable kCoProgNum{"CO_PROGNUM", false};

// A counter: its name and, for tables kept per field, the field.
struct CounterKey {
    std::string name;
    std::string field;
};

// The next number of the counter (1 for a counter without a row, which is added).
int32_t drawNumber(Variant& transazione, const CounterTable& where, const CounterKey& key);

// Records that `numero` (> 0) is in use: the counter moves up to it when it is
// behind, so later draws never hand it out again; a counter ahead of it stays.
void claimNumber(Variant& transazione, const CounterTable& where, const CounterKey& key, int32_t numero);

// The number a request ends with: the next one for 0, `numero` itself (claimed)
// when greater; a negative number raises 5.
int32_t takeNumber(Variant& transazione, const CounterTable& where, const CounterKey& key, int32_t numero);

// Appends the exception in flight to the caller's error list as an error entry
// (number, text, `source`, no field, True, 0), as the services report failures.
// A list argument that is not a list raises 13.
void reportFailure(Variant& errori, const std::string& source);

}  // namespace orv::numbering
