/*
 * Builds the default bags and checks a caller's bag against them, so the required keys come from
 * the code that fills the bags and not from a second list. Each validation makes a fresh bag, asks
 * it for its required keys and looks for them in the given one; it tests that a key exists, not
 * what it holds. The findings come back as error lists, which ValidaElaborazione appends to those
 * of the job.
 */
#include "batch/job_correlation.h"

#include "platform/com/vb.h"
#include "suite/interfaces/parameter_bag.h"

namespace orv::batch {

namespace {
constexpr int32_t kControlloMancante = static_cast<int32_t>(0x8004139C);
constexpr int32_t kParametriMancanti = static_cast<int32_t>(0x80041C28);
Variant flags() { return Variant(int32_t{-1}); }
Variant row0() { return Variant(int32_t{0}); }
}  // namespace

// Only views of the ProgID and the control table are kept, so both must outlive the job object.
JobCorrelation::JobCorrelation(std::string_view progId, std::span<const Control> controls)
    : progId_(progId), controls_(controls) {
    util_ = create<IclsUtilitaAppMTS>(kUtilProgId);
    msg_ = create<IclsMsgAppMTS>(kMsgProgId);
    db_ = create<IclsDB>(kDbProgId);
}

bool JobCorrelation::ValidaElaborazione(JobArgs& a) {
    ConnectionScope cn(*db_, a.transazione);
    util_->AccodaErrori(a.errori, ValidaControlliObbligatori(a.controlli));
    util_->AccodaErrori(a.errori, ValidaParametriObbligatori(a.objectParam));
    cn.close();
    voteComplete();
    // True even when entries were added: the outcome of the checks is in a.errori alone.
    return true;
}

void JobCorrelation::ModificaInvariati(JobArgs& a) {
    ConnectionScope(*db_, a.transazione).close();
    voteComplete();
}

Variant JobCorrelation::TornaControlli() {
    auto bag = create<IclsParametriManager>(kBagProgId);
    for (const Control& c : controls_) bag->AggiungiVoce(std::string(c.key), 0, true, std::string(c.label), 3, Variant("0"));
    voteComplete();
    return Variant(bag);
}

Variant JobCorrelation::TornaParametri() {
    auto bag = create<IclsParametriManager>(kBagProgId);
    bag->AggiungiVoce("Par_QueryBuilder_From", 0, false, "From della query generata dal query builder", 1,
                      Variant::nothing());
    bag->AggiungiVoce("Par_QueryBuilder_OrderBy", 0, false, "OrderBY della query generata dal query builder", 1,
                      Variant::nothing());
    bag->AggiungiVoce("Par_DataSistemaStampa", 5, false, "Data di sistema al momento della stampa/Elaborazione", 3,
                      Variant(vb::Now()));
    voteComplete();
    return Variant(bag);
}

Variant JobCorrelation::ValidaControlliObbligatori(const Variant& controlli) {
    Variant errori;
    auto fresh = TornaControlli().asObject<IclsParametriManager>();
    const std::vector<std::string> required = fresh->ElencoObbligatori();
    auto given = controlli.optionalObject<IclsParametriManager>();
    for (const std::string& key : required) {
        // Without a bag each required key counts as missing, and each missing key gets its own
        // entry.
        if (given && given->Esiste(key)) continue;
        const std::string label = fresh->Descrizione(key);
        int32_t numero = kControlloMancante;
        const std::string text = vb::CStr(msg_->TestoMessaggio(numero, label, "", "", ""));
        util_->AggiungiErrore(errori, kControlloMancante, text, label, key, flags(), row0());
    }
    voteComplete();
    return errori;
}

Variant JobCorrelation::ValidaParametriObbligatori(const Variant& objectParam) {
    Variant errori;
    auto fresh = TornaParametri().asObject<IclsParametriManager>();
    const std::vector<std::string> required = fresh->ElencoObbligatori();
    auto given = objectParam.optionalObject<IclsParametriManager>();
    bool missing = false;
    // Unlike the controls check, this yields at most one entry, naming the ProgID, however many
    // keys are missing. If nothing is required there is no entry, even without a bag.
    for (const std::string& key : required) missing = missing || !given || !given->Esiste(key);
    if (missing) {
        int32_t numero = kParametriMancanti;
        const std::string text = vb::CStr(msg_->TestoMessaggio(numero, std::string(progId_), "", "", ""));
        util_->AggiungiErrore(errori, kParametriMancanti, text, std::string(progId_), "", flags(), row0());
    }
    voteComplete();
    return errori;
}

bool JobCorrelation::endTransaction(JobArgs& a, TransactionScope& tx) {
    // A transaction of the caller is left untouched, and false tells that nothing was ended here.
    if (!tx.owned()) return false;
    const bool errors = util_->EsistonoErrori(a.errori);
    // Warnings prevent the commit only when the job declares them blocking: two warnings with
    // warningBloccanti false still commit, while a single error is enough to prevent it.
    const bool blocking = util_->EsistonoWarning(a.warning) && a.warningBloccanti;
    tx.end(!errors && !blocking);
    return true;
}

}  // namespace orv::batch
