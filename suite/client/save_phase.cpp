/*
 * Completes a save or a deletion once its warnings are accepted, meaning there are warnings and no
 * errors. In that case the correlation object, if there is one, is called with the warnings still
 * in place, and they are cleared afterwards. A save then ends with a check that turns recordsets
 * still holding pending rows into errors.
 */
#include "suite/client/save_phase.h"

#include "platform/ado/recordset.h"
#include "suite/interfaces/correlation.h"
#include "suite/utilities/error_list.h"

namespace orv::client {
namespace {

// How many recordsets of the array still hold pending rows.
int32_t pending(const Variant& recordsets) {
    const Variant& a = recordsets.deref();
    // The bounds can be read only on an allocated array; anything else counts as no pending
    // recordsets.
    if (!a.isArray() || !a.asArray().allocated()) return 0;
    const SafeArray& list = a.asArray();
    int32_t n = 0;
    for (int32_t i = list.lbound(); i <= list.ubound(); ++i) {
        const Variant& element = list.at(i).deref();
        if (!element.holdsObject()) continue;
        auto rs = element.asObject<ado::Recordset>();
        if (rs && !rs->pendingRows().empty()) ++n;
    }
    return n;
}

// Accepted warnings to settle: some, with no error beside them.
bool toSettle(const Variant& errori, const Variant& warning) {
    return !utilities::hasEntries(errori.deref()) && utilities::hasEntries(warning.deref());
}

}  // namespace

Variant secondaFaseSalvataggio(SaveCall c) {
    Variant result = c.recordsets.deref();
    if (toSettle(c.errori, c.warning)) {
        // Salva is skipped when no rows are pending, and result then remains the recordsets passed
        // in.
        if (Ref<ICorrelation> corr = c.correlation.queryObject<ICorrelation>(); corr && pending(result) > 0)
            result = corr->Salva(c.transazione, result, c.attiva, c.azione, c.errori, c.warning, c.gestVal, c.info, false, c.bag);
        // Cleared even when Salva was not called, so settled warnings do not come back to the
        // caller.
        c.warning.deref() = Variant();
    }
    verificaScrittura(result, c.errori);
    return result;
}

void dopoCancellazione(Variant& correlation, Variant& recordsets, bool attiva, Variant& errori, Variant& warning,
                       Variant& transazione, Variant& info, Variant& bag) {
    if (!toSettle(errori, warning)) return;
    if (Ref<ICorrelation> corr = correlation.queryObject<ICorrelation>())
        corr->Cancella(transazione, recordsets.deref(), attiva, errori, warning, info, false, bag);
    warning.deref() = Variant();
}

void verificaScrittura(const Variant& recordsets, Variant& errori) {
    // One entry is added per recordset, not per row: two recordsets with five pending rows each
    // give two errors.
    for (int32_t n = pending(recordsets); n > 0; --n)
        utilities::appendEntry(errori, {Variant(kRecordNonScritto), Variant("Il record non e' stato scritto: restano modifiche in sospeso"),
                                        Variant("ORVClientApp.clsClientApp.SecondaFaseSalvataggio"), Variant(""), Variant(int32_t{-1}),
                                        Variant(int32_t{0})});
}

}  // namespace orv::client
