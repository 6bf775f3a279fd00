// The VAT-code maintenance: the form frmURIva (a maintenance form over CA_IVA
// through ORVBGIva.clsCrIva, its fields the catalogue of vat_fields.h) and its
// entry class clsURIva, which the suite's shell creates as "ORVURIva.clsURIva".
// The form's field layer: the registration arrays and settings of its wrappers,
// the dependencies between fields, the record on show carried into the fields,
// and the field rules (validation through ORVVAIva.clsVcIva, decoding through
// ORVDecodifiche.clsDecodifiche, lookups, the rate, type, declaration and
// agricultural rules). Each handler is a member named after its wrapper and
// event, so that the macro binding can wrap the form's events around them.
#pragma once

#include <optional>
#include <string_view>

#include "forms/maintenance/maintenance_entry.h"
#include "forms/vatcodes/vat_fields.h"

namespace orv::vatcodes {

extern const maintenance::MaintenanceDescriptor kFrmURIva;
extern const maintenance::EntryDescriptor kClsURIva;

// Message numbers of the field rules.
namespace msgiva {
inline constexpr int32_t StessoCodice = static_cast<int32_t>(0x80042039);
inline constexpr int32_t VentStessoCodice = static_cast<int32_t>(0x80042088);
inline constexpr int32_t DetrIndetraibile = static_cast<int32_t>(0x800420BB);
inline constexpr int32_t VentIndetraibile = static_cast<int32_t>(0x80042087);
inline constexpr int32_t RevchaAliquota = static_cast<int32_t>(0x80042101);
inline constexpr int32_t Obsoleto = static_cast<int32_t>(0x80041391);
inline constexpr int32_t IvaInesistente = static_cast<int32_t>(0x8004138E);
inline constexpr int32_t TipoMerce = static_cast<int32_t>(0x80041390);
inline constexpr int32_t Plafond = static_cast<int32_t>(0x80041412);
inline constexpr int32_t SvuotaCampo = static_cast<int32_t>(0x80041DC0);
}  // namespace msgiva

inline constexpr std::string_view kTestoPlafond =
    "ATTENZIONE: la modifica dell'indicatore potrebbe disallineare l'importo del plafond utilizzato per le dichiarazioni di "
    "intento. \r\n Si consiglia di eseguire il programma di ricostruzione plafond in utilità azienda.";

// A field's value as a number in the rules' three-valued comparisons: Empty
// counts as 0; Null, an empty text or a text that is no number compares as nothing.
std::optional<double> numero(const Variant& v);

class frmURIva final : public maintenance::MaintenanceForm {
public:
    frmURIva();

    // The registration arrays (0..41, the last element empty) and their count.
    Variant i_aobjClassiVisuali, i_avntCampiClassiVisuali;
    int16_t i_intNumClassiVisuali = 0;
    int32_t i_lngNumIndicatoriLiberi = 0;
    bool i_blnCaricamentoRecord = false, i_blnFuocoSuIndetraibile = false;
    Variant i_objDecodifiche = Variant::nothing(), i_rsDecodifica = Variant::nothing();
    Variant i_clsDatiValuta = Variant::nothing();
    Variant datiValuta() override { return i_clsDatiValuta; }

    // The handlers the record display calls itself.
    void cvcboind_tipo_iva_DopoModificato();
    void cvcboind_dich_per_DopoModificato();
    void cvtxtcod_iva_revcha_Decodifica(Variant& valido);

    // One field's validation, decoding, dependency update and lookup events (by control name).
    void Validazionecampo(std::string_view control, Variant& valido);
    void Decodifica(std::string_view control, Variant& valido);
    void AggiornamentoDaDipendenza(std::string_view control, const std::string& origine);
    void EventoLookUpInizializza(std::string_view control, Variant& lookup);
    void EventoLookUpImpostaFiltro(std::string_view control, Variant& lookup);
    void EventoLookUpFine(std::string_view control, Variant& lookup, const Variant& risultato);
    // The after-change and focus rules.
    void cvtxtprc_iva_DopoModificato();
    void cvtxtprc_iva_LostFocus();
    void cvtxtprc_indetraibile_DopoModificato();
    void cvchkflg_stp_dich_int_DopoModificato();
    void cvchkflg_agricola_DopoModificato();
    void cvtxtprc_forf_agr_con_DopoModificato();
    void cvcboind_agricola_ven_DopoModificato();

    // The framework's rows and the registration arrays, read by name.
    const ClassInfo& info() const override;

protected:
    void CreaClassiVisuali() override;
    void ImpostaCampi() override;
    void ImpostaDipendenze() override;
    void DopoModuli() override;
    void CampiDaRecord() override;
    void Form_Unload(int16_t& Cancel) override;

private:
    void ImpostaClassiVisuali();
    void connectHandlers();
    Ref<forms::FieldWrapper> cv(std::string_view control) const { return wrapper(control); }
    Variant valore(std::string_view control) const;
    void enable(std::string_view control, bool on);
    void mostra(int32_t numero, const std::string& t1 = {}, const std::string& t2 = {}, const std::string& t3 = {});
    std::string caption(std::string_view label);
    bool vuoto(const Variant& v);
    Variant lista(std::string_view colonna);
    void ricaricaLista(std::string_view combo, bool breve);
    void regimeAgricolo(bool daPercentuale);
    void decodificaIva(std::string_view control, Variant& valido);
    void descrizioneDa(std::string_view codice, std::string_view descrizione);
    void lookupError(const ComError& e);
    Variant& decodifiche();
    Variant i_objIndMTS = Variant::nothing();
};

class clsURIva final : public maintenance::MaintenanceEntry {
public:
    static const ClassInfo& classInfo();
    clsURIva() : MaintenanceEntry(kClsURIva) {}

protected:
    const ClassInfo& info() const override { return classInfo(); }
};

// A field wrapper handed to a late-bound call as the object it is.
inline Variant asObject(const Ref<forms::FieldWrapper>& w) { return Variant(Ref<IUnknown>(query<IUnknown>(w.get()))); }

}  // namespace orv::vatcodes
