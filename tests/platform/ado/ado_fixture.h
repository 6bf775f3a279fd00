// A small recordset fixture for the ADO tests: five fields of the usual kinds
// and rows read from a data source (status unmodified).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ado/ado_error.h"
#include "platform/ado/recordset.h"
#include "platform/com/vb.h"
#include "tests/support/error_of.h"

namespace orv::ado::test {

// Fields are appended before Open because the structure of an ADO recordset is fixed once it is
// open. Each row must give its values in the order of the fields: cod, des, num, dat, imp. Only
// cod is a key column, and it is the only one without the nullable flag.
inline Ref<Recordset> makeRecordset(const std::vector<std::vector<Variant>>& rows) {
    Ref<Recordset> rs = Recordset::create();
    auto f = rs->Fields();
    f.append(FieldInfo{"cod", DataType::VarWChar, 10, 0, 0, adFldUpdatable | adFldKeyColumn, "CA_T", "cod"});
    f.append(FieldInfo{"des", DataType::VarWChar, 40, 0, 0, adFldUpdatable | adFldIsNullable, "CA_T", "des"});
    f.append(FieldInfo{"num", DataType::Integer, 4, 10, 0, adFldUpdatable | adFldIsNullable, "CA_T", "num"});
    f.append(FieldInfo{"dat", DataType::DBTimeStamp, 16, 0, 0, adFldUpdatable | adFldIsNullable, "CA_T", "dat"});
    f.append(FieldInfo{"imp", DataType::Numeric, 19, 18, 4, adFldUpdatable | adFldIsNullable, "CA_T", "imp"});
    rs->Open();
    for (const auto& r : rows) rs->appendRow(r);
    return rs;
}

inline Variant d(int y, int m, int day) { return Variant(vb::DateSerial(y, m, day)); }

// Five rows: codes A..E.
inline Ref<Recordset> sample() {
    // Values repeat on purpose so that criteria can select several rows: A and C share num 3, A
    // and E share imp 10.5, B and E share the date. C and D hold the Nulls, B holds a quote, and
    // Rossi and rossini differ in case.
    return makeRecordset({
        {Variant("A"), Variant("Rossi"), Variant(int32_t{3}), d(2024, 1, 31), Variant(10.5)},
        {Variant("B"), Variant("O'Brien"), Variant(int32_t{1}), d(3000, 12, 31), Variant(0.0)},
        {Variant("C"), Variant(Null{}), Variant(int32_t{3}), d(2023, 6, 1), Variant(-2.0)},
        {Variant("D"), Variant("rossini"), Variant(Null{}), Variant(Null{}), Variant(7.0)},
        {Variant("E"), Variant("Bianchi"), Variant(int32_t{2}), d(3000, 12, 31), Variant(10.5)},
    });
}

// Null is tested first because CStr raises on it, and Empty because CStr would turn it into an
// empty text that looks like a real value.
inline std::string text(const Variant& v) {
    if (v.isNull()) return "Null";
    if (v.isEmpty()) return "Empty";
    return vb::CStr(v);
}

// The values of one field on every row the recordset shows, from the first row.
inline std::string walk(const Ref<Recordset>& rs, const char* field = "cod") {
    std::string out;
    // With no rows there is no first one to move to, and ADO raises an error on MoveFirst.
    if (rs->Bof() && rs->Eof()) return out;
    rs->MoveFirst();
    while (!rs->Eof()) {
        if (!out.empty()) out += ",";
        // A deleted row has no current value to read, so its original one is shown with a tilde in
        // front. The walk leaves the recordset at Eof, so callers that need a current row must
        // move again.
        out += rs->Status() == adRecDeleted ? "~" + text(rs->Fields(field).OriginalValue())
                                           : text(rs->Fields(field).Value());
        rs->MoveNext();
    }
    return out;
}

using ::orv::test::errorOf;

}  // namespace orv::ado::test
