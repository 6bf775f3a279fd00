// The text of a message of the company database's catalogue (SY_MESSAGGI)
// for a refusal the services raise: its "%1", "%2", ... replaced by the
// values given, in order. The catalogue's seed of the message stands in when
// the database holds no such row or cannot be read, so that a failed look-up
// never hides the refusal it was asked for.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace orv::db {

class Connection;

// Message numbers of the refusals of a value or a row that the XML entry
// points and the batch write report (the error keeps its own number).
namespace msg {
inline constexpr int32_t TooLong = static_cast<int32_t>(0x8004FA10);        // %1 column, %2 width
inline constexpr int32_t NotADate = static_cast<int32_t>(0x8004FA11);       // %1 column, %2 value
inline constexpr int32_t NotANumber = static_cast<int32_t>(0x8004FA12);     // %1 column, %2 value
inline constexpr int32_t NotAWhole = static_cast<int32_t>(0x8004FA13);      // %1 column, %2 value
inline constexpr int32_t OutOfRange = static_cast<int32_t>(0x8004FA14);     // %1 column, %2 value
inline constexpr int32_t NotABoolean = static_cast<int32_t>(0x8004FA15);    // %1 column, %2 value
inline constexpr int32_t DoesNotFit = static_cast<int32_t>(0x8004FA16);     // %1 column, %2 value, %3 type, %4 digits
inline constexpr int32_t NotFinite = static_cast<int32_t>(0x8004FA17);      // %1 column, %2 value, %3 type
inline constexpr int32_t DuplicateKey = static_cast<int32_t>(0x8004FA18);   // %1 table, %2 key
}  // namespace msg

// The text the catalogue holds for message `number`: nothing when the
// database is not there (a SQLite file that is missing is not created), has
// no such row or cannot be read. Read through `connection` when given, else
// on a connection to the database in force.
std::optional<std::string> catalogueText(int32_t number, Connection* connection = nullptr);

// The message's text with its values in place. Read through `connection`
// when given (a statement of its own on it), else on a connection to the
// database in force.
std::string messageText(int32_t number, std::initializer_list<std::string_view> values,
                        Connection* connection = nullptr);

}  // namespace orv::db
