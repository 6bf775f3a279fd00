// The toolbar commands of a print/processing form. A click first validates
// the control that has the focus; then each run tool launches with its run
// mode and the form's parameter bag, "mnuChiudi" closes the window (a window
// called by a group processing goes back to its group instead, as
// "mnuRitornaChiudi" does), the macro tools reach the macro editor, the
// debug attach and the macro list, the row, export and layout tools act on the
// current grid, the help and about tools go to the session's help and client
// services. An error of a click is shown in a message box with the exclamation
// icon under the form's caption (a window's box is titled as its window, never
// with the error's source, a ProgID); the form stays as it was. The
// execution-mode combo sets the run options' execution mode and background
// flag from its entry; it traps nothing.
#include <string_view>

#include "forms/common/late_binding.h"
#include "forms/printjob/printjob_form.h"
#include "forms/printjob/toolbar_state.h"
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
// The row tools, by the grid member each calls (only when there is a current grid).
constexpr std::pair<std::string_view, const char*> kRowTools[] = {{"mnuInserisciRiga", "AggiungiRiga"},
                                                                  {"mnuInserisciRigaMezzo", "InserisciRiga"},
                                                                  {"mnuEliminaRiga", "EliminaRiga"},
                                                                  {"mnuTrovaGriglia", "ApriBoxTrova"}};
// The tools that only lead outside the suite: here they only say so.
constexpr std::string_view kNothing[] = {"mnuProdotti", "mnuSupportoTecnico", "mnuAggiornamento",
                                         "mnuHomePage", "mnuHomeOrv",         "mnuGuidaRapida"};
constexpr ExecutionEntry kExecution[] = {{"Immediata", 1, false},        {"Differita", 2, true},
                                         {"Pianificata", 4, true},       {"Differita/Mirror", 10, true},
                                         {"Pianificata/Mirror", 12, true}};
}  // namespace

void PrintJobForm::toolClick(const Variant& tool) {
    try {
        if (!validateControls()) throw vbError(vberr::InvalidPropertyValue);
        const std::string name = vb::CStr(getProperty(tool, "Name"));
        for (const RunTool& t : kRunTools) {
            if (name != t.tool) continue;
            LanciaStampa(t.modo, i_objObjectParam);
            return;
        }
        if (name == "mnuRitornaChiudi" || (name == "mnuChiudi" && ChiamataDaElabGruppi()))
            latebound::callWith(UserCallBack(), "RitornaElabGruppi", {});
        else if (name == "mnuChiudi")
            Lancia_Form_Unload();
        else if (name == "mnuVBA_IDE" || name == "mnu_VBA_DEBUG" || name == "mnu_VBA_MACRO")
            ComandoMacro(name);
        else if (!comandoGriglia(name, vb::CStr(getProperty(tool, "Caption"))))
            comandoTemplate(name);
    } catch (const ComError& e) {
        forms::MsgBox(e.description(), forms::mb::OKOnly | forms::mb::Exclamation, caption());
    }
}

// The current grid's row, export and layout tools, help and about; false for any other name.
// The grid menu is disabled while there is no current grid; a grid command
// that reaches a window without one anyway (by code), and a tool that leads
// outside the suite, tell the person in the notice line that they do
// nothing here.
bool PrintJobForm::comandoGriglia(const std::string& name, const std::string& caption) {
    using latebound::byRef;
    using latebound::callWith;
    auto senzaGriglia = [&] {
        if (GrigliaCorrente.holdsObject()) return false;
        forms::Notice(caption + ": nessuna griglia in questa finestra.", this->caption());
        return true;
    };
    for (const auto& [tool, member] : kRowTools) {
        if (name != tool) continue;
        if (!senzaGriglia()) callWith(GrigliaCorrente, member, {});
        return true;
    }
    for (const latebound::LayoutTool& t : latebound::kLayoutTools) {
        if (name != t.tool) continue;
        if (senzaGriglia()) return true;
        const Variant livello(t.livello), omesso = Variant::missing();
        if (std::string_view(t.member) == "PersonalizzaLayOut")
            callWith(GrigliaCorrente, t.member, {omesso, omesso, omesso, omesso, omesso, omesso, livello});
        else if (std::string_view(t.member) == "SetLayout")
            callWith(GrigliaCorrente, t.member, {Variant::nothing(), livello});
        else
            callWith(GrigliaCorrente, t.member, {omesso, livello});
        return true;
    }
    if (latebound::isExportTool(name)) {
        if (!senzaGriglia()) latebound::exportGrid(service("ORVClientApp_clsClientApp"), name, GrigliaCorrente);
        return true;
    }
    if (name == "miHAbout") {
        callWith(service("ORVClient_clsClient"), "VisualizzaAbout", {latebound::asVariant(this)});
        return true;
    }
    if (name == "mnuSommario") {
        callWith(service("ORVClientApp_clsHelpMTS"), "VisualizzaSommario", {Variant(hWnd())});
        return true;
    }
    if (name == "mnuGuidaInLinea") {
        Variant help = service("ORVClientApp_clsHelpMTS");
        Variant argomento = callWith(help, "RiferimentoHelp", {Variant(CodSubvoce())});
        callWith(help, "VisualizzaHelp", {Variant(hWnd()), argomento, Variant("")});
        return true;
    }
    for (std::string_view t : kNothing)
        if (name == t) {
            forms::NotAvailable(caption, this->caption());
            return true;
        }
    return false;
}

void PrintJobForm::comboChange(const Variant& tool) {
    const std::string name = vb::CStr(getProperty(tool, "Name"));
    if (name != "mnuModoEsecuzione") {
        comboTemplate(name);
        return;
    }
    const auto& combo = control<forms::Toolbar>("ActGestione").tool("tlbStandard", name);
    if (combo.list.empty() || combo.listIndex < 0 || combo.listIndex >= static_cast<int32_t>(combo.list.size())) return;
    const std::string& text = combo.list[static_cast<size_t>(combo.listIndex)].text;
    if (text.empty()) return;
    for (const ExecutionEntry& e : kExecution) {
        if (text != e.text) continue;
        setOpt("Esecuzione", Variant(e.esecuzione));
        setBKG(e.bkg);
    }
    AbilitaToolbar();
}

}  // namespace orv::printjob
