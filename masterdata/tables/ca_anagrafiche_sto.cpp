#include "masterdata/tables/ca_anagrafiche_sto.h"

#include <optional>
#include <string>
#include <string_view>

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

// One period of the history as the refusals name it.
struct Period {
    Variant start, end;
};

Period periodOf(ado::Recordset& rs) {
    return {rs.Fields("dat_iniz_validita").Value(), rs.Fields("dat_fine_validita").Value()};
}

std::string dateText(const Variant& d) {
    return d.isBlank() ? std::string("(vuota)") : vb::Format(Variant(vb::CDate(d)), "dd/mm/yyyy");
}

std::string periodText(const Period& p) { return "dal " + dateText(p.start) + " al " + dateText(p.end); }

constexpr std::string_view kSource = "ORVBGAnag.clsBtCA_ANAGRAFICHE_STO.Salva";

// A history the chaining cannot make whole: the period that does not fit and
// the one it meets.
ComError periodRefusal(const Period& older, std::string_view what, const Period& newer, const std::string& tail = {}) {
    return ComError(vberr::InvalidCall,
                    "Il periodo di validità " + periodText(older) + " " + std::string(what) + " " + periodText(newer) +
                        tail,
                    std::string(kSource));
}

// A period that ends before it begins, whatever its neighbours.
void checkForward(const Period& p) {
    if (p.start.isBlank() || p.end.isBlank() || dayOf(p.end) >= dayOf(p.start)) return;
    throw ComError(vberr::InvalidCall, "Il periodo di validità " + periodText(p) + " termina prima di iniziare",
                   std::string(kSource));
}

// A history that had an open period keeps one: a row that was the open period
// and no longer ends on the open end leaves it without, unless another row does.
void keepOpenPeriod(ado::Recordset& rs) {
    std::optional<Period> closed;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        const Variant end = rs.Fields("dat_fine_validita").Value();
        if (!end.isBlank() && dayOf(end) == kFineTempi.serial) {
            rs.MoveFirst();
            return;
        }
        if (closed || rs.Status() & ado::adRecNew) continue;
        const Variant stored = rs.Fields("dat_fine_validita").OriginalValue();
        if (!stored.isBlank() && dayOf(stored) == kFineTempi.serial) closed = periodOf(rs);
    }
    rs.MoveFirst();
    if (!closed) return;
    throw periodRefusal(*closed, "prende il posto del periodo aperto",
                        Period{closed->start, Variant(kFineTempi)}, ": la storia resterebbe senza periodo aperto");
}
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
    std::optional<Period> open;  // the first row, when it is the open period
    if (const Variant end = rs.Fields("dat_fine_validita").Value(); !end.isBlank() && dayOf(end) == kFineTempi.serial)
        open = periodOf(rs);
    for (bool first = true; !rs.Eof(); first = false) {
        const Period newer = periodOf(rs);
        checkForward(newer);
        const Variant start(vb::CDate(newer.start));
        rs.MoveNext();
        if (rs.Eof()) break;
        ado::Field fine = rs.Fields("dat_fine_validita");
        const Variant end = fine.Value();
        if (end.isBlank()) continue;  // no difference with an empty end
        // Whole days: a period ending at any time of the day before the next start is chained.
        if (dayOf(start) - dayOf(end) == 1) continue;
        const Period older = periodOf(rs);
        // A period the caller gives that reaches into the open period is not
        // cut to fit: the caller said it runs on.
        if (first && open && dayOf(end) >= dayOf(start) &&
            (rs.Status() & (ado::adRecNew | ado::adRecModified)) != 0)
            throw periodRefusal(older, "si sovrappone al periodo aperto", *open);
        const Date chained{dayOf(start) - 1};
        if (chained.serial < dayOf(older.start))
            throw periodRefusal(older, "non si concatena con il periodo", newer,
                                ": terminerebbe il " + dateText(Variant(chained)) + ", prima di iniziare");
        fine.setValue(Variant(chained));
    }
    rs.MoveFirst();
    keepOpenPeriod(rs);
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
