// The subject correlation and the CRM prospect: AggiornaProspectCollegato,
// which after a save writes the subject's data into its linked CA_PROSPECT row
// through the CRM table object (a new prospect with the CRM defaults when
// there is none), the subject updated from its prospect and the
// subject created from a prospect. The two hand-overs use service instances of
// their own, created in the caller's activity, and report every failure as an
// entry of the caller's error list once those services exist.
#include <array>
#include <string_view>

#include "framework/correlation/hand_over.h"
#include "framework/correlation/record_fields.h"
#include "framework/table/table_frame.h"
#include "masterdata/subjects/subject_correlation.h"
#include "masterdata/subjects/subject_from_incoming.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"

namespace orv::masterdata {

using namespace orv::framework;

namespace {

// A `guid_prospect` holding this text counts as no link, just like a blank one; the comparison is
// exact, braces included.
constexpr std::string_view kGuidZero = "{00000000-0000-0000-0000-000000000000}";
constexpr int32_t kProspectWrite = corr::kWrite;  // the prospect is written, not re-read
// The literal is above the int32 maximum, so the cast yields the negative 32-bit number that both
// the message lookup and the error entry take.
constexpr int32_t kCodiceInUso = static_cast<int32_t>(0x800407DC);
// Stands for a code still to be assigned: an incoming row without a code is saved under it, and
// the real code is then read from the saved row.
constexpr std::string_view kAutomaticCode = "000000";

// Subject columns the prospect takes, same name on both sides, in copy order.
constexpr std::string_view kProspectFromSubject[] = {
    "cod_anagra", "des_ragsoc", "cod_natgiu",
    "des_indir_res", "cod_localita_res", "des_localita_res", "cod_cap_res", "cod_naz_res", "sig_prov_res",
    "sig_tel_res", "sig_tel1_res", "sig_tel2_res", "sig_fax_res", "sig_fax1_res",
    "des_email1", "des_email2", "des_url", "des_note", "cod_piva", "cod_cfisc", "des_contatto",
    "flg_privacy", "cod_privacy_cons", "dat_privacy", "dat_privacy_cons", "cod_sorgente",
    "des_campo_libero1", "des_campo_libero2", "des_campo_libero3", "des_campo_libero4", "des_campo_libero5",
    "des_campo_libero6", "val_campo_libero7", "val_campo_libero8", "val_campo_libero9", "val_campo_libero10",
    "val_campo_libero11", "dat_campo_libero12", "dat_campo_libero13", "des_campo_libero14", "des_campo_libero15",
    "cod_utente_cre", "dat_utente_cre", "cod_utente_mod", "dat_utente_mod", "dat_obsoleto", "cod_valuta",
    "cod_lingua"};
// The count must change together with the list. `guid_prospect` is left out of the copy because it
// is the key the prospect row is found by.
static_assert(std::size(kProspectFromSubject) == 48);

// Prospect columns the linked subject takes, same name on both sides, in copy order.
constexpr std::string_view kSubjectFromProspect[] = {
    "cod_anagra", "sig_tel_res", "sig_tel1_res", "sig_fax_res", "sig_fax1_res", "des_email1", "des_url",
    "cod_sorgente", "flg_privacy", "cod_privacy_cons", "dat_privacy", "dat_privacy_cons", "des_note",
    "des_campo_libero1", "des_campo_libero2", "des_campo_libero3", "des_campo_libero4", "des_campo_libero5",
    "des_campo_libero6", "val_campo_libero7", "val_campo_libero8", "val_campo_libero9", "val_campo_libero10",
    "val_campo_libero11", "dat_campo_libero12", "dat_campo_libero13", "des_campo_libero14", "des_campo_libero15"};
// Name, residence and tax codes are not in this list, so an update coming from the prospect leaves
// those values of the subject as they are.
static_assert(std::size(kSubjectFromProspect) == 28);

// Keys travel as an array even when there is one, so a single code is wrapped before a read by
// key.
Variant oneValue(const Variant& v) { return Variant(SafeArray::of({v})); }

// Called by name with key and value in that order; the bag must already hold an object, which both
// hand-overs ensure before they get here.
void setBagValue(Variant& bag, std::string_view key, const Variant& value) {
    std::array<Variant, 2> a{Variant(key), value};
    call(bag, "ImpostaValore", a);
}


}  // namespace

// ---- the prospect written after a save ----

void SubjectFrame::prospectStep(SaveState& s) {
    Ref<ado::Recordset> subject = rsAt(s.working, 0);
    if (!subject) throw vbError(vberr::ObjectVariableNotSet);
    // Read before the prospect is written, because that call fills `guid_prospect` in this same
    // row; afterwards a new link could not be told from an old one.
    const Variant g = field(*subject, "guid_prospect");
    const bool newLink = g.isBlank() || (g.isString() && g.asString() == kGuidZero);
    AggiornaProspectCollegato(s.tr, subject, kProspectWrite, s.errors, s.warning, s.info, s.blockingWarnings, false);
    // The prospect write reports through the error list, so the list is checked here and a failure
    // there ends the whole save.
    if (util().EsistonoErrori(s.errors)) {
        s.own = s.errors;
        throw SaveFailure{SaveStop::Failed};
    }
    // A subject that received a new prospect GUID is written again with it.
    if (!newLink) return;
    // The new GUID is so far only in the recordset; this second write of table 0 stores it.
    // Whatever stop reason the write gives, the save ends as Failed.
    try {
        writeTable(s, 0);
    } catch (const SaveFailure&) {
        throw SaveFailure{SaveStop::Failed};
    }
    // The recordset is taken from the array again, so the filter is cleared on the one the array
    // holds after the second write.
    if (Ref<ado::Recordset> now = rsAt(s.working, 0)) now->setFilter(ado::adFilterNone);
}

void SubjectFrame::AggiornaProspectCollegato(Variant& tr, const Ref<ado::Recordset>& subject, int32_t azione,
                                             Variant& errori, Variant& warning, const Variant& info, bool bloccanti,
                                             bool) {
    if (!subject) throw vbError(vberr::ObjectVariableNotSet);
    // The GUID is put into the subject row first and read back from there, so the subject and its
    // prospect carry the same value. Storing the subject row is left to the caller.
    ado::Field guidField = subject->Fields("guid_prospect");
    if (const Variant g = guidField.Value(); g.isBlank() || (g.isString() && g.asString() == kGuidZero))
        guidField.setValue(Variant(util().NuovoGuid()));
    const Variant guid = guidField.Value();

    Ref<IBusinessObject> table = CreateObjectAs<IBusinessObject>("ORVBGCrm.clsBtCA_PROSPECT");
    Variant noBag = Variant::nothing();
    Ref<ado::Recordset> prospect = prospectRowOf(*table, "ORVVACrm.clsVaCA_PROSPECT", tr, guid, info, util());
    for (std::string_view c : kProspectFromSubject) setField(*prospect, c, field(*subject, c));
    // The ADO property that names the base table to be updated when a recordset comes from a join;
    // it has to be set before the save.
    prospect->setProperty("Unique Table", Variant("CA_PROSPECT"));
    table->Salva(tr, prospect, errori, azione, warning, Variant::nothing(), info, bloccanti, Variant::missing(), "",
                 noBag);
}

// ---- prospect to subject ----

void SubjectFrame::AggiornaCA_ANAGRAFICHECollegatoAProsp(Variant& tr, const Variant& info, Variant& gestVal, int32_t,
                                                         Variant& prospectArg, Variant& errori, Variant& warning,
                                                         bool attiva, bool bloccanti, Variant&) {
    HandOver h(tr);
    // The services are created outside the try: without them no error entry can be made, so a
    // failure here is raised to the caller.
    h.db = required<IclsDB>(createInstance("ORVDB.clsDB"));
    h.util = required<IclsUtilitaAppMTS>(createInstance("ORVUtilitaAppMTS.clsUtilitaAppMTS"));
    h.msg = required<IclsMsgAppMTS>(createInstance("ORVMsgAppMTS.clsMsgAppMTS"));
    try {
        h.begin(*this, attiva);
        Ref<ado::Recordset> prospect = currentRowOf(prospectArg);
        const std::string code = vb::CStr(field(*prospect, "cod_anagra"));  // Null is invalid here
        Variant bag = Variant::nothing();
        // Reads the subject's whole record by its code, because the save further down takes the
        // full recordset array and not just the master row.
        Variant array = leggi(tr, oneValue(Variant(code)), info, errori, warning, bloccanti, bag, true);
        if (h.stops(errori, warning, bloccanti)) return h.stop(*this);
        Ref<ado::Recordset> subject = rsAt(array, 0);
        if (!subject) throw vbError(vberr::ObjectVariableNotSet);
        for (std::string_view c : kSubjectFromProspect) setField(*subject, c, field(*prospect, c));
        // The save must not write the subject's other values back into the
        // prospect this update comes from.
        if (!bag.holdsObject()) bag = validator().NuovoObjectParam(tr, info);
        setBagValue(bag, "Par_AggiornaCA_PROSPECT", Variant(false));
        salva(tr, array, true, corr::kFullSave, errori, warning, gestVal, info, bloccanti, bag);
        if (h.stops(errori, warning, bloccanti)) return h.stop(*this);
        // Reached only when the save did not stop; the row gets the code as the text the subject
        // was read with.
        setField(*prospect, "cod_anagra", Variant(code));
        h.end(*this);
    } catch (...) {
        h.fail(errori, Variant(true));
    }
}

// ---- subject from a prospect ----

void SubjectFrame::CreaAnagraficaDaProspect(Variant& tr, const Variant& info, Variant& gestVal, int32_t,
                                            Variant& comArg, Variant&, Variant& errori, Variant& warning, bool attiva,
                                            bool bloccanti, Variant&) {
    HandOver h(tr);
    // Outside the try for the same reason as in the update: a failure to start is raised, a later
    // one becomes an entry.
    h.start(*this, attiva);
    try {
        Ref<ado::Recordset> com = currentRowOf(comArg);
        const Variant given = field(*com, "cod_anagra");
        std::string code = vb::textOf(given);
        if (code.empty()) code = kAutomaticCode;

        // A code already in use refuses the new subject.
        {
            // The lookup runs for the automatic code too. A recordset with both Bof and Eof set
            // has no rows, which means the code is free.
            Ref<IBusinessObject> subjects = required<IBusinessObject>(createInstance("ORVBGAnag.clsBtCA_ANAGRAFICHE"));
            Variant noBag = Variant::nothing();
            Ref<ado::Recordset> found = subjects->LeggiRecordPerChiave(tr, oneValue(Variant(code)), info, "", noBag);
            if (found && !(found->Bof() && found->Eof())) {
                int32_t numero = kCodiceInUso;
                const std::string text = vb::CStr(h.msg->TestoMessaggio(numero, "", "", "", ""));
                // The entry names its column with the base table in front: a base table T gives
                // "T.cod_clifor_default".
                const std::string base = vb::CStr(com->Fields("cod_clifor_default").Properties("BASETABLENAME"));
                // The row is the full 32-bit bookmark: a 16-bit one fails on long recordsets.
                const Variant row(vb::CLng(com->Bookmark()));
                h.util->AggiungiErrore(errori, kCodiceInUso, text, "Validazione Istanza Cliente di default",
                                       base + ".cod_clifor_default", row, Variant(int32_t{0}));
                // Nothing has been written yet, so the hand-over closes normally and the caller
                // learns of the refusal from `errori` alone.
                return h.end(*this);
            }
        }

        // A second instance does the save because the frame keeps the state of a save in its own
        // members, one call at a time.
        Ref<ICorrelation> second = required<ICorrelation>(createInstance("ORVBGAnag.clsCrAnagrafiche"));
        Variant bag = Variant::nothing();
        Variant array = second->Nuovo(tr, info, errori, warning, bloccanti, bag, true);
        if (h.stops(errori, warning, bloccanti)) return h.stop(*this);

        Ref<ado::Recordset> subject = rsAt(array, 0);
        if (!subject) throw vbError(vberr::ObjectVariableNotSet);
        setField(*subject, "cod_anagra", Variant(code));
        // The same incoming column can feed two targets: `des_indir_res` fills both
        // `des_indir_res` and `des_indir_fis`, while `ind_dom_diverso`, with no source, becomes
        // "0".
        for (const IncomingCopy& c : kSubjectFromIncoming) {
            if (c.from.empty()) setField(*subject, c.to, Variant("0"));
            else copyField(*subject, c.to, *com, c.from);
        }

        if (!bag.holdsObject()) throw vbError(vberr::ObjectVariableNotSet);
        // The link itself is kept, since `guid_prospect` was among the columns just copied; only
        // the write back into the prospect is turned off.
        setBagValue(bag, "Par_AggiornaCA_PROSPECT", Variant(false));
        setBagValue(bag, "Par_GestisceAnagrafica", Variant(false));

        second->Salva(tr, array, true, corr::kFullSave, errori, warning, gestVal, info, bloccanti, bag);
        if (h.stops(errori, warning, bloccanti)) return h.stop(*this);

        // With no code given, `code` is "000000" and the saved row may hold, say, "001234", which
        // then goes to the incoming row and the contacts. A given "000815" is used as it stands.
        Variant finalCode(code);
        if (code == kAutomaticCode) finalCode = field(*required<ado::Recordset>(Variant(rsAt(array, 0))), "cod_anagra");
        setField(*com, "cod_anagra", finalCode);
        second = {};

        const Variant guid = field(*com, "guid_prospect");
        // The values follow the order of the question marks. A Null GUID matches no row in SQL, so
        // then no contact is moved.
        h.db->EseguiSQL(tr, "UPDATE CA_CONTATTI SET cod_anagra = ? WHERE guid_prospect = ?",
                        Variant(SafeArray::of({finalCode, guid})));
        // Separate from the update above because the contact's site has its own prospect GUID: a
        // contact may match one statement, both or neither.
        h.db->EseguiSQL(tr, "UPDATE CA_CONTATTI SET cod_anagra_sede = ?, ind_sede = 'D' WHERE guid_prospect_sede = ?",
                        Variant(SafeArray::of({finalCode, guid})));
        // Ended only after both updates, so the subject and its contacts are stored together.
        h.end(*this);
    } catch (...) {
        // Catches every exception type, so a failed read, save or update reaches the caller as an
        // entry in `errori`.
        h.fail(errori, Variant(int32_t{-1}));
    }
}

}  // namespace orv::masterdata
