/*
 * Works out toolbar state from a constant table: a row names a tool and holds two conditions, one
 * for enabled and one for visible, and AbilitaToolbar applies them to the caller's inputs. The
 * conditions read nothing but those inputs, so no row depends on another row's result.
 */
#include "forms/printjob/toolbar_state.h"

#include <array>

namespace orv::printjob {
namespace {

using In = const ToolbarInputs&;

// A print entry has a report or drives a group processing; a member window shows none of its tools.
bool print(In i) { return (i.reportEntry || i.groupDriver) && !i.groupMember; }
bool notMember(In i) { return !i.groupMember; }

// The array size must match the rows: a missing row would leave a trailing entry with null
// function pointers, which AbilitaToolbar would call.
constexpr std::array<ToolRule, 13> kRules{{
    {"mnuQueryEsporta", print, print, false},
    {"mnuInviaReport", [](In i) { return print(i) && !(i.background && i.sendTextEmpty); }, print, false},
    {"mnuInviaFax", [](In i) { return print(i) && i.faxAllowed; }, [](In i) { return print(i) && i.faxAllowed; }, false},
    {"mnuSalvaStampa", print, print, false},
    {"mnuEseguiStampa", [](In i) { return print(i) && !i.background && i.printerAvailable; }, print, false},
    {"mnuStampa", [](In i) { return print(i) && (i.background || i.printerAvailable); }, print, false},
    {"mnuAnteprimaStampa",
     [](In i) {
         // Visible is wider than enabled here: with reportEntry and groupDriver both true and
         // groupMember false, the tool shows but stays disabled.
         return i.reportEntry && !i.groupDriver && !i.groupMember && !i.background && !i.multiCompany &&
                !i.multipleOutput;
     },
     print, true},
    {"mnuRitornaChiudi", [](In i) { return i.groupMember; }, [](In i) { return i.groupMember; }, false},
    {"mnuImpostaStampante", print, print, false},
    {"mnuElabora", [](In i) { return i.processingRight && !i.groupDriver && i.baseProcessing; },
     [](In i) { return !i.groupDriver && i.baseProcessing; }, false},
    {"mnuModoEsecuzione", notMember, notMember, false},
    {"mnuOutputMultipli", [](In i) { return i.outputChoice && !i.groupMember; },
     [](In i) { return i.outputChoice && !i.groupMember; }, false},
    {"mnuArchivia", [](In i) { return i.archiving; }, [](In i) { return i.archiving; }, false},
}};

}  // namespace

std::span<const ToolRule> toolRules() { return kRules; }

void AbilitaToolbar(forms::Toolbar& toolbar, const ToolbarInputs& in) {
    for (const ToolRule& r : kRules) {
        // Skips the row before either write; in this table that concerns mnuAnteprimaStampa alone.
        if (r.keptInUnattendedRun && in.unattended) continue;
        toolbar.tool(kBandStandard, r.tool).enabled = r.enabled(in);
        toolbar.tool(kBandStandard, r.tool).visible = r.visible(in);
    }
}

}  // namespace orv::printjob
