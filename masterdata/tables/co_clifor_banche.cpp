/*
 * Completes new account rows on a clone of the caller's recordset before handing the save to the
 * standard body. A clone shares the data but has its own cursor, so the save sees the edits and
 * the caller's current row does not move.
 */
#include "masterdata/tables/co_clifor_banche.h"

#include "framework/table/row_rules.h"

#include "platform/com/vb.h"

namespace orv::masterdata {

using namespace orv::framework;

Ref<ado::Recordset> BancheFrame::salva(SaveCall& c) {
    readUser(c);
    prepareRows(c);  // outside the trap: its failures reach the caller
    return saveFrame(c, &standardBody);
}

void BancheFrame::prepareRows(SaveCall& c) {
    if (!c.rs) throw vbError(vberr::ObjectVariableNotSet);
    if (showsNoRow(*c.rs)) return;  // judged on the caller's view
    Ref<ado::Recordset> clone = c.rs->Clone(-1);
    // The clone drops the caller's filter, so its rows are judged separately before MoveFirst.
    if (showsNoRow(*clone)) return;
    for (clone->MoveFirst(); !clone->Eof(); clone->MoveNext()) {
        ado::Field id = clone->Fields("guid_banche");
        const Variant v = id.Value();
        if (v.type() == VarType::String && v.asString() == kGuidVuoto) id.setValue(Variant(util().NuovoGuid()));
        ado::Field sede = clone->Fields("cdn_sede");
        if (isTrue(vb::Eq(sede.Value(), Variant(int32_t{0})))) sede.setValue(Variant(Null{}));
    }
}

}  // namespace orv::masterdata
