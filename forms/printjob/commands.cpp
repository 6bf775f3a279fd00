// The toolbar commands of a print/processing form: each run tool launches
// with its run mode and the form's parameter bag, "mnuChiudi" closes the
// window, and the execution-mode combo sets the run options' execution mode
// and background flag from its entry. An error of a command is shown in a
// message box with the procedure's name; the form stays as it was.
#include <string_view>

#include "forms/maintenance/late_binding.h"
#include "forms/printjob/printjob_form.h"
#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/toolbar.h"

namespace orv::printjob {

namespace {
struct RunTool {
    std::string_view tool;
    int32_t modo;
};
constexpr RunTool kRunTools[] = {{"mnuAnteprimaStampa", mes::Anteprima}, {"mnuStampa", mes::Stampa},
                                 {"mnuQueryEsporta", mes::EsportaQuery}, {"mnuEseguiStampa", mes::EseguiStampa},
                                 {"mnuSalvaStampa", mes::SalvaStampa},   {"mnuInviaReport", mes::InviaReport},
                                 {"mnuElabora", mes::Elabora},           {"mnuInviaFax", mes::InviaFax}};
struct ExecutionEntry {
    std::string_view text;
    int32_t esecuzione;
    bool bkg;
};
constexpr ExecutionEntry kExecution[] = {{"Immediata", 1, false},        {"Differita", 2, true},
                                         {"Pianificata", 4, true},       {"Differita/Mirror", 10, true},
                                         {"Pianificata/Mirror", 12, true}};
}  // namespace

void PrintJobForm::toolClick(const Variant& tool) {
    const std::string name = vb::CStr(getProperty(tool, "Name"));
    try {
        for (const RunTool& t : kRunTools) {
            if (name != t.tool) continue;
            LanciaStampa(t.modo, i_objObjectParam);
            return;
        }
        if (name == "mnuChiudi") Lancia_Form_Unload();
        else comandoTemplate(name);
    } catch (const ComError& e) {
        forms::MsgBox(e.description() + " (" + std::string(d_.component) + ".ActGestione_ToolClick)",
                      forms::mb::OKOnly | forms::mb::Critical, caption());
    }
}

void PrintJobForm::comboChange(const Variant& tool) {
    const std::string name = vb::CStr(getProperty(tool, "Name"));
    if (name != "mnuModoEsecuzione") {
        comboTemplate(name);
        return;
    }
    try {
        const auto& combo = control<forms::Toolbar>("ActGestione").tool("tlbStandard", name);
        if (combo.listIndex < 0 || combo.listIndex >= static_cast<int32_t>(combo.list.size())) return;
        const std::string& text = combo.list[static_cast<size_t>(combo.listIndex)].text;
        for (const ExecutionEntry& e : kExecution) {
            if (text != e.text) continue;
            setOpt("Esecuzione", Variant(e.esecuzione));
            setBKG(e.bkg);
        }
        AbilitaToolbar();
    } catch (const ComError& e) {
        forms::MsgBox(e.description() + " (" + std::string(d_.component) + ".ActGestione_ComboChange)",
                      forms::mb::OKOnly | forms::mb::Critical, caption());
    }
}

}  // namespace orv::printjob
