// One read for the field rules and the forms: the rows of a parameterised query
// through the caller's transaction, its connection opened for the read when it
// is not open already (and closed again on every way out).
#pragma once

#include <string>
#include <vector>

#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "suite/interfaces/connection.h"

namespace orv::fieldrules {

inline Ref<ado::Recordset> readRows(Variant& transazione, const std::string& sql, const std::vector<Variant>& values) {
    if (!transazione.deref().holdsObject())
        throw vbError(vberr::ObjectVariableNotSet, "the read needs the caller's transaction");
    auto db = CreateObjectAs<IclsDB>("ORVDB.clsDB");
    ConnectionScope open(*db, transazione);
    Variant p;
    if (!values.empty()) {
        SafeArray a(0, static_cast<int32_t>(values.size()) - 1);
        for (size_t i = 0; i < values.size(); ++i) a.set(static_cast<int32_t>(i), values[i]);
        p = Variant(std::move(a));
    } else {
        p = Variant::missing();
    }
    return db->ApriRecordsetLettura(transazione, sql, p);
}

// Whether a recordset has a current row (not at its beginning and end at once).
inline bool hasRow(const Ref<ado::Recordset>& rs) { return rs && !(rs->Bof() && rs->Eof()); }

}  // namespace orv::fieldrules
