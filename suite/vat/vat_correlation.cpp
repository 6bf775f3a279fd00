#include "suite/vat/vat_correlation.h"

#include "platform/com/vb.h"

namespace orv::vat {
namespace {

// The database service's error for a row changed by another user.
constexpr int32_t kRigaCambiata = static_cast<int32_t>(0x80040E38);
constexpr const char* kTestoModificato = "Il record e' stato modificato da un altro utente";

// Renumbers the row-changed entries of an error list (items first, entries
// second) as the suite's message, with its text.
void renumber(Variant& errori) {
    Variant& list = errori.deref();
    if (!list.isArray() || !list.asArray().allocated() || list.asArray().dims() != 2) return;
    SafeArray& a = list.asArray();
    if (a.ubound(1) - a.lbound(1) < 1) return;
    for (int32_t e = a.lbound(2); e <= a.ubound(2); ++e) {
        Variant& number = a.at(a.lbound(1), e);
        if (number.deref().isEmpty() || vb::CLng(number.deref()) != kRigaCambiata) continue;
        number = Variant(kModificatoDaAltri);
        a.at(a.lbound(1) + 1, e) = Variant(kTestoModificato);
    }
}

}  // namespace

Variant VatFrame::salva(Variant& tr, Variant& arrayRs, bool attiva, int32_t azione, Variant& errori, Variant& warning,
                        Variant& gestVal, const Variant& info, bool bloccanti, Variant& bag) {
    Variant result = CorrelationFrame::salva(tr, arrayRs, attiva, azione, errori, warning, gestVal, info, bloccanti, bag);
    renumber(errori);
    return result;
}

}  // namespace orv::vat
