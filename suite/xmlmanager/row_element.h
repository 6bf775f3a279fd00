// Row elements of the record document (layout in suite/interfaces/xml_manager.h):
// reading a row's column values, turning a column's text into the value a
// recordset field stores (by the field's type, strictly: a text that is not
// a number, date or Boolean of that type is refused with a clear error), and
// the text form of a field value. Reader and writer share these rules, so a
// written record reads back with the same values.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/field.h"
#include "platform/com/variant.h"
#include "platform/xml/dom_node.h"
#include "suite/interfaces/xml_manager.h"

namespace orv::xmlmanager {

// One column of a row element: its text, or Null when marked null="true".
struct ColumnValue {
    std::string name;
    Variant value;
};

// The columns of a row element: its element children, then its attributes
// (those in a namespace aside), in order. A column given twice (names compared
// without regard to case) or a column element that holds markup (elements,
// entity references) raises kBadDocument.
std::vector<ColumnValue> columnValues(const xml::Node& row);
// The value of one column (its first element, else its attribute); nothing
// when the row does not carry it. Other children may hold anything, so the
// root of a record can be asked for the key it carries.
std::optional<Variant> columnValue(const xml::Node& row, std::string_view column);

// The value a field of that description stores for `text`: the text itself
// for character and GUID fields (refused beyond the field's size), else the
// number, date or Boolean it spells, and Null for an empty text. Raises kBadValue.
Variant valueFromText(const std::string& text, const ado::FieldInfo& field);
// The text of a field value; nothing for Null and Empty. Objects and arrays raise 13.
std::optional<std::string> textOfValue(const Variant& value);

// The whole number `s` spells (digits, an optional sign first); nothing otherwise.
std::optional<int64_t> wholeNumber(std::string_view s);

// "YYYY-MM-DD HH:MM:SS"; the reader also takes "YYYY-MM-DD", "YYYY-MM-DD HH:MM"
// and "T" in place of the blank. Nothing for any other text or an invalid date.
std::string formatDate(Date d);
std::optional<Date> parseDate(std::string_view text);

}  // namespace orv::xmlmanager
