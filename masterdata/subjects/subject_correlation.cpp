/*
 * Saves and deletes a subject with its history, contacts and delegations, as the subject's own
 * steps in the correlation frame. The save carries its state in members: adjustBeforeTrap resets
 * them, prepareBeforeChecks reads the two CRM switches from the parameter bag, prepareRows notes
 * the stored start of validity and the code before the write, and writeTables uses them. The
 * subject is written first, since contacts and delegations need its final code, and
 * aggiornaStorico brings the history periods in line before they are written. The delete steps
 * unfilter the history and detach the prospect.
 */
#include "masterdata/subjects/subject_correlation.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "framework/correlation/record_fields.h"
#include "framework/table/table_frame.h"
#include "masterdata/tables/ca_anagrafiche_sto.h"
#include "platform/com/vb.h"
#include "suite/interfaces/parameter_bag.h"

namespace orv::masterdata {

using namespace orv::framework;

namespace {

// Date serials count days from 30/12/1899, and 01/01/1800 lies 36522 days before it. This is the
// start used for a subject that has none.
constexpr double kDefaultStart = -36522;   // 01/01/1800
constexpr std::string_view kHistory = "CA_ANAGRAFICHE_STO";

// The fiscal domicile taken from the residence when ind_dom_diverso is "0".
constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kFiscalFromResidence = {{
    {"dat_variaz_fis", "dat_variaz_res"},
    {"des_indir_fis", "des_indir_res"},
    {"cod_localita_fis", "cod_localita_res"},
    {"des_localita_fis", "des_localita_res"},
    {"cod_cap_fis", "cod_cap_res"},
    {"sig_prov_fis", "sig_prov_res"},
    {"cod_naz_fis", "cod_naz_res"},
    {"sig_tel_fis", "sig_tel_res"},
    {"sig_tel1_fis", "sig_tel1_res"},
    {"sig_tel2_fis", "sig_tel2_res"},
    {"sig_fax_fis", "sig_fax_res"},
    {"sig_fax1_fis", "sig_fax1_res"},
    {"des_stato_blk_fis", "des_stato_blk_res"},
}};

// History columns the period rules own, or that are never touched.
constexpr std::array<std::string_view, 7> kHistoryKept = {"dat_iniz_validita", "dat_fine_validita", "prg_net",
                                                          "cod_utente_cre",    "dat_utente_cre",    "cod_utente_mod",
                                                          "dat_utente_mod"};

// A field by name (3265 when the recordset has none).
int fieldAt(ado::Recordset& rs, std::string_view name) {
    int i = rs.fieldIndex(name);
    return i >= 0 ? i : rs.Fields(Variant(name)).index();
}

double dateOf(const Variant& v) { return vb::CDate(v).serial; }

}  // namespace

// ---- the save's own steps ----

void SubjectFrame::adjustBeforeTrap(SaveState& s) {
    // The subject row has to be read back, because writeTables takes its code and prospect GUID
    // from it after the write. The flag remembers that the caller did not ask for this, so the
    // later tables are spared the re-read.
    forcedRequery_ = (s.azione & corr::kRequery) != corr::kRequery;
    if (forcedRequery_) s.azione += corr::kRequery;
    // Values left by an earlier save on the same object must not reach this one.
    gestCrm_ = false;
    aggiornaProspect_ = true;
    previousStart_ = 0;
    codeBefore_ = Variant();
    subjectCode_ = Variant();
}

void SubjectFrame::adjustAfterInit(SaveState& s) {
    // Subtracting is right only while the flag is set; without the test it would disturb the other
    // action bits.
    if (s.has(corr::kCheckKeys)) s.azione -= corr::kCheckKeys;
}

void SubjectFrame::valorizzaChiaviDettaglio(Variant& recordsets) {
    // The subject's code, from its first row, read at the first detail that
    // has rows and kept for the others: filling a detail's keys leaves the
    // subject's rows as they are.
    Ref<ado::Recordset> master = rsAt(recordsets, 0);
    if (!master) return;
    std::optional<Variant> code;
    for (size_t i = 1; i < tableCount(); ++i) {
        Ref<ado::Recordset> detail = rsAt(recordsets, i);
        if (!detail) continue;
        // The clone has its own position, so walking it leaves the caller's current row where it
        // is.
        Ref<ado::Recordset> d = detail->Clone(-1);
        if (showsNoRow(*d)) continue;
        if (!code) {
            Ref<ado::Recordset> m = master->Clone(-1);
            if (showsNoRow(*m)) return;
            m->MoveFirst();
            code = field(*m, "cod_anagra");
        }
        d->MoveFirst();
        for (; !d->Eof(); d->MoveNext())
            if (util().ValoreVuoto(field(*d, "cod_anagra"))) setField(*d, "cod_anagra", *code);
    }
}

void SubjectFrame::prepareBeforeChecks(SaveState& s) {
    if (!s.bag.holdsObject()) s.bag = validator().NuovoObjectParam(s.tr, s.info);
    // A bag that offers IclsParametriManager is called directly, one that does not is called by
    // method name.
    const Ref<IclsParametriManager> typed = s.bag.queryObject<IclsParametriManager>();
    auto valore = [&](const char* key) {
        if (typed) return typed->Valore(key);
        std::array<Variant, 1> k{Variant(key)};
        return call(s.bag, "Valore", k);
    };
    // The defaults differ: a blank Par_AggiornaCA_PROSPECT means yes, a blank Par_GestCRM means
    // no, and the latter is on just for the text "1". writeTables runs the prospect step when both
    // are on.
    const Variant aggiorna = valore("Par_AggiornaCA_PROSPECT");
    aggiornaProspect_ = aggiorna.isBlank() ? true : vb::CBool(aggiorna);
    const Variant gest = valore("Par_GestCRM");
    gestCrm_ = !gest.isBlank() && vb::CStr(gest) == "1";
}

void SubjectFrame::prepareRows(SaveState& s) {
    Ref<ado::Recordset> rs = rsAt(s.working, 0);
    setField(*rs, "dat_ult_modif", Variant(util().DataOraCorrente(s.info)));
    // The stored start of validity before the save, for the history periods.
    const Variant stored = rs->Fields(Variant("dat_iniz_validita")).OriginalValue();
    // 0 stands for "no stored start", and aggiornaStorico tests for it.
    previousStart_ = util().ValoreVuoto(stored) ? 0 : dateOf(stored);
    const Variant diverso = field(*rs, "ind_dom_diverso");
    if (!diverso.isBlank() && vb::CStr(diverso) == "0")
        for (const auto& [fiscal, residence] : kFiscalFromResidence) copyField(*rs, fiscal, *rs, residence);
    // Taken before the write, which may store the subject under another code; writeTables compares
    // the two.
    codeBefore_ = field(*rs, "cod_anagra");
}

void SubjectFrame::writeTables(SaveState& s) {
    writeTable(s, 0);
    // The re-read the subject forced serves its own row only.
    if (forcedRequery_) s.azioneTabella -= corr::kRequery;
    // Failures in here are not raised but become entries of s.own, so the periods may be
    // incomplete when control returns. stopIfReported stands between this step and the history
    // write for that reason.
    aggiornaStorico(s.working, s.own, previousStart_);
    if (Ref<ado::Recordset> history = rsAt(s.working, 1)) {
        history->setFilter(ado::adFilterNone);
        if (history->RecordCount() > 0) {
            Ref<ado::Recordset> clone = history->Clone(-1);
            Variant cloneV(clone);
            clone->MoveFirst();
            if (s.has(corr::kCheckTableAfterRows))
                appendCheck(s, validator().ValidaTabellaDopo(std::string(kHistory), cloneV, s.warning, s.gestVal,
                                                             s.info, s.tr, s.bag));
        }
    }
    stopIfReported(s);
    writeTable(s, 1);
    if (gestCrm_ && aggiornaProspect_) prospectStep(s);

    // The contacts take the subject's prospect GUID and its final code.
    Ref<ado::Recordset> subject = rsAt(s.working, 0);
    // Without a current row there is neither a GUID nor a final code to hand to the contacts, so
    // the save fails here with ADO's own error for a missing record.
    if (showsNoRow(*subject)) throw ComError(3021, "Either BOF or EOF is True, or the current record has been deleted.");
    const Variant guid = field(*subject, "guid_prospect");
    subjectCode_ = field(*subject, "cod_anagra");
    if (Ref<ado::Recordset> contacts = rsAt(s.working, 2); contacts && !showsNoRow(*contacts)) {
        Variant v(contacts);
        for (contacts->MoveFirst(); !contacts->Eof(); contacts->MoveNext())
            util().ValorizzaCampoRecordset(v, guid, "guid_prospect");
        setRsAt(s.working, 2, v.asObject<ado::Recordset>());
    }
    // The contacts are written under the final code, not the one the caller sent; beforeTableCall
    // puts the same code into their rows.
    Variant key(SafeArray::of({subjectCode_}));
    writeTable(s, 2, &key);

    // The delegations of a new subject carry the code the caller gave the
    // subject row; they take the code the subject was stored with.
    if (Ref<ado::Recordset> delegations = rsAt(s.working, 3);
        delegations && !codeBefore_.isBlank() && !vb::CStr(codeBefore_).empty() &&
        vb::CStr(codeBefore_) != vb::CStr(subjectCode_)) {
        // With "A1" sent and "B7" stored, delegations holding "A1" move to "B7" and those with a
        // different code stay as they are. A blank code before the write skips this step.
        Ref<ado::Recordset> d = delegations->Clone(-1);
        if (!showsNoRow(*d))
            for (d->MoveFirst(); !d->Eof(); d->MoveNext())
                if (vb::CStr(field(*d, "cod_anagra")) == vb::CStr(codeBefore_)) setField(*d, "cod_anagra", subjectCode_);
    }
    writeTable(s, 3);
}

void SubjectFrame::beforeTableCall(SaveState&, size_t i, ado::Recordset& rs) {
    // Table 2 is the contacts. Their code is overwritten even when filled, unlike in
    // valorizzaChiaviDettaglio, and the cursor goes back to the first row for the call that
    // follows.
    if (i != 2 || showsNoRow(rs)) return;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) setField(rs, "cod_anagra", subjectCode_);
    rs.MoveFirst();
}

