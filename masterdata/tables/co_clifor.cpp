#include "masterdata/tables/co_clifor.h"

#include "framework/table/row_rules.h"

#include "platform/com/vb.h"

namespace orv::masterdata {

using namespace orv::framework;


void CliForFrame::body(TableFrame& f, SaveCall& c) {
    auto& s = static_cast<CliForFrame&>(f);
    s.completeRow(c);
    s.runChecks(c);
    if (s.stopsBeforeWrite(c)) {
        c.result = c.rs;
        return;
    }
    if (s.writes(c)) {
        stampStatusTable(s.util(), *c.rs, s.member().table);
        markTransfer(s.util(), c.info, *c.rs, "cod_clifor");
        s.writeStretch(c);
    }
    s.finish(c);
}

void CliForFrame::completeRow(SaveCall& c) {
    if (!c.rs) throw vbError(vberr::ObjectVariableNotSet);
    ado::Recordset& rs = *c.rs;
    const Variant null{Null{}};
    // Only Null (or a field of a new row left unset) clears the group and intra-community
    // companions: an empty text is a code.
    if (util().ValoreVuoto(rs.Fields("cod_agenzia1").Value())) rs.Fields("cod_banca1").setValue(null);
    rs.Fields("ind_gruclifor")
        .setValue(rs.Fields("cod_gruclifor").Value().isBlank() ? null : rs.Fields("ind_clifor").Value());
    rs.Fields("ind_clifo_cee").setValue(rs.Fields("cod_clifo_cee").Value().isBlank() ? null : Variant("C"));
    rs.Fields("cod_utente_mod").setValue(getProperty(c.info, "CodUtente"));
    rs.Fields("dat_utente_mod").setValue(Variant(vb::Now()));
}

}  // namespace orv::masterdata
