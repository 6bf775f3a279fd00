// ORVLookUp.clsLookUpCampo: the search list a field's lookup opens on one
// table of the catalogue. The form names the return and filter columns and
// gives the filter values; Esegui reads the rows and lets the user choose one
// through the answer source (a question of kind "lookup", titled with the
// table's caption, whose text lists the rows, "N: code - description",
// answered with the row's number from 1, or 0 for none; a search that finds
// no row opens all the same, its text saying so) and gives 1 when
// a row was chosen; ValoreColSel reads a column of that row. A table whose
// codes have a description column lists it after the return columns.
// Table and return columns must be the catalogue's; a filter column the table
// lacks is not listed. A filter value is always a bound parameter: a plain
// value selects the rows whose column begins with it (a closing "*", the mark
// of a search text, is not part of it), and a value that opens with one of
// the operators =, <>, <, >, <=, >= compares the column with the rest; any
// other leading operator is refused (error 5). The form
// "='text' Or column Is Null", on its own column, keeps the rows that hold the
// text there and those that hold nothing; on a table without that column
// every row holds nothing there. Any other value for a column the table lacks
// is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/variant.h"
#include "platform/com/dispatch.h"

namespace orv::lookup {

// A filter value as a condition on one column: the SQL operator and the value bound to it.
struct FilterCondition {
    std::string op;  // "=", "<>", "<", ">", "<=", ">=" or "LIKE"
    Variant value;
    bool orNull = false;  // the rows with no value in the column pass too
};
// The condition of a filter value for `column`; nullopt for an empty value (no condition).
std::optional<FilterCondition> filterCondition(const Variant& value, std::string_view column = {});

class clsLookUpCampo final : public DispatchObject<clsLookUpCampo, IDispatch> {
public:
    static const ClassInfo& classInfo();

    std::string tabella;
    Variant transazione = Variant::nothing();
    std::vector<std::string> ritorno, filtro, obbligatori;
    std::vector<std::pair<std::string, Variant>> valori;
    // The SQL text and its values for the current columns and filters.
    std::pair<std::string, std::vector<Variant>> query() const;
    int16_t Esegui();
    Variant ValoreColSel(const std::string& colonna) const;

private:
    std::vector<std::string> columns_;
    std::optional<std::vector<Variant>> chosen_;
};

}  // namespace orv::lookup
