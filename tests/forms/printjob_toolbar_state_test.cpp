// The toolbar state of a print/processing window: the thirteen run tools'
// enabled and visible states for the kinds of entry and run the template
// knows, one row of expectations per case; a tool missing from the band.
#include <gtest/gtest.h>

#include <map>

#include "forms/printjob/toolbar_state.h"
#include "platform/forms/form.h"
#include "tests/support/expect_error.h"

namespace orv::printjob {
namespace {

// The full band "tlbStandard" of the layout.
forms::Toolbar& standardBand(forms::Form& f, bool withArchive = true) {
    // The form holds the toolbar and callers get a reference to it, so both tests keep the form in
    // a local variable for as long as they use the band.
    auto& tb = f.add<forms::Toolbar>("ActGestione");
    // The tools come from the rule table itself, so a rule added there gets its tool here without
    // a change to this helper.
    for (const ToolRule& r : toolRules()) {
        const std::string name = r.tool;
        // Leaving out this one tool gives the incomplete band that the missing-tool test needs.
        if (!withArchive && name == "mnuArchivia") continue;
        const bool combo = name == "mnuModoEsecuzione" || name == "mnuOutputMultipli" || name == "mnuArchivia";
        tb.addTool(kBandStandard, name, combo ? forms::ToolKind::Combo : forms::ToolKind::Button);
    }
    return tb;
}

// "E" enabled and visible, "V" visible but disabled, "-" disabled and hidden, "?" as it was (all on).
using Expected = std::map<std::string, char>;

// One row of the table: the inputs handed to AbilitaToolbar and the state each tool must have
// afterwards.
struct Case {
    const char* what;
    ToolbarInputs in;
    Expected expected;  // tools not named: disabled and hidden
};

// Common start of the report rows. The other inputs keep their defaults, so a row sets only what
// sets it apart.
ToolbarInputs reportEntry() {
    ToolbarInputs i;
    i.reportEntry = true;
    i.printerAvailable = true;
    return i;
}

const std::vector<Case>& cases() {
    // Built once, on the first call. The rows share the variable i and push_back copies it, so a
    // later change to i leaves earlier rows alone, but a flag not reset carries over into the next
    // row.
    static const std::vector<Case> v = [] {
        std::vector<Case> c;
        ToolbarInputs i = reportEntry();
        i.outputChoice = true;
        i.faxAllowed = true;
        i.sendTextEmpty = false;
        c.push_back({"a report in the foreground with a printer", i,
                     {{"mnuQueryEsporta", 'E'}, {"mnuInviaReport", 'E'}, {"mnuInviaFax", 'E'}, {"mnuSalvaStampa", 'E'},
                      {"mnuEseguiStampa", 'E'}, {"mnuStampa", 'E'}, {"mnuAnteprimaStampa", 'E'},
                      {"mnuImpostaStampante", 'E'}, {"mnuModoEsecuzione", 'E'}, {"mnuOutputMultipli", 'E'}}});

        // Compared with the foreground row after it, which differs only in the background flag,
        // mnuInviaReport and mnuAnteprimaStampa go from 'E' to 'V' while mnuStampa goes from 'V'
        // to 'E'.
        i = reportEntry();
        i.background = true;
        i.printerAvailable = false;
        c.push_back({"a background report without printer and without send text", i,
                     {{"mnuQueryEsporta", 'E'}, {"mnuInviaReport", 'V'}, {"mnuSalvaStampa", 'E'},
                      {"mnuEseguiStampa", 'V'}, {"mnuStampa", 'E'}, {"mnuAnteprimaStampa", 'V'},
                      {"mnuImpostaStampante", 'E'}, {"mnuModoEsecuzione", 'E'}}});

        i = reportEntry();
        i.printerAvailable = false;
        c.push_back({"a foreground report without printer: preview still works", i,
                     {{"mnuQueryEsporta", 'E'}, {"mnuInviaReport", 'E'}, {"mnuSalvaStampa", 'E'},
                      {"mnuEseguiStampa", 'V'}, {"mnuStampa", 'V'}, {"mnuAnteprimaStampa", 'E'},
                      {"mnuImpostaStampante", 'E'}, {"mnuModoEsecuzione", 'E'}}});

        // Either flag alone must give the same states: the preview stays visible but disabled,
        // even with a printer available.
        for (bool multi : {true, false}) {
            // Starting afresh on each pass keeps multiCompany from the first pass out of the
            // multiple-output row.
            i = reportEntry();
            (multi ? i.multiCompany : i.multipleOutput) = true;
            c.push_back({multi ? "a multi-company report" : "a report with multiple output", i,
                         {{"mnuQueryEsporta", 'E'}, {"mnuInviaReport", 'E'}, {"mnuSalvaStampa", 'E'},
                          {"mnuEseguiStampa", 'E'}, {"mnuStampa", 'E'}, {"mnuAnteprimaStampa", 'V'},
                          {"mnuImpostaStampante", 'E'}, {"mnuModoEsecuzione", 'E'}}});
        }

        // Clears the report flags as well, so no print tool is expected in this row.
        i = {};
        i.baseProcessing = true;
        i.processingRight = true;
        i.archiving = true;
        c.push_back({"a processing without report, with archive documents", i,
                     {{"mnuElabora", 'E'}, {"mnuModoEsecuzione", 'E'}, {"mnuArchivia", 'E'}}});

        // Goes on from the previous row without a reset, so baseProcessing is still on: mnuElabora
        // drops from 'E' to 'V' and mnuArchivia disappears.
        i.processingRight = false;
        i.archiving = false;
        c.push_back({"a processing whose user lacks the right", i, {{"mnuElabora", 'V'}, {"mnuModoEsecuzione", 'E'}}});

        // Being a group member outweighs the report flags: reportEntry and outputChoice are on,
        // yet the print tools are hidden. This is also the one row that hides mnuModoEsecuzione.
        i = {};
        i.groupMember = true;
        i.reportEntry = true;
        i.outputChoice = true;
        i.baseProcessing = true;
        c.push_back({"a window opened by a group processing", i, {{"mnuRitornaChiudi", 'E'}, {"mnuElabora", 'V'}}});

        // The opposite of a member: the report tools are expected although reportEntry is not set,
        // and mnuElabora is hidden although processing is allowed.
        i = {};
        i.groupDriver = true;
        i.baseProcessing = true;
        i.processingRight = true;
        c.push_back({"the window that drives a group processing", i,
                     {{"mnuQueryEsporta", 'E'}, {"mnuInviaReport", 'E'}, {"mnuSalvaStampa", 'E'},
                      {"mnuEseguiStampa", 'E'}, {"mnuStampa", 'E'}, {"mnuAnteprimaStampa", 'V'},
                      {"mnuImpostaStampante", 'E'}, {"mnuModoEsecuzione", 'E'}}});

        i = {};
        i.unattended = true;
        c.push_back({"an unattended run keeps the preview as it was", i,
                     {{"mnuAnteprimaStampa", '?'}, {"mnuModoEsecuzione", 'E'}}});

        // Against the first row, mnuInviaFax and mnuOutputMultipli must vanish and the rest stay
        // the same.
        i = reportEntry();
        i.faxAllowed = false;
        i.outputChoice = false;
        c.push_back({"fax not allowed, no output choice", i,
                     {{"mnuQueryEsporta", 'E'}, {"mnuInviaReport", 'E'}, {"mnuSalvaStampa", 'E'},
                      {"mnuEseguiStampa", 'E'}, {"mnuStampa", 'E'}, {"mnuAnteprimaStampa", 'E'},
                      {"mnuImpostaStampante", 'E'}, {"mnuModoEsecuzione", 'E'}}});
        return c;
    }();
    return v;
}

TEST(PrintJobToolbarState, EveryToolFollowsTheTableForEachKindOfEntryAndRun) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        // A new form for each row, so no tool state is left over from the row before.
        auto f = make<forms::Form>("frm", "t");
        auto& tb = standardBand(*f);
        // Start from the opposite of what is expected, so that every state is really set.
        for (const ToolRule& r : toolRules()) {
            auto& t = tb.tool(kBandStandard, r.tool);
            auto it = c.expected.find(r.tool);
            const char want = it == c.expected.end() ? '-' : it->second;
            // With 'E' both flags start off; with 'V' or '-' both start on, so 'V' must switch
            // enabled off and leave visible alone.
            t.enabled = t.visible = want != 'E';
            if (want == '?') t.enabled = t.visible = true;
        }
        AbilitaToolbar(tb, c.in);
        // Walks the whole rule table rather than the row's own entries, so a tool that a row does
        // not name is checked as disabled and hidden.
        for (const ToolRule& r : toolRules()) {
            auto it = c.expected.find(r.tool);
            const char want = it == c.expected.end() ? '-' : it->second;
            const auto& t = tb.tool(kBandStandard, r.tool);
            const bool en = want == 'E' || want == '?', vis = want != '-';
            EXPECT_EQ(t.enabled, en) << r.tool;
            EXPECT_EQ(t.visible, vis) << r.tool;
        }
    }
}

TEST(PrintJobToolbarState, AToolMissingFromTheBandStopsThereAndKeepsTheEarlierStates) {
    auto f = make<forms::Form>("frm", "t");
    auto& tb = standardBand(*f, false);
    // Hides the whole band first, so a tool found visible at the end was switched on by the call
    // under test.
    for (const ToolRule& r : toolRules())
        if (std::string(r.tool) != "mnuArchivia") tb.tool(kBandStandard, r.tool).visible = false;
    ToolbarInputs in;
    // For a group member mnuRitornaChiudi is to be shown, which makes it the tool whose change can
    // be seen after the error.
    in.groupMember = true;
    test::expectError([&] { AbilitaToolbar(tb, in); }, 5);
    // The error does not roll back what was set before it: this tool, handled ahead of the missing
    // one, keeps its new state.
    EXPECT_TRUE(tb.tool(kBandStandard, "mnuRitornaChiudi").visible);
}

}  // namespace
}  // namespace orv::printjob
