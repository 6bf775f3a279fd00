// Column values written into recordsets for the business objects: the
// defaults of a new row (a two-row array of names and values, or a keyed
// collection of SDK defaults), one column of the current row, one column of
// every row of a recordset array, and the current date-time they take. Names
// are checked before anything is written; a row write that fails puts the
// row's earlier values back.
#pragma once

#include <string>

#include "platform/com/variant.h"

namespace orv::utilities {

// Each column named in row 0 of `valori` takes the value below it in row 1, on
// the current row. Missing, Empty, Null and an array without elements change
// nothing; another non-array raises 13, an array without two rows 5, a name
// the recordset lacks 3265, no current row 3021, a Nothing recordset 91.
void applyDefaults(const Variant& recordset, const Variant& valori);

// The current row's column `campo` takes `valore` (errors as above).
void writeColumn(const Variant& recordset, const Variant& valore, const std::string& campo);

// Every row of every recordset of `recordsets` that has a column `campo`
// takes `valore`; deleted rows and Nothing entries are left alone. The callers'
// cursors and filters are not moved. 13 when `recordsets` is not an array.
void writeColumnAll(const Variant& recordsets, const Variant& valore, const std::string& campo);

// SDK defaults: a keyed collection (an object answering Keys and Item) whose
// keys are "column" or "TABLE.column". Each new row of each recordset takes
// the value in every such column that is still empty (Null, Empty or "");
// a qualified key applies only to the column of that base table.
void applySdkDefaults(const Variant& recordsets, const Variant& valori);

// The current date and time, to the second (the stored form of a date column).
Date currentDateTime();

}  // namespace orv::utilities
