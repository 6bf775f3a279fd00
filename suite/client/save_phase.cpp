#include "suite/client/save_phase.h"

#include "platform/ado/recordset.h"
#include "suite/utilities/error_list.h"

namespace orv::client {

void verificaScrittura(const Variant& recordsets, Variant& errori) {
    const Variant& a = recordsets.deref();
    if (!a.isArray() || !a.asArray().allocated()) return;
    const SafeArray& list = a.asArray();
    for (int32_t i = list.lbound(); i <= list.ubound(); ++i) {
        const Variant& element = list.at(i).deref();
        if (!element.isObject()) continue;
        auto rs = element.asObject<ado::Recordset>();
        if (!rs || rs->pendingRows().empty()) continue;
        utilities::appendEntry(errori, {Variant(kRecordNonScritto), Variant("Il record non e' stato scritto: restano modifiche in sospeso"),
                                        Variant("ORVClientApp.clsClientApp.SecondaFaseSalvataggio"), Variant(""), Variant(int32_t{-1}),
                                        Variant(int32_t{0})});
    }
}

}  // namespace orv::client
