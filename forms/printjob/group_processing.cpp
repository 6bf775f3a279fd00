/*
 * Builds and gathers the rows of a group processing, finds tab pages by caption and starts a
 * telephone call with a field's value. Rows are added one by one, then sorted in place and asked
 * for their parameter bags when a launch collects them. The components are driven by late-bound
 * calls, with by-reference arguments where something may come back.
 */
#include "forms/printjob/group_processing.h"

#include <limits>

#include "platform/com/class_registry.h"
#include "platform/com/vb.h"

namespace orv::printjob {

void AggiungiRigaElabGruppi(RigheElabGruppi& righe, const std::function<Variant()>& creaRiga, int32_t numero,
                            Variant& check, Variant& button, Variant& text, const Variant& form,
                            const Variant& libraries, const Variant& vbaGest) {
    // Checked before the row is created, so the 32,768th request fails without side effects.
    if (righe.size() >= static_cast<size_t>(std::numeric_limits<int16_t>::max()))
        throw vbError(vberr::Overflow, "i_intNumRigheElabGruppi");
    Variant riga = creaRiga();
    // Local copies: if the row's set-up reassigns these arguments, the caller's const values stay
    // as they were.
    Variant f = form, l = libraries, v = vbaGest;
    std::vector<Variant> a{Variant(numero),       Variant::byRef(check.deref()), Variant::byRef(button.deref()),
                           Variant::byRef(text.deref()), Variant::byRef(f), Variant::byRef(l), Variant::byRef(v)};
    call(riga, "Inizializza", a);
    // Reached only when Inizializza succeeded, so a row that failed its set-up is never listed.
    righe.push_back(riga);
}

bool CreaParametriGruppo(RigheElabGruppi& righe, Variant& objectParam) {
    auto key = [](const Variant& r) { return vb::CInt(getProperty(r, "Ordine")); };
    // Keys 3, 1, 2 become 1, 3, 2 and then 1, 2, 3. The caller's list stays in this order, even
    // when False is returned later.
    for (size_t i = 0; i + 1 < righe.size(); ++i)
        for (size_t j = i + 1; j < righe.size(); ++j)
            if (key(righe[i]) > key(righe[j])) std::swap(righe[i], righe[j]);
    Variant gruppo(CreateObject("ORVObjectParam.clsParametriManager"));
    for (const Variant& r : righe) {
        if (!vb::CBool(getProperty(r, "Selezionato"))) continue;
        Variant membro = Variant::nothing();
        std::vector<Variant> a{Variant::byRef(membro)};
        // One refusing member ends the launch's group; objectParam is still untouched, since the
        // group is added only after the loop. With no row ticked, an empty group is added.
        if (!vb::CBool(call(r, "ParametriMembro", a))) return false;
        std::vector<Variant> add{getProperty(r, "Nome"), membro, Variant(kTipoGruppo)};
        call(gruppo, "Aggiungi", add);
    }
    std::vector<Variant> add{Variant(kGruppo), gruppo, Variant(kTipoGruppo)};
    call(objectParam, "Aggiungi", add);
    return true;
}

bool TrovaTab(const forms::TabControl& tabs, const std::string& caption, int16_t& index, bool& visible) {
    const int16_t i = IndiceTab(tabs, caption);
    // When no page has the caption, index and visible keep the caller's values.
    if (i < 0) return false;
    index = i;
    visible = tabs.page(i).visible;
    return true;
}

int16_t IndiceTab(const forms::TabControl& tabs, const std::string& caption) {
    const int16_t n = tabs.tabs();
    for (int16_t i = 0; i < n; ++i)
        if (tabs.page(i).caption == caption) return i;
    return -1;
}

bool TabVisibile(const forms::TabControl& tabs, const std::string& caption) {
    int16_t index = 0;
    bool visible = false;
    return TrovaTab(tabs, caption, index, visible) && tabs.page(IndiceTab(tabs, caption)).visible;
}

void AvviaVoip(forms::Form& form, VoipContext& c, Variant& voip) {
    std::string valore;
    if (c.query) {
        Ref<ado::Recordset> rs = c.query(kSqlVoip, {Variant(c.codSubvoce)});
        if (rs && rs->RecordCount() > 0) {
            rs->MoveFirst();
            const std::string campo = vb::textOf(rs->Fields(Variant("cod_campo")).Value());
            // Keys and wrappers are parallel lists: the position of the key gives the wrapper's
            // slot. With no match or an empty slot, the call starts with an empty value.
            if (!campo.empty() && c.chiavi && c.wrappers)
                for (size_t i = 0; i < c.chiavi->size(); ++i)
                    if ((*c.chiavi)[i] == campo) {
                        if (i < c.wrappers->size() && (*c.wrappers)[i]) valore = vb::textOf((*c.wrappers)[i]->Valore());
                        break;
                    }
        }
    }
    // Created before the window is disabled, so a failure here leaves the window usable.
    voip = Variant(CreateObject("ORVUrVoip.clsUrVoip"));
    form.setEnabled(false);
    Variant f{Ref<forms::Form>(&form)}, v{valore};
    std::vector<Variant> a{Variant::byRef(f), Variant::byRef(c.libraries), Variant::byRef(v)};
    try {
        call(voip, "AvviaRichiamata", a);
    } catch (...) {
        form.setEnabled(true);  // a call that did not start leaves nothing to give the window back
        throw;
    }
}

}  // namespace orv::printjob
