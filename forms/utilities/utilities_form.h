// ORVURUtilitaAzi.clsUrUtilitaAzi: the company-utilities window frmUrUtilitaAzi,
// an instance of the print/processing template. It offers the utilities of
// utilities_catalogue.h whose modules are active for the company as check
// boxes, hands each one as a "1"/"0" flag to the job ORVBGUtilitaAzi, and runs
// for the current company only.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "forms/printjob/printjob_entry.h"
#include "forms/utilities/utilities_catalogue.h"
#include "platform/forms/field_wrapper.h"

namespace orv::companyutilities {

extern const printjob::PrintJobDescriptor kFrmUrUtilitaAzi;
extern const printjob::EntryDescriptor kClsUrUtilitaAzi;

inline constexpr std::string_view kComponente = "ORVURUtilitaAzi.clsUrUtilitaAzi";

class frmUrUtilitaAzi final : public printjob::PrintJobForm {
public:
    frmUrUtilitaAzi() : PrintJobForm(kFrmUrUtilitaAzi) {}
    // The window's designed size, before anything reads it.
    void Form_Initialize() override;
    const ClassInfo& info() const override;

    // One company, the current one: there is no company range to check.
    bool ControllaAziende(Variant&) override { return true; }
    void ImpostaTab(bool ricarica) override;
    bool riabilitaZoomChiamante() const override { return false; }
    void ControlliToParametri() override;
    void ParametriToControlli() override;
    void CreaControlli() override;
    void RegoleCaricamento() override;

    // The wrapper of a utility's box by its key (nullptr before the set-up or for an unknown key).
    forms::FieldWrapper* cv(std::string_view key) const;
    printjob::WrapperSlots classiVisuali() override { return {i_arrClassiVisuali.begin(), i_arrClassiVisuali.end()}; }

    // Registration arrays: positions 0 to 27 hold the utilities, 28 stays empty.
    std::array<Ref<forms::FieldWrapper>, kUtilities.size() + 1> i_arrClassiVisuali{};
    std::array<std::string, kUtilities.size() + 1> i_astrNomiClassiVisuali{};

    // The pages the tab set-up shows, "1"/"0" each.
    std::string VisibilitaTab;

protected:
    void Form_Unload(int16_t& Cancel) override;

private:
    void CreaClassiVisuali();
    void ImpostaClassiVisuali();
    void DopoModificato(const Dependency& d);
    int16_t i_intNumClassiVisuali = 0;
    // While the boxes take the controls bag's flags the dependent boxes do not follow.
    bool copiaParametri_ = false;
};

class clsUrUtilitaAzi final : public printjob::PrintJobEntry {
public:
    static const ClassInfo& classInfo();
    clsUrUtilitaAzi() : PrintJobEntry(kClsUrUtilitaAzi) {}

protected:
    const ClassInfo& info() const override { return classInfo(); }
};

}  // namespace orv::companyutilities