// ---- the history periods ----

void SubjectFrame::aggiornaStorico(Variant& recordsets, Variant& errori, double P) {
    // P is the start of validity stored before this save, 0 for none; S below is the one the
    // subject has now. A period is open when its end is kFineTempi.
    try {
        Ref<ado::Recordset> master = rsAt(recordsets, 0);
        if (!master) return;
        Ref<ado::Recordset> subject = master->Clone(-1);
        subject->setFilter(ado::adFilterNone);
        if (showsNoRow(*subject)) return;
        subject->MoveFirst();
        Ref<ado::Recordset> history = rsAt(recordsets, 1);
        if (!history) throw vbError(vberr::ObjectVariableNotSet);
        Ref<ado::Recordset> h = history->Clone(-1);
        h->setFilter(ado::adFilterNone);
        // The first row, in the recordset's order, whose date column equals `value`.
        auto select = [&](std::string_view column, double value) -> std::optional<Variant> {
            if (showsNoRow(*h)) return std::nullopt;
            for (h->MoveFirst(); !h->Eof(); h->MoveNext()) {
                const Variant v = field(*h, column);
                if (!v.isBlank() && dateOf(v) == value) return h->Bookmark();
            }
            return std::nullopt;
        };
        auto addPeriod = [&](double start) {
            h->AddNew();
            setField(*h, "dat_iniz_validita", Variant(Date{start}));
            setField(*h, "dat_fine_validita", Variant(kFineTempi));
            h->Update();
        };
        const Variant start = field(*subject, "dat_iniz_validita");
        const double S = start.isBlank() ? kDefaultStart : dateOf(start);
        bool current = false;
        // Without an open period a new one starts at the subject's start, unless
        // the stored start was later; an open period is closed the day before a
        // later start, or the period starting then becomes the current one.
        if (std::optional<Variant> open = select("dat_fine_validita", kFineTempi.serial); !open) {
            // A stored start equal to or later than S adds nothing, and the subject's values are
            // then not copied into any period.
            if (P == 0 || P < S) {
                addPeriod(S);
                current = true;
            }
        } else {
            h->setBookmark(*open);
            if (S > P) {
                const Variant s(Date{S});
                // DateSerial carries day 0 into the month before: a start of 15/03/2021 closes the
                // period on 14/03/2021, one of 01/03/2021 on 28/02/2021.
                setField(*h, "dat_fine_validita", Variant(vb::DateSerial(vb::Year(s), vb::Month(s), vb::Day(s) - 1)));
                // A period that starts on S already is reused, so that no second one with the same
                // start is added.
                if (std::optional<Variant> same = select("dat_iniz_validita", S))
                    h->setBookmark(*same);
                else
                    addPeriod(S);
            } else if (S == kDefaultStart) {
                // Reached when S is not later than P. An open period is then kept and just takes
                // the new values; its start moves only when S is the default, back to 01/01/1800.
                setField(*h, "dat_iniz_validita", Variant(Date{kDefaultStart}));
            }
            current = true;
        }
        // The current period takes the subject's values, by field position.
        if (current) {
            const Variant natural = field(*subject, "flg_pers_fis");
            const bool person = !natural.isBlank() && vb::CStr(natural) == "1";
            const HistoryCopy& copy = historyCopy(*h, *subject);
            h->copyValues(*subject, copy.from, copy.to);
            // This follows the copy because it overrides the value just copied: unless
            // flg_pers_fis is "1", the period's ind_sesso becomes "0".
            if (copy.sex >= 0 && !person) h->setValue(copy.to[static_cast<size_t>(copy.sex)], Variant("0"));
        }
        history->setFilter(ado::adFilterNone);
    } catch (...) {
        const ComError e = currentError();
        util().AggiungiErrore(errori, e.number(), e.description(), std::string(descriptor().progId) + ".AggiornaStorico",
                              "", Variant(true), Variant(int32_t{0}));
    }
}

