/*
 * Field rules that change recordset rows in memory, either on the caller's current row or through
 * a clone sharing the caller's rows; no database write happens here.
 */
#include "framework/table/row_rules.h"

#include "platform/com/dispatch.h"
#include "platform/com/vb.h"

namespace orv::framework {

namespace {
constexpr int32_t kTransferSetting = 32;
}

Ref<ado::Recordset> pendingClone(ado::Recordset& rs) {
    Ref<ado::Recordset> clone = rs.Clone(-1);
    // Filtering the clone leaves the caller's own filter and position as they were.
    clone->setFilter(ado::adFilterPendingRecords);
    return clone;
}

void stampStatusTable(IclsUtilitaAppMTS& util, ado::Recordset& rs, std::string_view table) {
    const bool empty = util.ValoreVuoto(rs.Fields(Variant("cod_stato_lib")).Value());
    rs.Fields(Variant("cod_tabella")).setValue(empty ? Variant(Null{}) : Variant(table));
}

void markTransfer(IclsUtilitaAppMTS& util, const Variant& info, ado::Recordset& rs, std::string_view codeColumn) {
    if (vb::CLng(getProperty(info, "ModalitaOperativa")) != kTransferSetting) return;
    Ref<ado::Recordset> clone = pendingClone(rs);
    if (showsNoRow(*clone)) return;  // moving to a first row would fail
    for (clone->MoveFirst(); !clone->Eof(); clone->MoveNext()) {
        if (clone->Status() == ado::adRecDeleted) continue;
        ado::Field stato = clone->Fields(Variant("ind_stato_trasf"));
        const Variant v = stato.Value();
        if (!isTrue(vb::Eq(v, Variant("R"))) && !isTrue(vb::Eq(v, Variant("F")))) continue;
        stato.setValue(Variant("M"));
        // OriginalValue, not Value, tells an added row even once its code is filled in: "R" with
        // code 7 as read stays "M", while the same row newly added ends as "I".
        if (util.ValoreVuoto(clone->Fields(Variant(codeColumn)).OriginalValue())) stato.setValue(Variant("I"));
    }
}

}  // namespace orv::framework
