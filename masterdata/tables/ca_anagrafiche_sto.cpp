#include "masterdata/tables/ca_anagrafiche_sto.h"

#include <optional>

#include "framework/table/row_rules.h"

namespace orv::masterdata {

using namespace orv::framework;

namespace {

// The day of a date, its time of day dropped.
double dayOf(const Variant& v) { return vb::DateValue(v).serial; }

// The row valid at a date: the latest start among the subject's periods that
// hold the day, returned only when active. Parameters: the code, the day after
// the date (starts before it), the date (ends on it or later), the code.
constexpr std::string_view kValidAt =
    " WHERE CA_ANAGRAFICHE_STO.cod_anagra= ? AND CA_ANAGRAFICHE_STO.ind_stato_onoff = '1'"
    " AND CA_ANAGRAFICHE_STO.dat_iniz_validita = (SELECT MAX(S.dat_iniz_validita) FROM CA_ANAGRAFICHE_STO S"
    " WHERE S.dat_iniz_validita < ? AND S.dat_fine_validita >= ? AND S.cod_anagra = ?)";
}  // namespace

Date NormalizzaDataValidita(const Variant& data) {
    if (!vb::IsDate(data)) return kFineTempi;
    const Date d = vb::CDate(data);
    return d.serial == 0 ? kFineTempi : d;
}

Ref<ado::Recordset> HistoryFrame::salva(SaveCall& call) { return saveFrame(call, &HistoryFrame::body); }

void HistoryFrame::body(TableFrame& f, SaveCall& c) {
    auto& h = static_cast<HistoryFrame&>(f);
    h.chainPeriods(c);
    h.runChecks(c);
    if (h.stopsBeforeWrite(c)) {
        c.result = c.rs;
        return;
    }
    if (h.writes(c)) {
        h.markTable(c);
        h.writeStretch(c);
    }
    h.finish(c);
}

void HistoryFrame::chainPeriods(SaveCall& c) {
    if (!c.rs) throw vbError(vberr::ObjectVariableNotSet);
    ado::Recordset& rs = *c.rs;
    if (rs.Bof() || rs.Eof()) return;
    rs.setFilter(ado::adFilterNone);
    rs.setSort("dat_fine_validita DESC");
    if (showsNoRow(rs)) return;  // the caller stood on a deleted row, the only one
    rs.MoveFirst();
    while (!rs.Eof()) {
        const Variant start(vb::CDate(rs.Fields("dat_iniz_validita").Value()));
        rs.MoveNext();
        if (rs.Eof()) break;
        ado::Field fine = rs.Fields("dat_fine_validita");
        const Variant end = fine.Value();
        if (end.isBlank()) continue;  // no difference with an empty end
        // Whole days: a period ending at any time of the day before the next start is chained.
        if (dayOf(start) - dayOf(end) != 1) fine.setValue(Variant(Date{dayOf(start) - 1}));
    }
    rs.MoveFirst();
}

void HistoryFrame::markTable(SaveCall& c) {
    ado::Recordset& rs = *c.rs;
    if (showsNoRow(rs)) return;
    rs.MoveFirst();
    for (; !rs.Eof(); rs.MoveNext()) {
        // A row being deleted is written as a delete: it takes no value (the
        // caller's filter may show it when the chaining did not run).
        if (rs.Status() == ado::adRecDeleted) continue;
        stampStatusTable(util(), rs, "CA_ANAGRAFICHE");
    }
    rs.MoveFirst();
}

Ref<ado::Recordset> HistoryFrame::leggiStoricoAnagrafica(Variant& transazione, const Variant& info,
                                                         const std::string& codAnagra, const Variant& validita) {
    ConnectionScope cn(db(), transazione, ConnectionScope::whenGiven);
    std::optional<SavepointScope> unit;
    try {
        cn.open();
        // Inside a transaction a failed read is undone to its savepoint, so
        // the transaction stays usable (PostgreSQL aborts it otherwise) and
        // the trace line below can be written in it.
        unit.emplace(db(), transazione, "orv_storico");
        const double day = dayOf(Variant(NormalizzaDataValidita(validita)));
        const std::string sql = texts().sqlDefault + std::string(kValidAt);
        const Variant values(SafeArray::of({Variant(codAnagra), Variant(Date{day + 1}), Variant(Date{day}),
                                            Variant(codAnagra)}));
        Variant noErrors = Variant::missing(), noWarnings = Variant::missing();
        (void)info;  // the read by SQL takes no system information
        Ref<ado::Recordset> rs = leggiRecords(transazione, sql, values, noErrors, noWarnings, true);
        unit->keep();
        cn.close();
        return rs;
    } catch (...) {
        const ComError e = currentError();
        unit.reset();
        // The caller gets no recordset and no error; the failure is left in the trace.
        try {
            db().ScriviTrace(transazione,
                             std::string(member().progId) + ".LeggiStoricoAnagrafica: error " +
                                 std::to_string(e.number()) + ": " + e.description(),
                             "");
        } catch (...) {
        }
        try {
            cn.close();
        } catch (...) {
        }
        return {};
    }
}

}  // namespace orv::masterdata
