// frmUrGenGiroIva, the VAT giro posting window, and its entry class
// clsUrGenGiroIva: an instance of the print/processing template whose job is
// ORVBGGenGiroIva, always for the selected companies. It adds its controls
// (processing type, VAT periodicity, a range of months and one of quarters,
// five options, the registration date, the company range), the rules between
// them, the copies between the controls and the controls bag, the company list
// of the "Multi azienda" page (the template's) and the defaults that the VAT settlement hands
// over when it opens the window (caller kind "P").
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "forms/printjob/printjob_entry.h"
#include "forms/vatgiro/giro_rules.h"
#include "platform/forms/field_wrapper.h"
#include "suite/interfaces/indicator_lists.h"

namespace orv::vatgiro {

extern const printjob::PrintJobDescriptor kFrmUrGenGiroIva;
extern const printjob::EntryDescriptor kClsUrGenGiroIva;

// Message numbers of the company decode.
namespace msg {
inline constexpr int32_t AziendaNonDecodificata = static_cast<int32_t>(0x80042370);
inline constexpr int32_t AziendaNonContabile = static_cast<int32_t>(0x8004242A);
inline constexpr int32_t NonTrovato = static_cast<int32_t>(0x80041390);
}  // namespace msg
// The column the company fields look up, decode and search on.
inline constexpr const char* kColonnaAzienda = "cod_azienda";

// The caption without "multi-azi.", in any case, wherever it stands.
std::string senzaMultiAzi(std::string caption);

class frmUrGenGiroIva final : public printjob::PrintJobForm {
public:
    frmUrGenGiroIva();
    const ClassInfo& info() const override;

    // Today, for the default periods; tests give a fixed day.
    Clock clock = today;
    // The search that a search text ("B*") decoding to no company starts (field, column); without
    // one, the field's lookup. Any other code that decodes to no company is named as not decoded.
    std::function<void(const std::string& campo, const std::string& colonna)> ricerca;

    // ---- Hooks of the template ---------------------------------------------------------------
    void CreaControlli() override;
    // The wrappers of the controls, made and registered, then given their settings.
    void CreaClassiVisuali();
    void ImpostaClassiVisuali();
    void ControlliToParametri() override;
    void ParametriToControlli() override;
    void RegoleCaricamento() override;
    void AbilitaToolbar() override;
    void ImpostaTab(bool ricarica) override;
    bool chiamanteSenzaPagineMulti() const override { return TipoChiamante == "P"; }
    bool riabilitaZoomChiamante() const override { return false; }
    std::string startCaption() const override { return senzaMultiAzi(DesProgramma()); }

    // ---- Rules between the fields --------------------------------------------------------------
    void cvcboind_tipo_elab_DopoModificato();
    void cvcboind_period_iva_DopoModificato();
    void CaricaListePeriodi();
    void ImpostaTipoRegistrazione();
    void cvchkflg_reg_fineliq_DopoModificato();
    void cvchkflg_reg_mese_DopoModificato();
    void CalcolaDataRegistrazione();
    void TornaDefaultdaParametri();
    // The company grid's column event: "flg_flag" (as written) runs the processing-type rule again.
    void colonnaGrigliaModificata(const std::string& colonna);

    // ---- Company range ---------------------------------------------------------------------------
    void Decodifica(const std::string& campo, Variant& valido);
    void EventoLookUpInizializza(Variant& lookUp);
    void EventoLookUpImpostaFiltro(const std::string& campo, Variant& lookUp);
    void EventoLookUpFine(const std::string& campo, Variant& lookUp, int16_t risultato);

    // The registered wrappers and their keys: cells 0 to 17, cell 18 empty.
    std::vector<Ref<forms::FieldWrapper>> i_arrClassiVisuali;
    std::vector<std::string> i_arrCampiClassiVisuali;
    Ref<forms::FieldWrapper> cv(std::string_view control) const;
    printjob::WrapperSlots classiVisuali() override { return i_arrClassiVisuali; }

    // What the tab set-up found: which pages show ("1"/"0" each), the grid the row commands act on.
    std::string VisibilitaTab;
    Variant GrigliaAttiva = Variant::nothing();

protected:
    void Form_Initialize() override;
    void Form_Unload(int16_t& Cancel) override;

private:
    bool multiSessione() const;  // the session kind of a run for several companies
    indicators::ListeNumerate& indicatori();
    Variant lista(int32_t numero, bool soloConCodice, bool senza14);
    std::string valore(std::string_view control) const;
    void imposta(std::string_view control, const Variant& v);
    bool spuntato(std::string_view control) const;
    void spunta(std::string_view control, bool v);
    void abilita(std::string_view control, bool v);
    bool abilitato(std::string_view control) const;
    Variant& bag();
    void connect(const Ref<forms::FieldWrapper>& w, const std::string& control);

    std::vector<Ref<forms::FieldWrapper>> tutti_;  // the 22 wrappers, in the order they were made
    Ref<indicators::ListeNumerate> indicatori_;    // the indicator service, taken on first use
};

class clsUrGenGiroIva final : public printjob::PrintJobEntry {
public:
    static const ClassInfo& classInfo();
    clsUrGenGiroIva() : PrintJobEntry(kClsUrGenGiroIva) {}

protected:
    const ClassInfo& info() const override { return classInfo(); }
};

}  // namespace orv::vatgiro
