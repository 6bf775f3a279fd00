#include "masterdata/tables/co_clifor.h"

#include "platform/com/vb.h"

namespace orv::masterdata {

namespace {
bool showsNoRow(ado::Recordset& rs) { return rs.Bof() && rs.Eof(); }
bool isTrue(const Variant& v) { return v.type() == VarType::Boolean && v.asBool(); }

constexpr int16_t kTransferSetting = 32;
}  // namespace

void CliForFrame::body(TableFrame& f, SaveCall& c) {
    auto& s = static_cast<CliForFrame&>(f);
    s.completeRow(c);
    s.runChecks(c);
    if (s.stopsBeforeWrite(c)) {
        c.result = c.rs;
        return;
    }
    if (s.writes(c)) {
        s.stampTable(c);
        s.markTransfer(c);
        s.writeStretch(c);
    }
    s.finish(c);
}

void CliForFrame::completeRow(SaveCall& c) {
    if (!c.rs) throw vbError(vberr::ObjectVariableNotSet);
    ado::Recordset& rs = *c.rs;
    const Variant null{Null{}};
    // Only Null clears the group and intra-community companions: an empty text is a code.
    if (util().ValoreVuoto(rs.Fields("cod_agenzia1").Value())) rs.Fields("cod_banca1").setValue(null);
    rs.Fields("ind_gruclifor")
        .setValue(rs.Fields("cod_gruclifor").Value().isNull() ? null : rs.Fields("ind_clifor").Value());
    rs.Fields("ind_clifo_cee").setValue(rs.Fields("cod_clifo_cee").Value().isNull() ? null : Variant("C"));
    rs.Fields("cod_utente_mod").setValue(getProperty(c.info, "CodUtente"));
    rs.Fields("dat_utente_mod").setValue(Variant(vb::Now()));
}

void CliForFrame::stampTable(SaveCall& c) {
    const bool noStatus = util().ValoreVuoto(c.rs->Fields("cod_stato_lib").Value());
    c.rs->Fields("cod_tabella").setValue(noStatus ? Variant(Null{}) : Variant(member().table));
}

void CliForFrame::markTransfer(SaveCall& c) {
    if (vb::CInt(getProperty(c.info, "ModalitaOperativa")) != kTransferSetting) return;
    Ref<ado::Recordset> clone = c.rs->Clone(-1);
    clone->setFilter(Variant(int32_t{ado::adFilterPendingRecords}));
    // No pending row: nothing to mark (moving to a first row would fail).
    if (showsNoRow(*clone)) return;
    for (clone->MoveFirst(); !clone->Eof(); clone->MoveNext()) {
        if (clone->Status() == ado::adRecDeleted) continue;
        ado::Field stato = clone->Fields("ind_stato_trasf");
        const Variant v = stato.Value();
        if (!isTrue(vb::Eq(v, Variant("R"))) && !isTrue(vb::Eq(v, Variant("F")))) continue;
        stato.setValue(Variant("M"));
        // A row with no stored code was added since the read.
        if (util().ValoreVuoto(clone->Fields("cod_clifor").OriginalValue())) stato.setValue(Variant("I"));
    }
}

}  // namespace orv::masterdata
