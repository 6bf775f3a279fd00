#include "suite/vat/vat_correlation.h"

#include "platform/ado/recordset.h"
#include "platform/com/vb.h"

namespace orv::vat {
namespace {

// The database service's errors for a row changed by another user and for a
// row a key or constraint refused.
constexpr int32_t kRigaCambiata = static_cast<int32_t>(0x80040E38);
constexpr int32_t kRigaRifiutata = static_cast<int32_t>(0x80040E2F);
constexpr const char* kTestoModificato = "Il record e' stato modificato da un altro utente";
constexpr const char* kTestoEsistente = "Codice IVA gia' esistente";

// Whether the save inserts its record: the master row is a new one.
bool inserting(const Variant& arrayRs) {
    const Variant& a = arrayRs.deref();
    if (!a.isArray() || !a.asArray().allocated() || a.asArray().size() == 0) return false;
    const Variant& m = a.asArray().at(a.asArray().lbound()).deref();
    if (!m.holdsObject()) return false;
    auto rs = m.asObject<ado::Recordset>();
    return rs && !rs->Bof() && !rs->Eof() && (rs->Status() & ado::adRecNew) != 0;
}

// Renumbers the database service's entries of an error list (items first,
// entries second) as the suite's messages, with their texts: a row changed by
// another user, and the refused insert of a code that is already stored.
void renumber(Variant& errori, bool insert) {
    Variant& list = errori.deref();
    if (!list.isArray() || !list.asArray().allocated() || list.asArray().dims() != 2) return;
    SafeArray& a = list.asArray();
    if (a.ubound(1) - a.lbound(1) < 3) return;
    for (int32_t e = a.lbound(2); e <= a.ubound(2); ++e) {
        Variant& number = a.at(a.lbound(1), e);
        if (number.deref().isEmpty()) continue;
        const int32_t n = vb::CLng(number.deref());
        if (n == kRigaCambiata) {
            number = Variant(kModificatoDaAltri);
            a.at(a.lbound(1) + 1, e) = Variant(kTestoModificato);
        } else if (n == kRigaRifiutata && insert) {
            number = Variant(kCodiceEsistente);
            a.at(a.lbound(1) + 1, e) = Variant(kTestoEsistente);
            a.at(a.lbound(1) + 3, e) = Variant("CA_IVA.cod_iva");
        }
    }
}

}  // namespace

Variant VatFrame::salva(Variant& tr, Variant& arrayRs, bool attiva, int32_t azione, Variant& errori, Variant& warning,
                        Variant& gestVal, const Variant& info, bool bloccanti, Variant& bag) {
    const bool insert = inserting(arrayRs);
    Variant result = CorrelationFrame::salva(tr, arrayRs, attiva, azione, errori, warning, gestVal, info, bloccanti, bag);
    renumber(errori, insert);
    return result;
}

}  // namespace orv::vat
