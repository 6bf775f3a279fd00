// Text forms of Variant values as the engines store them: exact decimals for
// amounts, one canonical date form ("YYYY-MM-DD HH:MM:SS"), and the kinds a
// result column decodes to. Everything here is pure and engine-neutral, so the
// SQLite and PostgreSQL layers agree on every value they bind or read back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/safe_array.h"

namespace orv::db {

// What a result column decodes to. Native: the engine's own storage class.
enum class ValueKind : uint8_t { Native, Integer, Double, Decimal, Text, Date, Boolean };

struct ColumnType {
    ValueKind kind = ValueKind::Native;
    int32_t width = 0;  // declared characters of a text column (0: unbounded/unknown)
    int32_t precision = 0;
    int32_t scale = 0;  // digits after the point of a Decimal column (-1: not declared)
};

// "2024-01-31 13:05:00" from an OLE date (seconds rounded to the nearest).
std::string dateText(Date d);
// Parses "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS[.fff]]" or the "T" form; nullopt when malformed.
std::optional<Date> parseDate(std::string_view text);

// Exact decimal text of a Currency ("-12.5", "3", "0.0001").
std::string currencyText(Currency c);
// A decimal text rounded (half away from zero) to `scale` digits, as scaled integer
// units of 10^-scale; nullopt when it is not a number or does not fit 64 bits.
std::optional<int64_t> parseScaled(std::string_view text, int scale);
// A decimal text (or a double) read back at a column's scale: Currency when the
// scale fits four places, else a Double rounded to the scale (a scale below
// zero, not declared, gives the Double as it is).
Variant decimalValue(std::string_view text, int scale);
Variant decimalValue(double d, int scale);

// Whether a decimal text ("-12.5", "1e23", " 3 ") fits NUMERIC(precision, scale)
// once rounded half away from zero to `scale` places, as PostgreSQL decides:
// at most precision - scale digits before the point. nullopt when the text is
// not a finite number.
std::optional<bool> fitsDecimal(std::string_view text, int precision, int scale);

// Shortest text that reads back as the same double.
std::string doubleText(double d);

// Kind and sizes from a declared SQL type ("VARCHAR(20)", "NUMERIC(18,4)", "DATETIME").
ColumnType typeFromDeclaration(std::string_view decl);

}  // namespace orv::db
