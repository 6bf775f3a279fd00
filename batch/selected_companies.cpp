/*
 * Keeps the codes of a launch as one text entry in the controls bag and reads them back.
 * conAziendeSelezionate writes the entry; aziendeSelezionate looks for it before any other source,
 * which is why a launch without a recordset must remove it. Both walk a clone, so the cursor of
 * the caller's recordset does not move.
 */
#include "batch/selected_companies.h"

#include <algorithm>

#include "batch/batch_object.h"
#include "platform/ado/recordset.h"
#include "platform/com/vb.h"

namespace orv::batch {

namespace {

constexpr const char* kAziende = "aziende_selezionate";


// Empty pieces are kept: "A||B" gives "A", "" and "B", and "A|" gives "A" and "". An empty text
// gives no codes at all.
std::vector<std::string> codici(const std::string& testo) {
    std::vector<std::string> out;
    for (size_t from = 0; !testo.empty() && from <= testo.size();) {
        const size_t bar = std::min(testo.find('|', from), testo.size());
        out.push_back(testo.substr(from, bar - from));
        from = bar + 1;
    }
    return out;
}

}  // namespace

std::vector<std::string> aziendeSelezionate(IclsParametriManager& c) {
    // An entry with empty text is still an answer: the run covers no company, and the list and
    // range are not consulted.
    if (c.Esiste(kAziende)) return codici(plainText(c.Valore(kAziende)));
    std::vector<std::string> out;
    if (c.Esiste("detMultiAzi")) {
        const Variant list = c.Valore("detMultiAzi");
        if (list.holdsObject()) {
            Ref<ado::Recordset> rs = list.deref().asObject<ado::Recordset>();
            if (rs && rs->RecordCount() > 0) {
                Ref<ado::Recordset> view = rs->Clone();
                for (view->MoveFirst(); !view->Eof(); view->MoveNext())
                    if (plainText(view->Fields(Variant("flg_flag")).Value()) == "1")
                        out.push_back(plainText(view->Fields(Variant("cod_azienda")).Value()));
                // Returned even when no row is ticked, so a list with rows never falls back to the
                // range.
                return out;
            }
        }
    }
    if (c.Esiste("cod_azienda_da")) out.push_back(plainText(c.Valore("cod_azienda_da")));
    return out;
}

void conAziendeSelezionate(IclsParametriManager& c, const Variant& aziende) {
    Ref<ado::Recordset> rs = aziende.optionalObject<ado::Recordset>();
    if (!rs) {
        c.Rimuovi(kAziende);
        return;
    }
    std::string testo;
    if (rs->RecordCount() > 0) {
        Ref<ado::Recordset> view = rs->Clone();
        for (view->MoveFirst(); !view->Eof(); view->MoveNext())
            testo += (testo.empty() ? "" : "|") + plainText(view->Fields(Variant("cod_azienda")).Value());
    }
    c.AggiungiVoce(kAziende, 0, false, "Aziende selezionate", 3, Variant(testo));
}

}  // namespace orv::batch
