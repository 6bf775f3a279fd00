/*
 * Runs the stored procedures of the ticked utilities and reports what ran. Elabora wraps run in
 * runInTransaction; run tests the boxes one by one, sends most of the work through procedura on a
 * single menu object, and collects the labels for one closing message. The same transaction
 * variable goes to each procedure, and to the queries of quadraturaCommesse, so later steps work
 * on what earlier ones wrote. The order of the tests is both the order of execution and the order
 * of the message.
 */
#include "batch/utilities_job.h"

#include "platform/com/vb.h"
#include "suite/interfaces/parameter_bag.h"
#include "suite/interfaces/utilities_keys.h"

namespace orv::batch {

namespace {

constexpr const char* kProgId = "ORVBGUtilitaAzi.clsCrUtilitaAzi";

Variant flags() { return Variant(int32_t{-1}); }
Variant row0() { return Variant(int32_t{0}); }
Variant null() { return Variant(Null{}); }
Variant ref(Variant& v) { return Variant::byRef(v); }
// Said of the open-items clean-up when it runs because the open-items module is off.
constexpr const char* kSenzaPartite = " (sempre, quando il modulo Partite non e' attivo)";
// A value in its default text form; Null (and Empty) add nothing.

}  // namespace

// The base class gets the control list from the same `utilita` keys that run tests; a new box
// needs its key there and a branch in run before it does anything.
UtilitiesJob::UtilitiesJob() : JobCorrelation(kProgId, utilita::kControlli) {}

// Passes `valori` as two parallel arrays, one of values and one of directions, every direction
// being 1. The values are positional, so their order has to match the procedure's parameters. A
// single value such as {"N"} makes both arrays run from 0 to 0.
void UtilitiesJob::procedura(Variant& menu, Variant& tr, const char* nome, std::vector<Variant> valori) {
    // Without values these two stay as declared, with no elements, since an upper bound of -1 is
    // never asked for.
    SafeArray values(VarType::Variant), directions(VarType::Long);
    if (!valori.empty()) {
        const auto upper = static_cast<int32_t>(valori.size()) - 1;
        values = SafeArray(0, upper);
        directions = SafeArray(0, upper, VarType::Long);
        for (int32_t i = 0; i <= upper; ++i) {
            values.set(i, valori[static_cast<size_t>(i)]);
            directions.set(i, Variant(int32_t{1}));
        }
    }
    std::array<Variant, 5> args{ref(tr), Variant(nome), Variant(std::move(values)), Variant(std::move(directions)),
                                Variant(int32_t{0})};
    call(menu, "EseguiStoredProcedure", args);
}

bool UtilitiesJob::Elabora(JobArgs& a) {
    return runInTransaction(a, [&] { run(a); });
}

void UtilitiesJob::run(JobArgs& a) {
    Variant& tr = a.transazione;
    Variant menu = createInstance("ORVMenuDB.clsMenuDB");
    // Read once, because both the rebuild of the open items and their clean-up depend on it.
    const bool partite = util().ModuloAttivo("PARTITE", a.infoSystem);
    auto controlli = a.controlli.deref().asObject<IclsParametriManager>();
    // Raised before the first procedure starts, so a call without a controls bag changes nothing.
    if (!controlli) throw vbError(vberr::ObjectVariableNotSet, "a_colControlliUser", kProgId);
    // Each utility that runs is named in words in the run's outcome, in the order run.
    std::vector<std::string> eseguite;
    // This test has a side effect: a ticked box adds its label to `eseguite` before its procedure
    // is called. Call it once per utility, at the point where the utility runs. Should the
    // procedure raise an error, the exception leaves run and the list is not reported.
    auto on = [&](const ControlKey& k) {
        const bool si = vb::textOf(controlli->Valore(std::string(k.key))) == "1";
        if (si) eseguite.emplace_back(k.label);
        return si;
    };
    // The second box, flg_utilita_cont_chiusi, does not start anything by itself; it only turns
    // the first parameter into "1" or "0". The other three parameters are passed as NULL.
    if (on(utilita::flg_utilita_cont))
        procedura(menu, tr, "P_CG_RICOSTRUISCI",
                  {Variant(vb::textOf(controlli->Valore(std::string(utilita::flg_utilita_cont_chiusi.key))) == "1" ? "1" : "0"), null(), null(), null()});
    if (on(utilita::flg_utilita_saldiIVA))
        procedura(menu, tr, "P_CG_RICOSTRUISCI_IVA", {controlli->Valore("flg_utilita_saldiIVA_sto")});
    if (on(utilita::flg_utilita_saldiIVAMargine)) procedura(menu, tr, "P_CG_RICOSTRUISCI_MARGINE", {});
    if (on(utilita::flg_utilita_mag)) procedura(menu, tr, "P_RICOSTRUISCI", {});
    if (on(utilita::flg_utilita_ord)) procedura(menu, tr, "OR_RICOSTRUISCI", {});
    if (on(utilita::flg_utilita_part)) {
        procedura(menu, tr, "P_RICOS_PARTITE", {Variant("N")});
        // With the module off, the rebuild is followed by the clean-up of the open items whether
        // or not that box is ticked. Its label is added by hand because `on` has not been asked
        // for it here.
        if (!partite) {
            procedura(menu, tr, "P_GEN_CANC_ANAG_PART", {});
            eseguite.emplace_back(std::string(utilita::flg_utilita_canc_partite.label) + kSenzaPartite);
        }
    }
    if (on(utilita::flg_utilita_fatt)) procedura(menu, tr, "P_CG_RICOS_FATTURATO", {Variant("S")});
    if (on(utilita::flg_utilita_volume)) procedura(menu, tr, "P_CG_RICOS_VOLUME_AFF", {Variant("S")});
    if (on(utilita::flg_utilita_provvi)) procedura(menu, tr, "PR_RICOSTRUISCI", {});
    if (on(utilita::flg_utilita_canc_tmp)) procedura(menu, tr, "P_GEN_CANCELLA_TP", {});
    if (on(utilita::flg_utilita_canc_partite)) {
        // Nothing is added to `eseguite` between the test and the line below, so back() is still
        // this utility's own label.
        procedura(menu, tr, "P_GEN_CANC_ANAG_PART", {});
        // Without the open-items module the window hides its box and always asks for it.
        if (!partite) eseguite.back() += kSenzaPartite;
    }
    if (on(utilita::flg_utilita_progNumAzi)) procedura(menu, tr, "P_ALLINEA_CO_PROGNUM", {});
    if (on(utilita::flg_utilita_progNumCom)) procedura(menu, tr, "P_ALLINEA_CA_PROGNUM", {});
    if (on(utilita::flg_schede_art)) procedura(menu, tr, "P_MG_AGG_ST_SCHEDE_RESET", {});
    if (on(utilita::flg_varianti_art)) procedura(menu, tr, "P_MG_ALLINEA_VARIANTI", {});
    if (on(utilita::flg_prezzo_acq)) procedura(menu, tr, "P_RICOSTRUISCI_PRZ_ACQ", {Variant("1")});
    if (on(utilita::flg_allinea_crm)) procedura(menu, tr, "P_CRM_ALLINEA", {});
    // One box, two procedures: they run in this order and appear in the message under a single
    // label.
    if (on(utilita::flg_sincro_srv_std)) {
        procedura(menu, tr, "P_AGG_SOGG_SERV_STD", {});
        procedura(menu, tr, "P_CREA_SOGG_SERV_STD", {});
    }
    if (on(utilita::flg_sto_prezzi)) procedura(menu, tr, "P_RICOSTRUISCI_STOPREZZI", {});
    if (on(utilita::flg_saldi_fidelity)) procedura(menu, tr, "P_RICOSTRUISCI_FIDELITY", {Variant("0")});
    // Not a stored procedure started from here but a routine of this class; it gets the whole
    // JobArgs, and so the run's transaction and warnings.
    if (on(utilita::flg_IVAesigDiff)) AllineaIVAEsigDiffAPartite(a);
    if (on(utilita::flg_FIFO)) procedura(menu, tr, "P_MG_FIFO_CONTINUO", {});
    if (on(utilita::flg_dich_int)) procedura(menu, tr, "P_CO_RICOS_PLAFOND", {});
    if (on(utilita::flg_CONTRIB)) procedura(menu, tr, "P_RICOSTRUISCI_CONTRIB", {});
    if (on(utilita::flg_saldi_comm)) quadraturaCommesse(menu, a);
    if (on(utilita::flg_controp_param)) procedura(menu, tr, "P_GEN_CAMPI_LIBERI_CO_CONTROP_PAR", {});
    // What ran, as one information of the run (neither an error nor a warning that blocks).
    std::string testo = eseguite.empty() ? "Nessuna utilita' eseguita: nessuna casella selezionata" : "Utilita' eseguite: ";
    // The separator goes before every label but the first: labels A and B give "Utilita' eseguite:
    // A; B". With no label the loop adds nothing and the other sentence stands alone.
    for (size_t i = 0; i < eseguite.size(); ++i) testo += (i ? "; " : "") + eseguite[i];
    util().AggiungiWarning(a.warning, testo, 0, "", "", Variant(int32_t{0}), row0());
}

// The job-order balance check: the procedure marks the adjustment rows it
// writes with this run's key; the marked rows are reported and unmarked. The
// key is bound as a parameter, never spliced into the statements.
void UtilitiesJob::quadraturaCommesse(Variant& menu, JobArgs& a) {
    Variant& tr = a.transazione;
    // A fresh key for each call tells the rows of this run from any others in the table.
    const std::string chiave = util().NuovoGuid();
    const std::string utente = vb::CStr(getProperty(a.infoSystem, "CodUtente"));
    procedura(menu, tr, "P_COMMESSE_CREA_MOV_RETTIFICHE", {null(), null(), null(), Variant(chiave), Variant(utente)});
    // One array serves both the SELECT and the UPDATE, so the rows unmarked are chosen by the same
    // key as the rows reported.
    const Variant key(SafeArray::of({Variant(chiave)}));
    // Reads inside the run's transaction, where the rows just written can be seen before any
    // commit.
    auto rs = db().ApriRecordsetLettura(
        tr,
        "SELECT MG_ARTICOLI.des_articolo_var, MG_COMMESSE_RIG.* FROM MG_COMMESSE_RIG INNER JOIN MG_ARTICOLI ON "
        "MG_COMMESSE_RIG.cod_art = MG_ARTICOLI.cod_art AND MG_COMMESSE_RIG.prg_art = MG_ARTICOLI.prg_art "
        "WHERE MG_COMMESSE_RIG.des_campo_libero1 = ?",
        key);
    // With no marked row there is nothing to unmark either, so returning before the UPDATE is
    // correct.
    if (rs->RecordCount() == 0) {
        util().AggiungiWarning(a.warning, "Situazione commesse coerente: nessun movimento generato. ", 0, "", "",
                               flags(), row0());
        return;
    }
    // The total comes first, then one message per row. RecordCount is above zero from here on, so
    // MoveFirst has a row to go to.
    util().AggiungiWarning(a.warning,
                           "ATTENZIONE: Sono stati generati " + std::to_string(rs->RecordCount()) +
                               " movimenti di rettifica. ",
                           0, "", "", flags(), row0());
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        auto v = [&](const char* c) { return vb::textOf(rs->Fields(Variant(c)).Value()); };
        util().AggiungiWarning(a.warning,
                               "Causale: " + v("cod_caumag") + " Quantità: " + v("qta_merce") + " Articolo: " +
                                   v("cod_art") + " " + v("des_articolo_var") + " Commessa: " + v("cod_comm"),
                               0, "", "", flags(), row0());
    }
    // Has to come last: the key is the only thing the SELECT finds the rows by, so clearing it
    // earlier would leave nothing to report. Afterwards the rows stay, with the field back to
    // NULL.
    db().EseguiSQL(tr, "UPDATE MG_COMMESSE_RIG SET des_campo_libero1 = NULL WHERE des_campo_libero1 = ?", key);
}

// COM callers find the class by its ProgID and GUIDs, so these must stay stable;
// correlationMembers adds the members to the table before it is built.
const ClassInfo& clsCrUtilitaAzi::classInfo() {
    static const ClassInfo info = [] {
        Members<clsCrUtilitaAzi> m("clsCrUtilitaAzi", kProgId, guid("{3C9A51E2-7B04-4D86-9F1A-2E6B8C0D4A71}"),
                                   guid("{3C9A51E2-7B04-4D86-9F1A-2E6B8C0D4A72}"));
        return correlationMembers(m).build();
    }();
    return info;
}

}  // namespace orv::batch
