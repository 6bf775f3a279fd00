// Shared helpers of the customer/supplier table-object tests: a database test
// with a transaction and a system-information object, rows inserted by column
// name, error-list entries, the opening level of the transaction.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"
#include "suite/interfaces/business_object.h"
#include "suite/system/info_system.h"
#include "tests/masterdata/tables/save_actions.h"
#include "tests/support/db_fixture.h"

namespace orv::test {

// Gives the table-object tests a common footing: the set-up creates a transaction and an
// information object, rows are inserted straight into the database, and the same recordset is then
// read and saved through the object under test. The transaction, information object and bag are
// shared by these calls, so a setting changed in a test holds for its later reads and saves. The
// free functions turn error lists and values into plain data that assertions can compare.
inline constexpr const char* kZeroGuid = "{00000000-0000-0000-0000-000000000000}";

using Values = std::vector<std::pair<std::string, Variant>>;

struct Entry {
    int32_t number;
    std::string text;
    std::string source;
};

// The list is a two-dimensional array: the first index picks the field (0 number, 1 text, 2
// source), the second the entry, so the loop runs over dimension 2. A list that is no array or is
// not allocated counts as empty.
inline std::vector<Entry> entries(const Variant& list) {
    std::vector<Entry> out;
    const Variant& l = list.deref();
    if (!l.isArray() || !l.asArray().allocated() || l.asArray().dims() < 2) return out;
    const SafeArray& a = l.asArray();
    for (int32_t j = a.lbound(2); j <= a.ubound(2); ++j)
        out.push_back({a.at(0, j).asLong(), vb::CStr(a.at(1, j)), vb::CStr(a.at(2, j))});
    return out;
}

// A value as text for comparisons across engines; "<null>" for Null.
inline std::string text(const Variant& v) { return v.isNull() ? "<null>" : vb::CStr(v); }

inline Variant dateOf(int y, int m, int d) { return Variant(vb::DateSerial(y, m, d)); }

class CliForTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A fatal assertion in the base returns from the base only, so the failure has to be
        // checked before going on.
        if (HasFatalFailure()) return;
        tx_ = newTransaction();
        info_ = Variant(CreateObject("ORVSystem.clsInfoSystem"));
        info_.asObject<IclsInfoSystem>()->CodUtente("mario");
    }

    // Column names go into the SQL text and values are bound, so the pairs a and b give "(a, b)
    // VALUES (?, ?)".
    void insert(const std::string& table, const Values& values) {
        std::string cols, marks;
        std::vector<Variant> params;
        for (const auto& [c, v] : values) {
            cols += (cols.empty() ? "" : ", ") + c;
            marks += marks.empty() ? "?" : ", ?";
            params.push_back(v);
        }
        raw().execute("INSERT INTO " + table + " (" + cols + ") VALUES (" + marks + ")", params);
    }
    int32_t count(const std::string& table, const std::string& where = "1 = 1") {
        return vb::CLng(scalar("SELECT COUNT(*) FROM " + table + " WHERE " + where));
    }
    int32_t openLevel() { return vb::CLng(getProperty(tx_, "LivelloApertura")); }
    void setting(int16_t v) { info_.asObject<IclsInfoSystem>()->ModalitaOperativa(v); }

    // The rows of `sql` through the table object, "Unique Table" set as the correlations set it.
    Ref<ado::Recordset> read(IBusinessObject& bo, const std::string& sql, const std::string& table) {
        Variant none = Variant::missing(), errori = Variant::missing(), warning = Variant::missing();
        Ref<ado::Recordset> rs = bo.LeggiRecords(tx_, sql, info_, none, errori, warning, true, bag_);
        rs->setProperty("Unique Table", Variant(table));
        return rs;
    }
    Ref<ado::Recordset> save(IBusinessObject& bo, const Ref<ado::Recordset>& rs, int32_t action, Variant& errori,
                             Variant& warning, const Variant& info) {
        Variant none = Variant::missing();
        return bo.Salva(tx_, rs, errori, action, warning, none, info, true, none, "", bag_);
    }
    // Leaves the recordset on the first match, which callers rely on to choose the current row.
    // Without a match it ends at Eof.
    static bool goTo(ado::Recordset& rs, const std::string& column, const std::string& value) {
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            if (text(rs.Fields(column).Value()) == value) return true;
        return false;
    }

    Variant tx_, info_, bag_ = Variant::nothing();
};

}  // namespace orv::test
