#include "suite/vat/vat_correlation.h"

#include <optional>
#include <string>

#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "suite/interfaces/connection.h"
#include "suite/interfaces/database_service.h"
#include "suite/interfaces/error_list_view.h"
#include "suite/utilities/error_list.h"

namespace orv::vat {
namespace {

// The database service's errors for a row changed by another user and for a
// row a key or constraint refused.
constexpr int32_t kRigaCambiata = static_cast<int32_t>(0x80040E38);
constexpr int32_t kRigaRifiutata = static_cast<int32_t>(0x80040E2F);
constexpr const char* kTestoModificato = "Il record e' stato modificato da un altro utente";
constexpr const char* kTestoEsistente = "Codice IVA gia' esistente";
constexpr const char* kTestoMancante = "Codice IVA non indicato";

// Whether the save inserts its record: the master row is a new one.
bool inserting(const Variant& arrayRs) {
    const Variant& a = arrayRs.deref();
    if (!a.isArray() || !a.asArray().allocated() || a.asArray().size() == 0) return false;
    const Variant& m = a.asArray().at(a.asArray().lbound()).deref();
    if (!m.holdsObject()) return false;
    auto rs = m.asObject<ado::Recordset>();
    return rs && !rs->Bof() && !rs->Eof() && (rs->Status() & ado::adRecNew) != 0;
}

// The code of the master row (its cod_iva) without blanks; empty when it has none.
std::string codeOf(ado::Recordset& master) {
    const Variant v = master.Fields(Variant("cod_iva")).Value();
    return v.isBlank() ? std::string() : vb::Trim(vb::CStr(v));
}

// Whether CA_IVA already holds the code.
bool stored(Variant& tr, const std::string& code) {
    auto db = CreateObjectAs<IclsDB>("ORVDB.clsDB");
    ConnectionScope cn(*db, tr);
    Ref<ado::Recordset> rs;
    try {
        rs = db->ApriRecordsetLettura(tr, "SELECT cod_iva FROM CA_IVA WHERE cod_iva = ?", Variant(SafeArray::of({Variant(code)})));
    } catch (...) {
        cn.close();  // a failing close is the error raised
        throw;
    }
    cn.close();
    return rs && !(rs->Bof() && rs->Eof());
}

// Renumbers the database service's entries of an error list (items first,
// entries second) as the suite's messages, with their texts: a row changed by
// another user, and the refused insert of a code that is already stored
// (`duplicate`, asked only for such a refusal); any other refusal of the row
// (a reference, a value) keeps the database's own entry.
template <class Duplicate>
void renumber(Variant& errori, bool insert, Duplicate&& duplicate) {
    ErrorListEdit l(errori);
    if (l.attributes() <= static_cast<int32_t>(ListItem::Field)) return;
    for (int32_t e = 0; e < l.size(); ++e) {
        if (l.item(e, ListItem::Number).isEmpty()) continue;
        const int32_t n = l.number(e);
        if (n == kRigaCambiata) {
            l.set(e, ListItem::Number, Variant(kModificatoDaAltri));
            l.set(e, ListItem::Text, Variant(kTestoModificato));
        } else if (n == kRigaRifiutata && insert && duplicate()) {
            l.set(e, ListItem::Number, Variant(kCodiceEsistente));
            l.set(e, ListItem::Text, Variant(kTestoEsistente));
            l.set(e, ListItem::Field, Variant("CA_IVA.cod_iva"));
        }
    }
}

}  // namespace

Variant VatFrame::salva(Variant& tr, Variant& arrayRs, bool attiva, int32_t azione, Variant& errori, Variant& warning,
                        Variant& gestVal, const Variant& info, bool bloccanti, Variant& bag) {
    const bool insert = inserting(arrayRs);
    Variant result = CorrelationFrame::salva(tr, arrayRs, attiva, azione, errori, warning, gestVal, info, bloccanti, bag);
    if (insert) {
        const Ref<ado::Recordset> master = rsAt(arrayRs, 0);
        std::optional<bool> known;
        renumber(errori, true, [&] {
            if (!known) known = master && stored(tr, codeOf(*master));
            return *known;
        });
    } else {
        renumber(errori, false, [] { return false; });
    }
    return result;
}

// A new record without a code is refused before anything is written, its
// field named: a missing code is no code already in use.
void VatFrame::prepareBeforeChecks(framework::SaveState& s) {
    const Ref<ado::Recordset> master = rsAt(s.working, 0);
    if (!master || master->Bof() || master->Eof() || (master->Status() & ado::adRecNew) == 0 || !codeOf(*master).empty()) return;
    utilities::appendEntry(s.own, {Variant(kCodiceMancante), Variant(kTestoMancante), Variant(std::string(kCrIva.progId)),
                                   Variant("CA_IVA.cod_iva"), Variant(int32_t{-1}), Variant(int32_t{0})});
}

}  // namespace orv::vat
