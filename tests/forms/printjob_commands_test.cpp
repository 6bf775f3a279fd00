// The toolbar handlers of the print/processing template through the test
// component ORVTestPrintJob.clsUrProva, created by ProgID over a real
// database: the execution-mode combo by its entry, the error box of a click
// (a refused focused control, a command that fails, an error of another
// component with its source), the close and return tools of a window called
// by a group processing, and the toolbar's customisation.
#include <gmock/gmock.h>

#include "forms/printjob/printjob_form.h"
#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/toolbar.h"
#include "tests/forms/printjob_fixture.h"

namespace orv::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;


// The group-processing element that calls a window: it records what the window asks of it and,
// when told to, refuses the return with an error of its own.
class Gruppo final : public DispatchObject<Gruppo, IDispatch> {
public:
    static const ClassInfo& classInfo() {
        static const ClassInfo info =
            Members<Gruppo>("clsRigaElabGruppi", "", Guid{}, Guid{})
                .method("RegistraForm", {optParam("form")}, VarType::Empty, record("RegistraForm"))
                .method("RitornaElabGruppi", {}, VarType::Empty,
                        [](Gruppo& o, CallArgs&) {
                            if (o.rifiuta) throw ComError(vberr::InvalidCall, "gruppo non disponibile", "ORVElabGruppi.clsGruppo");
                            o.chiamate.push_back("RitornaElabGruppi");
                            return Variant();
                        })
                .method("PuoChiudere", {optByRefParam("puo")}, VarType::Empty, record("PuoChiudere"))
                .method("ChiusuraUser", {optParam("a"), optParam("b"), optByRefParam("c")}, VarType::Empty, record("ChiusuraUser"))
                .method("Chiudi", {}, VarType::Empty, record("Chiudi"))
                .build();
        return info;
    }
    std::vector<std::string> chiamate;
    bool rifiuta = false;

private:
    static std::function<Variant(Gruppo&, CallArgs&)> record(const char* name) {
        return [name](Gruppo& o, CallArgs&) {
            o.chiamate.emplace_back(name);
            return Variant();
        };
    }
};

class PrintJobCommands : public PrintJobFixture {
protected:
    void start() {
        PrintJobFixture::start(kTestPrintJob, "", "0", "");
        ASSERT_TRUE(isForm());
    }
    // A window called by a group processing, its caller the element `gruppo_`.
    void startForGroup() {
        gruppo_ = make<Gruppo>();
        caller_ = Variant(gruppo_);
        letProperty(opzioni_, "RuoloElabGruppi", Variant(int32_t{2}));
        start();
    }
    printjob::PrintJobForm& pj() { return static_cast<printjob::PrintJobForm&>(*form()); }
    forms::Toolbar& bar() { return form()->control<forms::Toolbar>("ActGestione"); }
    forms::Tool& tool(const char* name) { return bar().tool("tlbStandard", name); }
    // Clicks a tool that ends in the error box; the box as it was asked.
    forms::Question clickIntoBox(const char* band, const char* name) {
        forms::answers().clear();
        forms::answers().script(Variant(forms::mb::OK));
        bar().click(band, name);
        EXPECT_EQ(forms::answers().asked().size(), 1u) << name;
        return forms::answers().asked().empty() ? forms::Question{} : forms::answers().asked().front();
    }

    Ref<Gruppo> gruppo_;
};

// The execution-mode combo: each entry of the table sets the run mode and the background flag
// and refreshes the toolbar; an unknown entry only refreshes; an empty list or entry does nothing.
TEST_P(PrintJobCommands, TheExecutionModeComboSetsTheModeOfItsEntryAndRefreshesTheToolbar) {
    start();
    struct Case {
        std::vector<std::string> list;
        int32_t scelta;
        bool bkgPrima;
        int32_t esecuzione;  // after the change; 0 = left as it was
        bool bkg, refreshed;
    };
    const Case cases[] = {
        {{"Immediata", "Differita/Mirror"}, 1, false, 10, true, true},
        {{"Immediata", "Differita"}, 0, true, 1, false, true},
        {{"Pianificata/Mirror"}, 0, false, 12, true, true},
        {{"Immediata", "Altro"}, 1, false, 0, false, true},
        {{"Immediata", ""}, 1, true, 0, true, false},
        {{}, -1, false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.empty() ? std::string("(empty list)") : c.list[static_cast<size_t>(c.scelta)]);
        pj().setOpt("Esecuzione", Variant(int32_t{0}));
        pj().setBKG(c.bkgPrima);
        forms::Tool& modo = tool("mnuModoEsecuzione");
        modo.list.clear();
        for (const std::string& t : c.list) modo.list.push_back({t, 0});
        modo.listIndex = -1;
        // A state the toolbar refresh always corrects on a window that is not a group member.
        tool("mnuRitornaChiudi").visible = true;
        bar().choose("tlbStandard", "mnuModoEsecuzione", c.scelta);
        EXPECT_EQ(vb::CLng(pj().opt("Esecuzione")), c.esecuzione);
        EXPECT_EQ(pj().BKG(), c.bkg);
        EXPECT_EQ(tool("mnuRitornaChiudi").visible, !c.refreshed);
    }
}