const SubjectFrame::HistoryCopy& SubjectFrame::historyCopy(ado::Recordset& history, ado::Recordset& subject) {
    // The field positions hold as long as both recordsets keep their layouts; a change in either
    // one rebuilds the map.
    if (historyCopy_.history == history.layout() && historyCopy_.subject == subject.layout()) return historyCopy_;
    HistoryCopy copy;
    const auto& infos = history.fieldInfos();
    for (size_t i = 0; i < infos.size(); ++i) {
        // Columns that come from another table, such as joined descriptions, are not the history's
        // to store.
        if (infos[i].baseTable != kHistory) continue;
        const std::string& name = infos[i].name;
        if (std::find(kHistoryKept.begin(), kHistoryKept.end(), name) != kHistoryKept.end()) continue;
        // This is an index into the copy lists, not a field position: if ind_sesso is field 5 and
        // the third column copied, sex is 2 and to[2] is 5.
        if (name == "ind_sesso") copy.sex = static_cast<int>(copy.to.size());
        copy.to.push_back(static_cast<int>(i));
        copy.from.push_back(fieldAt(subject, name));  // 3265 when the subject has no such field
    }
    copy.history = history.layout();
    copy.subject = subject.layout();
    // Stored only once complete, so a missing subject field raises before the previous map is
    // touched.
    historyCopy_ = std::move(copy);
    return historyCopy_;
}

// ---- the delete's own steps ----

void SubjectFrame::beforeDeleteHook(Variant& recordsets) {
    // A filter left on the history would hide rows from the steps after this hook.
    if (Ref<ado::Recordset> history = rsAt(recordsets, 1)) history->setFilter(ado::adFilterNone);
}

void SubjectFrame::afterTableDeletes(Variant& tr, Variant& copies) {
    Ref<ado::Recordset> copy = rsAt(copies, 0);
    if (!copy) return;
    Ref<ado::Recordset> c = copy->Clone(-1);
    c->setFilter(ado::adFilterNone);
    if (showsNoRow(*c)) return;
    c->MoveFirst();
    // The GUID comes from the copies and as read from the database, so an unsaved change to it
    // cannot release a different prospect.
    const Variant guid = c->Fields(Variant("guid_prospect")).OriginalValue();
    // A subject without a prospect has no link to clear.
    if (guid.isBlank()) return;
    db().EseguiSQL(tr, "UPDATE CA_PROSPECT SET cod_anagra = NULL WHERE guid_prospect = ?", Variant(SafeArray::of({guid})));
}

}  // namespace orv::masterdata
