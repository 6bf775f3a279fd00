#include "masterdata/customers/customer_correlation.h"

#include <array>

#include "framework/correlation/record_fields.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "suite/interfaces/info_system.h"
#include "suite/interfaces/parameter_bag.h"

namespace orv::masterdata {

using namespace orv::framework;

using namespace customer_data;

namespace {

constexpr std::string_view kSubjectKeys[] = {"Par_RS_CA_ANAGRAFICHE", "Par_RS_CA_ANAGRAFICHE_STO",
                                              "Par_RS_CA_CONTATTI", "Par_RS_CA_DELEG_INTRA"};
constexpr const char* kOtherBanks = "flg_banca_princ = '0'";

// A bag value as a flag: Null or no value is False.
bool flag(const Variant& v) { return !v.isBlank() && vb::CBool(v); }
// VB's `value = True`: True itself, the number -1, or a text that reads as either.
bool equalsTrue(const Variant& v) {
    if (v.isBlank()) return false;
    if (v.isString() && vb::LCase(vb::Trim(v.asString())) == "true") return true;
    try {
        const Variant same = vb::Eq(v, Variant(true));
        return !same.isNull() && same.asBool();
    } catch (const ComError&) {  // an object or an array is not True
        return false;
    }
}



Ref<ado::Recordset> present(const Ref<ado::Recordset>& rs) {
    if (!rs) throw vbError(vberr::ObjectVariableNotSet, "a recordset of the customer/supplier is missing");
    return rs;
}

}  // namespace

// ---- the subject ----

void CustomerFrame::extendTexts() {
    CorrelationFrame::extendTexts();
    subjects_ = CreateObjectAs<ICorrelation>("ORVBGAnag.clsCrAnagrafiche");
}

ICorrelation& CustomerFrame::subjects() {
    if (!subjects_) throw vbError(vberr::ObjectVariableNotSet, "the subject correlation");
    return *subjects_;
}

void CustomerFrame::storeSubject(Variant& bag, const Variant& subject) {
    Ref<IclsParametriManager> b = bag.optionalObject<IclsParametriManager>();
    if (!b) return;
    for (size_t i = 0; i < std::size(kSubjectKeys); ++i) {
        Ref<ado::Recordset> rs = rsAt(subject, i);
        b->ImpostaValore(std::string(kSubjectKeys[i]), rs ? Variant(rs) : Variant::nothing());
    }
}

void CustomerFrame::LeggiAnagrafica(Variant& tr, const Variant& codice, const Variant& infoIn, Variant& errori,
                                    Variant& warning, bool bloccanti, Variant& bag, bool attiva) {
    Variant info = infoIn;
    recordOperation(tr, info, errori, warning, bloccanti, bag, attiva, corr::kRead, [&] {
        Variant chiavi(SafeArray::of({codice}));
        // The subject is read inside this operation's transaction or the caller's.
        subjectArray_ = subjects().Leggi(tr, chiavi, info, errori, warning, bloccanti, bag, true);
        if (!util().EsistonoErrori(errori)) storeSubject(bag, subjectArray_);
    });
}

// ---- read and new ----

void CustomerFrame::completeRead(Variant& tr, const Variant& info, const Variant& chiavi, Variant& working,
                                 Variant& errori, Variant& warning, bool bloccanti, Variant& bag) {
    // A customer without progressive totals gets a row of their defaults; the save gives it the key.
    if (Ref<ado::Recordset> prog = rsAt(working, kProg); prog && showsNoRow(*prog))
        setRsAt(working, kProg, table(kProg).LeggiRecordsetVuoto(tr, info, "", errori, warning, bloccanti, bag));
    // The main-bank row is the master's own main bank: hidden among the bank rows.
    Ref<ado::Recordset> banche = present(rsAt(working, kBanche));
    if (!showsNoRow(*banche)) banche->setFilter(Variant(kOtherBanks));
    Ref<IclsParametriManager> b = bag.optionalObject<IclsParametriManager>();
    if (b && flag(b->Valore("Par_GestisceAnagrafica"))) {
        const Variant& k = chiavi.deref();
        const Variant code = k.isArray() && k.asArray().size() > 1 ? k.asArray().at(k.asArray().lbound() + 1)
                                                                   : Variant(Null{});
        Variant own = info;
        LeggiAnagrafica(tr, code, own, errori, warning, bloccanti, bag, true);
    }
    if (b) b->ImpostaValore("riscostrusci_saldo", Variant(false));
    Ref<ado::Recordset> master = present(rsAt(working, kMaster));
    // A forced kind of subject goes on the record's row; a code with no row has none to take it.
    if (b && b->Esiste("Par_ind_tipo_sogg_3000")) {
        const Variant tipo = b->Valore("Par_ind_tipo_sogg_3000");
        if (!tipo.isBlank() && !vb::CStr(tipo).empty() && !showsNoRow(*master))
            setField(*master, "ind_tipo_sogg_3000", tipo);
    }
    componiContoEstero(*master, "sig_iban1", "sig_bban1");
    componiContoEstero(*banche, "sig_iban", "sig_bban");
}

void CustomerFrame::completeNew(Variant& tr, const Variant& info, Variant&, Variant& errori, Variant& warning,
                                bool bloccanti, Variant& bag, bool inTransaction) {
    Ref<IclsParametriManager> b = bag.optionalObject<IclsParametriManager>();
    if (!b || !flag(b->Valore("Par_GestisceAnagrafica"))) return;
    subjectArray_ = subjects().Nuovo(tr, info, errori, warning, bloccanti, bag, inTransaction);
    if (!util().EsistonoErrori(errori)) storeSubject(bag, subjectArray_);
}

// ---- the save's own steps ----

void CustomerFrame::adjustBeforeTrap(SaveState& s) {
    s.workingOnFailure = true;
    gestCrm_ = false;
    aggiornaProspect_ = true;
    rebuild_ = false;
}

void CustomerFrame::prepareBeforeChecks(SaveState& s) {
    // An action of first-pass checks and copies alone (0 included) takes all
    // of them: the bits are or-ed, so no bit carries into another.
    constexpr int32_t kFirstPass = corr::kKeepCopies | corr::kCheckRowFirst | corr::kCheckTableBefore |
                                   corr::kCheckCrossBefore;
    if ((s.azione | kFirstPass) == kFirstPass) s.azione |= kFirstPass;

    scomponiContoEstero(*present(rsAt(s.working, kMaster)), "sig_iban1", "sig_bban1", s.own);
    scomponiContoEstero(*present(rsAt(s.working, kBanche)), "sig_iban", "sig_bban", s.own);
    seguiBancaPrincipale(*present(rsAt(s.working, kMaster)), *present(rsAt(s.working, kBanche)), s.own);
    refuseUnkeptMainBank(*present(rsAt(s.working, kMaster)), *present(rsAt(s.working, kBanche)), s.own);

    if (!s.bag.holdsObject()) s.bag = validator().NuovoObjectParam(s.tr, s.info);
    Ref<IclsParametriManager> b = s.bag.optionalObject<IclsParametriManager>();
    if (!b->SenzaValore("Par_AggiornaCO_PROSPECT")) aggiornaProspect_ = vb::CBool(b->Valore("Par_AggiornaCO_PROSPECT"));
    if (!b->SenzaValore("Par_GestCRM")) {
        const Variant gest = b->Valore("Par_GestCRM");
        gestCrm_ = !gest.isBlank() && vb::CStr(gest) == "1";
    }

    // Under setting 32 the account rows are not kept: every one of them goes.
    Variant info = s.info;
    if (info.holdsObject() && info.asObject<IclsInfoSystem>()->ModalitaOperativa() == 32) {
        Ref<ado::Recordset> accounts = present(rsAt(s.working, kPiacont));
        if (accounts->RecordCount() > 0) {
            for (accounts->MoveFirst(); !accounts->Eof(); accounts->MoveNext()) accounts->Delete();
            accounts->setFilter(ado::adFilterNone);
        }
    }

    // The balances are rebuilt when asked, or when the foreign-currency flag
    // changed; a Null on one side only is a change.
    Ref<ado::Recordset> master = present(rsAt(s.working, kMaster));
    bool changed = false;
    if (!showsNoRow(*master)) {
        ado::Field f = master->Fields(Variant("flg_saldi_valuta"));
        const Variant now = f.Value(), before = f.OriginalValue();
        const bool nowBlank = now.isBlank(), beforeBlank = before.isBlank();
        changed = nowBlank != beforeBlank || (!nowBlank && vb::CStr(now) != vb::CStr(before));
    }
    const Variant asked = b->Valore("riscostrusci_saldo");
    rebuild_ = equalsTrue(asked) || changed;
}

void CustomerFrame::prepareRows(SaveState& s) {
    saveSubject(s);
    // A new customer or supplier stands on its subject: a code that names none is refused.
    Ref<ado::Recordset> master = present(rsAt(s.working, kMaster));
    if (showsNoRow(*master) || (master->Status() & ado::adRecNew) == 0) return;
    const Variant code = field(*master, "cod_clifor");
    // The subject this save has just written and read back holds the code already.
    if (subjectReread_ && !code.isBlank() && vb::CStr(code) == *subjectReread_) return;
    Ref<ado::Recordset> found = db().ApriRecordsetLettura(s.tr, "SELECT cod_anagra FROM CA_ANAGRAFICHE WHERE cod_anagra = ?",
                                                          Variant(SafeArray::of({code})));
    if (found && !found->Eof()) return;
    util().AggiungiErrore(s.own, vberr::InvalidCall,
                          "Anagrafica comune \"" + (code.isBlank() ? std::string() : vb::CStr(code)) + "\" inesistente",
                          std::string(descriptor().progId), "cod_clifor", Variant(int32_t{-1}), Variant(int32_t{0}));
    throw SaveFailure{SaveStop::Failed};
}

void CustomerFrame::saveSubject(SaveState& s) {
    subjectReread_.reset();
    Ref<IclsParametriManager> b = s.bag.optionalObject<IclsParametriManager>();
    if (!b || !flag(b->Valore("Par_GestisceAnagrafica"))) return;
    const Variant subjectV = b->Valore(std::string(kSubjectKeys[0]));
    if (!subjectV.holdsObject()) throw vbError(vberr::ObjectVariableNotSet, "the subject of the customer/supplier");
    Ref<ado::Recordset> subject = subjectV.asObject<ado::Recordset>();
    subject->setFilter(ado::adFilterPendingRecords);
    if (!showsNoRow(*subject)) {
        subjectArray_ = newArray(std::size(kSubjectKeys));
        for (size_t i = 0; i < std::size(kSubjectKeys); ++i) {
            const Variant v = b->Valore(std::string(kSubjectKeys[i]));
            setRsAt(subjectArray_, i, v.optionalObject<ado::Recordset>());
        }
        // The history period takes the subject's name when it has none.
        Ref<ado::Recordset> s0 = rsAt(subjectArray_, 0), s1 = rsAt(subjectArray_, 1);
        if (s0 && s1 && !s0->Bof() && !s0->Eof() && !s1->Bof() && !s1->Eof()) {
            const Variant name = field(*s0, "des_ragsoc"), period = field(*s1, "des_ragsoc");
            if (!name.isBlank() && !vb::CStr(name).empty() && !period.isBlank() && vb::CStr(period).empty())
                setField(*s1, "des_ragsoc", name);
        }
        // The subject is saved in this transaction, with a bag of its own.
        Variant subjectBag = Variant::nothing();
        subjectArray_ = subjects().Salva(s.tr, subjectArray_, true, s.azione, s.own, s.warning, s.gestVal, s.info,
                                         s.blockingWarnings, subjectBag);
        if (util().EsistonoErrori(s.own) || blocking(s.warning, s.blockingWarnings)) throw SaveFailure{SaveStop::Failed};
        // A new subject code becomes the customer's, in every recordset of the record.
        Ref<ado::Recordset> saved = rsAt(subjectArray_, 0);
        Ref<ado::Recordset> master = present(rsAt(s.working, kMaster));
        if (saved && !showsNoRow(*saved)) {
            const Variant code = field(*saved, "cod_anagra"), current = field(*master, "cod_clifor");
            if (!code.isBlank() && !current.isBlank() && vb::CStr(code) != vb::CStr(current)) {
                setField(*master, "cod_clifor", code);
                util().ValorizzaCampoArrayRecordset(s.working, code, "cod_clifor");
            }
            // Written and re-read in this transaction, a row with nothing
            // pending is the database's own: the subject of that code exists.
            constexpr int32_t kWriteAndRequery = corr::kWrite | corr::kRequery;
            constexpr int32_t kPending = ado::adRecNew | ado::adRecModified | ado::adRecDeleted;
            if ((s.azione & kWriteAndRequery) == kWriteAndRequery && (saved->Status() & kPending) == 0 && !code.isBlank())
                subjectReread_ = vb::CStr(code);
        }
        storeSubject(s.bag, subjectArray_);
    }
    subject->setFilter(ado::adFilterNone);
}

void CustomerFrame::stopIfBlocking(SaveState& s) {
    if (blocking(s.warning, s.blockingWarnings)) throw SaveFailure{SaveStop::Failed};
}

int32_t CustomerFrame::cogesKind(ado::Recordset& master) {
    const Variant kind = field(master, "ind_clifor");
    return !kind.isBlank() && vb::CStr(kind) == "C" ? 3 : 4;
}

void CustomerFrame::writeTables(SaveState& s) {
    const bool requery = (s.azioneTabella & corr::kRequery) == corr::kRequery;
    for (size_t i = kMaster; i <= kProg; ++i) {
        writeTable(s, i);
        stopIfBlocking(s);
        if (i == kMaster && requery) componiContoEstero(*present(rsAt(s.working, kMaster)), "sig_iban1", "sig_bban1");
    }
    // The linked CRM prospect follows a save made with the CRM module in use.
    if (gestCrm_ && aggiornaProspect_) {
        AggiornaCO_PROSPECTCollegato(s.tr, rsAt(s.working, kMaster), corr::kWrite, s.own, s.warning, s.info,
                                     s.blockingWarnings, false);
        if (util().EsistonoErrori(s.own)) throw SaveFailure{SaveStop::Failed};
    }
    writeTable(s, kDich);  // the declarations are numbered right before their write
    stopIfBlocking(s);

    Ref<ado::Recordset> master = present(rsAt(s.working, kMaster));
    allineaBancaPrincipale(*master, *present(rsAt(s.working, kBanche)));
    rsAt(s.working, kBanche)->setFilter(ado::adFilterNone);
    // The bank rows are re-read by the record's key.
    const bool none = showsNoRow(*master);
    Variant keys(SafeArray::of({none ? Variant(Null{}) : field(*master, "ind_clifor"),
                                none ? Variant(Null{}) : field(*master, "cod_clifor")}));
    writeTable(s, kBanche, &keys);
    stopIfBlocking(s);
    if (requery) componiContoEstero(*present(rsAt(s.working, kBanche)), "sig_iban", "sig_bban");
    present(rsAt(s.working, kBanche))->setFilter(Variant(kOtherBanks));

    Variant info = s.info;
    if (util().ModuloAttivo("COGES", info)) {
        Variant coges = allineamentoCoGes();
        Variant master0(rsAt(s.working, kMaster));
        std::array<Variant, 6> args{Variant::byRef(s.tr), Variant::byRef(info),      Variant::byRef(master0),
                                    Variant::byRef(s.own), Variant::byRef(s.warning), Variant(cogesKind(*master))};
        call(coges, "AllineaDopoSalva", args);
        if (util().EsistonoErrori(s.own)) throw SaveFailure{SaveStop::Failed};
    }
}

void CustomerFrame::beforeTableCall(SaveState& s, size_t i, ado::Recordset& rs) {
    if (i == kDich) numeraDichiarazioniIntento(rs, s.tr, s.own);
}

void CustomerFrame::afterWriting(SaveState& s) {
    if (!rebuild_) return;
    ricostruisciSaldi(s.tr, s.working);
    Ref<ado::Recordset> master = present(rsAt(s.working, kMaster));
    if ((s.azioneTabella & corr::kRequery) != corr::kRequery || showsNoRow(*master)) return;
    // The rebuilt balances are read again through their table object.
    Variant keys(SafeArray::of({field(*master, "ind_clifor"), field(*master, "cod_clifor")}));
    Ref<ado::Recordset> saldi = table(kSaldi).Salva(s.tr, present(rsAt(s.working, kSaldi)), s.errors, s.azioneTabella,
                                                    s.warning, s.gestVal, s.info, s.blockingWarnings, keys, readText(kSaldi),
                                                    s.bag);
    setRsAt(s.working, kSaldi, saldi);
}

// ---- the delete's own steps ----

bool CustomerFrame::alignBeforeDelete(Variant& tr, const Variant& infoIn, Variant& copies, Variant& errori,
                                      Variant& warning) {
    // The linked CRM prospect loses the mark of the record's kind, whatever the
    // bag says; its warnings stay with the step.
    {
        Variant ownErrors, ownWarnings;
        AggiornaCO_PROSPECTCollegato(tr, rsAt(copies, kMaster), corr::kWrite, ownErrors, ownWarnings, infoIn, true,
                                     true);
        util().AccodaErrori(errori, ownErrors);
    }
    // Errors present (the prospect's, or the caller's own) end the delete before anything is deleted.
    if (util().EsistonoErrori(errori)) return true;
    Variant info = infoIn;
    if (!util().ModuloAttivo("COGES", info)) return false;
    Ref<ado::Recordset> copy = present(rsAt(copies, kMaster));
    Variant coges = allineamentoCoGes();
    Variant copyV(copy);
    std::array<Variant, 6> args{Variant::byRef(tr),     Variant::byRef(info),    Variant::byRef(copyV),
                                Variant::byRef(errori), Variant::byRef(warning), Variant(cogesKind(*copy))};
    call(coges, "AllineaPrimaCancella", args);
    return util().EsistonoErrori(errori);
}

void CustomerFrame::beforeDeleteHook(Variant& recordsets) {
    // Every bank row is deleted, the main bank's too.
    if (Ref<ado::Recordset> banche = rsAt(recordsets, kBanche); banche && !showsNoRow(*banche))
        banche->setFilter(ado::adFilterNone);
}

Variant CustomerFrame::allineamentoCoGes() {
    if (!coges_.holdsObject()) coges_ = Variant(CreateObjectByClsid(kCoGesCliForClsid));
    return coges_;
}

}  // namespace orv::masterdata
