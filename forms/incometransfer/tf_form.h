// frmUrTfRedditi, the income-data transfer window, and its entry class
// clsUrTfRedditi: an instance of the print/processing template whose job is
// ORVBGTfRedditi, run for the ticked companies of a subject range. The form
// lays out its controls and their 53 wrappers (tf_controls.h) with their
// settings, runs the rules of tf_rules.h over the wrappers' values, copies the
// 45 registered controls to and from the controls bag, takes over what a
// calling program hands it (the hand-over file of tf_ini.h, or the preset of
// another application of the suite) and asks before a transfer to the 770.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "forms/incometransfer/tf_controls.h"
#include "forms/incometransfer/tf_ini.h"
#include "forms/incometransfer/tf_state.h"
#include "forms/printjob/printjob_entry.h"
#include "platform/forms/field_wrapper.h"

namespace orv::incometransfer {

extern const printjob::PrintJobDescriptor kFrmUrTfRedditi;
extern const printjob::EntryDescriptor kClsUrTfRedditi;

inline constexpr std::string_view kComponente = "ORVURTfRedditi.clsUrTfRedditi";
// The DISPID of the entry class's ReadINI.
inline constexpr DispId kDispIdReadINI = 0x6003000f;
// The confirmation a launch asks while the 770 box is ticked.
inline constexpr int32_t msgConferma770 = static_cast<int32_t>(0x800424F0);
// A subject code of the range that names no subject.
inline constexpr int32_t msgSoggettoNonDecodificato = static_cast<int32_t>(0x80042370);

class frmUrTfRedditi final : public printjob::PrintJobForm {
public:
    frmUrTfRedditi();
    const ClassInfo& info() const override;
    // The window's designed size, before anything reads it.
    void Form_Initialize() override;

    // ---- Hooks of the template ------------------------------------------------------------------
    void CreaControlli() override;
    void ControlliToParametri() override;
    void ParametriToControlli() override;
    void RegoleCaricamento() override;
    bool ConfermaLancio() override;
    // The restore command of this form does nothing.
    void RipristinaSelezione() override {}
    // The registered wrappers by their keys, and the fields the related programs of the
    // area and the activity open on and fill (each its own key and column).
    std::vector<CampoRegistrato> campiRegistrati() override;
    std::vector<CampoColonna> campiCorrelati(const std::string& controllo) override;
    // The registered wrappers, for the template's walks of every control (snapshot, layout defaults, saved settings).
    printjob::WrapperSlots classiVisuali() override { return {i_arrClassiVisuali.begin(), i_arrClassiVisuali.end()}; }

    // ---- The company list of the subject range (the template's, with VAT groups) ----------------
    void CaricaListaAziende();
    // The "Multi azienda" page is hidden outside a multi-company session and for another
    // application's start: the list is then loaded, and every row ticked, first.
    bool TornaAziendeSelezionate(Variant& aziende) override;

    // ---- The hand-over of the external tax product -------------------------------------------------
    // The names of the hand-over file's section and keys: empty until InizializzaCost sets them.
    CostantiIni i_costanti;
    void InizializzaCost();
    // Takes over the hand-over file that `parametri` (the form's parameter bag) names under
    // FILE_INI; nothing when no file is there.
    void LeggiDatiFileIni(Variant& parametri);
    // The rule of the export boxes, run again.
    void AggiornaRedditiSole();

    // The wrapper of a control (error 5 for a control without one).
    Ref<forms::FieldWrapper> cv(std::string_view control) const;
    // The registration arrays: the 45 keyed wrappers from index 0, the last slot empty.
    std::array<Ref<forms::FieldWrapper>, kSlotClassiVisuali> i_arrClassiVisuali{};
    std::array<std::string, kSlotClassiVisuali> i_arrNomiClassiVisuali{};
    int16_t i_intNumClassiVisuali = 0;

protected:
    void Form_Unload(int16_t& Cancel) override;

private:
    void CreaClassiVisuali();
    void ImpostaClassiVisuali();
    void PresetControlli();
    void connect(const fields::Field& w, const Ref<forms::FieldWrapper>& fw);

    // The controls as the rules see them, and back; then the messages the rules left.
    incometransfer::Stato leggi() const;
    void scrivi(incometransfer::Stato& s);
    template <class Rule>
    auto regola(Rule&& rule);

    bool consegna() const;  // a hand-over from the external tax product is in force
    Variant& bag();
    void DecodificaIntervallo(const std::string& campo, Variant& valido);
    // The decode service: one per form, created on first use, shared by the range, area and activity decodes.
    Variant& decodifiche() const;

    std::vector<Ref<forms::FieldWrapper>> tutti_;        // the 53 wrappers in creation order
    std::map<std::string, std::vector<Voce>> voci_;       // each combo wrapper's entries, by key
    std::map<std::string, std::vector<Voce>> servizio_;   // the indicator-list service's lists, by key
    bool presetFatto_ = false;
    mutable Variant i_objDecodifiche = Variant::nothing();
};

class clsUrTfRedditi final : public printjob::PrintJobEntry {
public:
    static const ClassInfo& classInfo();
    clsUrTfRedditi() : PrintJobEntry(kClsUrTfRedditi) {}

protected:
    const ClassInfo& info() const override { return classInfo(); }
};

}  // namespace orv::incometransfer