// Every error of a click ends in one box: the error's description, the exclamation icon and the
// window's caption as title, never the error's source; nothing else runs.
TEST_P(PrintJobCommands, AClickThatFailsShowsTheErrorUnderTheCaptionAndLeavesTheFormAsItWas) {
    start();
    // A box of the form's own that holds the focus and refuses its value while told to.
    auto& nota = form()->add<forms::TextBox>("txtProva");
    form()->setFocus(nota);
    bool rifiuta = true;
    form()->on(nota, forms::ctlev::Validate, [&rifiuta](std::span<Variant> a) {
        if (rifiuta) a[0].assign(true);
    });
    // A refused focused control stops even the close.
    forms::Question q = clickIntoBox("tlbStandard", "mnuChiudi");
    EXPECT_EQ(q.buttons, forms::mb::OKOnly | forms::mb::Exclamation);
    EXPECT_EQ(q.title, form()->caption());
    EXPECT_FALSE(q.title.empty());
    EXPECT_THAT(q.text, HasSubstr("Valore della proprietà non valido"));
    EXPECT_TRUE(form()->loaded());
    // Accepted, the close goes through now.
    rifiuta = false;
    forms::answers().clear();
    bar().click("tlbStandard", "mnuChiudi");
    EXPECT_FALSE(form()->loaded());
}

// A window called by a group processing goes back to its group on both tools instead of closing;
// the group's refusal shows under the window's caption, not the group's source.
TEST_P(PrintJobCommands, AGroupMemberWindowGoesBackToItsGroupInsteadOfClosing) {
    startForGroup();
    ASSERT_THAT(gruppo_->chiamate, Contains("RegistraForm"));
    gruppo_->chiamate.clear();
    bar().click("tlbStandard", "mnuChiudi");
    bar().click("tlbStandard", "mnuRitornaChiudi");
    EXPECT_THAT(gruppo_->chiamate, ElementsAre("RitornaElabGruppi", "RitornaElabGruppi"));
    EXPECT_TRUE(form()->loaded());
    EXPECT_TRUE(forms::answers().asked().empty());
    gruppo_->rifiuta = true;
    const forms::Question q = clickIntoBox("tlbStandard", "mnuChiudi");
    EXPECT_EQ(q.title, form()->caption());
    EXPECT_EQ(q.text, "gruppo non disponibile");
    EXPECT_TRUE(form()->loaded());
}

// The toolbar's customisation: the control enters its customisation mode, then the client
// service opens the suite's customisation window.
TEST_P(PrintJobCommands, CustomisingTheToolbarSetsItsModeAndOpensTheClientServicesWindow) {
    start();
    bar().customize();
    EXPECT_EQ(bar().customizeMode(), 1);
    EXPECT_THAT(vb::CStr(getProperty(pj().service("ORVClient_clsClient"), "Chiamate")), HasSubstr("VisualizzaCustomize("));
}

// The load sets the product icon on the window twice and hands the toolbar wrapper
// the run options; the form's own state word stays 0 whatever its state
// manager holds; the unload closes every group row of a window that drives a
// group processing.
TEST_P(PrintJobCommands, TheLoadSetsTheIconAndTheUnloadClosesTheGroupRows) {
    start();
    printjob::PrintJobForm& f = pj();
    // Twice: among the load's steps and again at its end.
    const std::string chiamate = vb::CStr(getProperty(f.service("ORVClient_clsClient"), "Chiamate"));
    const std::string icona = "ImpostaIconaProdotto(" + std::to_string(f.hWnd()) + ")";
    size_t volte = 0;
    for (size_t at = chiamate.find(icona); at != std::string::npos; at = chiamate.find(icona, at + 1)) ++volte;
    EXPECT_EQ(volte, 2u) << chiamate;
    EXPECT_EQ(f.cvActGest().ElabOpzioni.asUnknown().get(), opzioni_.asUnknown().get());
    f.i_Stato->setStato(forms::stato::EsistenteModificato);
    EXPECT_EQ(vb::CInt(getProperty(formVar_, "Stato")), 0);
    auto prima = make<Gruppo>(), seconda = make<Gruppo>();
    f.i_arrRigheElabGruppi = {Variant(prima), Variant(seconda)};
    form()->Unload();
    for (const auto& riga : {prima, seconda}) EXPECT_THAT(riga->chiamate, ::testing::ElementsAre("Chiudi"));
}

INSTANTIATE_TEST_SUITE_P(Engines, PrintJobCommands, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
