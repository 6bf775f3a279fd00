// The set-up of a print/processing form at load, its activations and its
// printer command, through the test component ORVTestPrintJob.clsUrProva over
// a real database and the client services' printer-settings object: the
// status-bar wrapper and its panels, the report's printer on a machine with
// printers, with one kept for the report and without any, the last print
// settings, the currency data and the default copies; the print-at-once
// tool's caption for a network printer and the macro activator's debugger
// start turned off on the first activation; with macros on, the macro editor
// and the debug attach of that start and of the macro tools, by whether the
// macro system allows the editor; the printer command's choice
// kept for the report, a cancelled and a refused choice; the send tool of a
// background run by the system information's send text; and a component whose
// job is not registered, whose start fails and leaves no window and the run
// options untouched.
#include <gmock/gmock.h>

#include <cstdlib>
#include <optional>

#include "forms/common/late_binding.h"
#include "forms/printjob/printjob_entry.h"
#include "forms/printjob/printjob_form.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/tab_control.h"
#include "platform/forms/toolbar.h"
#include "platform/settings/settings.h"
#include "suite/client/printer_settings.h"
#include "suite/utilities/validation_state.h"
#include "tests/forms/printjob_fixture.h"

namespace orv::test {
namespace {

using ::testing::HasSubstr;

constexpr const char* kProva = "ORVTestPrintJob.clsUrProva";
constexpr const char* kChiave = "VNSTANTICIPI_anticipi.rpt";

// A component on the template whose job frame is not registered.
const printjob::PrintJobDescriptor kFrmSenzaLavoro{
    .formName = "frmSenzaLavoro",
    .component = "ORVTestPrintJob.clsSenzaLavoro",
    .classeElabora = "ORVNonRegistrato.clsElabora",
    .classeCorrelazione = "ORVBGLanciaStampe.clsCrLanciaStampe",
    .classeMultiAzi = "ORVBGLanciaStampe.clsMultiAzi",
};
const printjob::EntryDescriptor kClsSenzaLavoro{"clsSenzaLavoro", "ORVTestPrintJob.clsSenzaLavoro",
                                                guid("{3A7E9C21-5B4D-4E8F-9A06-1C2D3E4F5A61}"),
                                                guid("{3A7E9C21-5B4D-4E8F-9A06-1C2D3E4F5A62}"),
                                                [] { return Ref<printjob::PrintJobForm>(make<printjob::PrintJobForm>(kFrmSenzaLavoro)); }};
class clsSenzaLavoro final : public printjob::PrintJobEntry {
public:
    static const ClassInfo& classInfo() {
        static const ClassInfo info = buildInfo(kClsSenzaLavoro);
        return info;
    }
    clsSenzaLavoro() : PrintJobEntry(kClsSenzaLavoro) {}

protected:
    const ClassInfo& info() const override { return classInfo(); }
};

// The macro object of a form with macros on: there is no macro host for these
// forms, so it records the calls the form makes of it; a form-show event can be
// made to fail.
class MacroRegistrato final : public DispatchObject<MacroRegistrato, IDispatch> {
public:
    static const ClassInfo& classInfo() {
        static const ClassInfo info = [] {
            using T = MacroRegistrato;
            Members<T> m("MacroRegistrato", "", guid("{6B1D2E83-4C5F-4A7B-9E0D-2F3A4B5C6D71}"),
                         guid("{6B1D2E83-4C5F-4A7B-9E0D-2F3A4B5C6D72}"));
            auto record = [](T& o, const char* name, CallArgs& a) {
                std::string s = name;
                for (size_t i = 0; i < a.size(); ++i) s += (i ? "|" : " ") + std::string(a[i].deref().isNothing() ? "Nothing" : "<object>");
                o.calls.push_back(s);
            };
            m.method("AgganciaDebug", {byRefParam("a_objVbaSystem"), byRefParam("a_objVbaGest")}, VarType::Empty,
                     [record](T& o, CallArgs& a) { record(o, "AgganciaDebug", a); return Variant(); });
            m.method("VisualizzaListaMacro", {}, VarType::Empty, [record](T& o, CallArgs& a) {
                record(o, "VisualizzaListaMacro", a);
                return Variant();
            });
            m.method("Fire_VBAFormShow", {}, VarType::Empty, [record](T& o, CallArgs& a) {
                record(o, "Fire_VBAFormShow", a);
                if (o.failShow) throw ComError(static_cast<int32_t>(0x800A0005), "macro", "form show");
                return Variant();
            });
            m.get("Macros", {}, VarType::Variant, [](T&, CallArgs&) { return Variant("Macro1"); });
            m.get("MTDlls", {}, VarType::Variant, [](T&, CallArgs&) { return Variant("dll"); });
            return m.build();
        }();
        return info;
    }
    std::vector<std::string> calls;
    bool failShow = false;
};

class PrintJobSetup : public PrintJobFixture {
protected:
    void SetUp() override {
        PrintJobFixture::SetUp();
        if (HasFatalFailure()) return;
        forget();
        machine(std::nullopt);
    }
    void TearDown() override {
        PrintJobFixture::TearDown();
        forget();
        machine(std::nullopt);
    }
    // The printers kept per report are forgotten.
    static void forget() {
        try {
            settings::DeleteSetting(client::printers::kAppKey, client::printers::kSection);
        } catch (const ComError&) {  // nothing kept yet
        }
    }
    // The machine's printers; none given: the stand-in's one default printer.
    static void machine(const std::optional<std::string>& printers) {
        if (printers) ::setenv("ORV_STAMPANTI", printers->c_str(), 1);
        else ::unsetenv("ORV_STAMPANTI");
    }
    // Starts the test component (loaded, not shown); with the last print settings when asked.
    void start(bool usaUltime = false) {
        entry_ = Variant(CreateObject(kProva));
        avvia(usaUltime);
        formVar_ = callWith(entry_, "frmAvvioStampaElab", {});
        ASSERT_TRUE(isForm());
    }
    void avvia(bool usaUltime) {
        Variant ind(int16_t{4}), pianifica = Variant::nothing();
        callWith(entry_, "Avvia",
                 {Variant::byRef(caller_), Variant(codQuery_), Variant(""), Variant(""), Variant::nothing(), Variant::nothing(),
                  Variant::byRef(libraries_), Variant::byRef(opzioni_), Variant(false), Variant::nothing(), Variant::byRef(ind),
                  Variant::byRef(pianifica), Variant(usaUltime), Variant("0")});
    }
    void unload() {
        form()->Unload();
        formVar_ = Variant::nothing();
    }
    printjob::PrintJobForm& pj() { return static_cast<printjob::PrintJobForm&>(*form()); }
    forms::StatusBar& barra() { return form()->control<forms::StatusBar>("staBarraStato"); }
    forms::Tool& tool(const char* name) { return form()->control<forms::Toolbar>("ActGestione").tool("tlbStandard", name); }
    std::string nomeStampante() const { return vb::CStr(getProperty(opzioni_, "NomeStampante")); }
};

// The report's printer at load, by the machine's printers and the one kept for the report.
TEST_P(PrintJobSetup, TheLoadFindsTheReportsPrinter) {
    struct Case {
        const char* name;
        std::optional<std::string> stampanti;
        const char* tenuta;  // kept for the report, nullptr for none
        const char* attesa;
        const char* pannello;  // what panel 4 shows
        bool disponibile;
    };
    const Case cases[] = {
        {"the stand-in's one printer", std::nullopt, nullptr, "Stampante predefinita", "Stampante predefinita", true},
        {"the machine's default", "Ufficio;\\\\srv\\laser", nullptr, "Ufficio", "Ufficio", true},
        {"the printer kept for the report", "Ufficio;\\\\srv\\laser", "\\\\srv\\laser", "\\\\srv\\laser", "laser su srv", true},
        {"a kept printer the machine no longer has", "Ufficio", "Vecchia", "Ufficio", "Ufficio", true},
        {"a machine without printers", "", nullptr, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forget();
        machine(c.stampanti);
        if (c.tenuta) settings::SaveSetting(client::printers::kAppKey, client::printers::kSection, kChiave, c.tenuta);
        letProperty(opzioni_, "NomeStampante", Variant("prima"));
        ASSERT_NO_FATAL_FAILURE(start());
        EXPECT_EQ(nomeStampante(), c.attesa);
        EXPECT_EQ(pj().StampanteUltimeImpostazioni(), c.attesa);
        EXPECT_EQ(barra().panelText(4), c.pannello);
        // The printer panel fits its text, by name and in the form's description.
        std::vector<Variant> pannello4{Variant(int32_t{4})};
        EXPECT_EQ(vb::CInt(getProperty(latebound::asVariant(&barra()), "PanelAutoSize", pannello4)), 2);
        EXPECT_EQ(barra().describe().get("panelAutoSize")->dump(), "[0,0,0,2]");
        EXPECT_EQ(pj().i_blnStampanteDisponibile, c.disponibile);
        // Without a printer the foreground print tools stay off.
        EXPECT_EQ(tool("mnuEseguiStampa").enabled, c.disponibile);
        unload();
    }
}

// The status-bar wrapper, the currency data and the default copies; an entry without report
// names no printer, and the last print settings keep the run options' printer unasked.
TEST_P(PrintJobSetup, TheLoadSetsUpTheStatusBarTheCurrencyDataAndTheCopies) {
    letProperty(info_, "CodAzienda", Variant("A1"));
    letProperty(opzioni_, "NumeroCopie", Variant(int32_t{3}));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(pj().cvstaBarraStato);
    EXPECT_EQ(pj().cvstaBarraStato->CodAzienda, "A1");
    EXPECT_EQ(pj().cvstaBarraStato->NomeReport(), "anticipi.rpt");
    EXPECT_FALSE(pj().cvstaBarraStato->VBAEnabled);
    EXPECT_EQ(pj().cvstaBarraStato->barra(), &barra());
    EXPECT_EQ(barra().panelText(1), "A1");
    EXPECT_EQ(barra().panelText(2), "anticipi.rpt");
    ASSERT_TRUE(pj().i_clsDatiValuta.holdsObject());
    EXPECT_NE(dynamic_cast<utilities::clsDatiValuta*>(query<IDispatch>(pj().i_clsDatiValuta.asUnknown()).get()), nullptr);
    EXPECT_EQ(pj().NumeroCopieDefault, 3);
    {
        const Ref<forms::Form> kept = form();
        unload();
        auto& f = static_cast<printjob::PrintJobForm&>(*kept);
        EXPECT_FALSE(f.cvstaBarraStato);
        EXPECT_TRUE(f.i_clsDatiValuta.isNothing());
    }

    // A processing without report: no printer is looked up, panel 4 shows nothing.
    letProperty(opzioni_, "NomeReport", Variant(""));
    letProperty(opzioni_, "IndTipoElab", Variant("B"));
    letProperty(opzioni_, "NomeStampante", Variant("prima"));
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(nomeStampante(), "prima");
    EXPECT_EQ(pj().StampanteUltimeImpostazioni(), "");
    EXPECT_EQ(barra().panelText(4), "");
    EXPECT_EQ(barra().panelAutoSize(4), 0);
    EXPECT_EQ(barra().describe().get("panelAutoSize"), nullptr);
    unload();

    // The last print settings: the run options' printer, without asking the printer settings
    // (which would find no printer on this machine).
    letProperty(opzioni_, "NomeReport", Variant("anticipi.rpt"));
    letProperty(opzioni_, "IndTipoElab", Variant("R"));
    machine("");
    ASSERT_NO_FATAL_FAILURE(start(true));
    EXPECT_EQ(nomeStampante(), "prima");
    EXPECT_EQ(pj().StampanteUltimeImpostazioni(), "prima");
    EXPECT_TRUE(pj().i_blnStampanteDisponibile);
}

// Every activation names the printer on the print-at-once tool, a network printer by its
// readable text; only the first turns the macro activator's debugger start off.
TEST_P(PrintJobSetup, TheActivationNamesThePrinterAndTurnsTheDebuggerStartOff) {
    ASSERT_NO_FATAL_FAILURE(start());
    const Variant activator = pj().service("ORVVBAIdeManager_clsVBA_Activator");
    ASSERT_TRUE(activator.holdsObject());
    letProperty(activator, "AvviaConDebug", Variant(true));
    pj().setOpt("NomeStampante", Variant("\\\\srv\\laser"));
    form()->Show();
    EXPECT_EQ(tool("mnuEseguiStampa").caption, "Esegui Stampa su laser su srv ");
    EXPECT_FALSE(vb::CBool(getProperty(activator, "AvviaConDebug")));
    letProperty(activator, "AvviaConDebug", Variant(true));
    pj().setOpt("NomeStampante", Variant("LASER"));
    form()->Activate();
    EXPECT_EQ(tool("mnuEseguiStampa").caption, "Esegui Stampa su LASER");
    EXPECT_TRUE(vb::CBool(getProperty(activator, "AvviaConDebug")));
}

// Macros on: the first activation of a start with the debugger opens the macro editor and
// attaches the debugger when the macro system allows the editor, and turns the debugger
// start off in every case; the form-show event goes to the macro object. A failing
// first activation is repeated by the next; a later one does none of it.
TEST_P(PrintJobSetup, TheFirstActivationWithMacrosOpensTheEditorAndShowsTheForm) {
    struct Case {
        const char* name;
        bool macro, editor, debug;
        const char* activatore;  // the activator's calls
        std::vector<std::string> oggetto;  // the macro object's calls
    };
    const std::string show = "Fire_VBAFormShow";
    const Case cases[] = {
        {"editor allowed, debugger start", true, true, true, "AttivaEditorVBA(<object>|<object>|<object>)\n",
         {"AgganciaDebug <object>|<object>", show}},
        {"editor not allowed", true, false, true, "", {show}},
        {"no debugger start", true, true, false, "", {show}},
        {"macros off", false, true, true, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(start());
        Variant activator(CreateObject("ORVVBAIdeManager.clsVBA_Activator"));
        Variant system(CreateObject("ORVSystem.clsVbaSystem")), gest(CreateObject("ORVSystem.clsVbaGest"));
        letProperty(system, "EditorConsentito", Variant(c.editor));
        letProperty(gest, "Name", Variant("ProgettoProva"));
        callWith(libraries_, "Aggiungi", {Variant("ORVVBAIdeManager_clsVBA_Activator"), activator});
        callWith(libraries_, "Aggiungi", {Variant("ORVSystem_clsVbaSystem"), system});
        letProperty(activator, "AvviaConDebug", Variant(c.debug));
        auto macro = make<MacroRegistrato>();
        Variant vba(Ref<IUnknown>(query<IUnknown>(static_cast<IDispatch*>(macro.get())))), parametri = pj().ParametriUs,
            pianifica = Variant::nothing();
        pj().Inizializza(libraries_, opzioni_, parametri, gest, vba, pianifica);
        pj().VBAEnabled = c.macro;
        form()->Show();
        EXPECT_EQ(vb::CStr(getProperty(activator, "Chiamate")), c.activatore);
        EXPECT_EQ(macro->calls, c.oggetto);
        EXPECT_FALSE(vb::CBool(getProperty(activator, "AvviaConDebug")));
        letProperty(activator, "AvviaConDebug", Variant(true));
        form()->Activate();
        EXPECT_EQ(macro->calls, c.oggetto);
        pj().VBAEnabled = false;  // the unload's macro events are not these tests'
        unload();
    }

    // A failing form-show event leaves the first activation to the next one.
    callWith(libraries_, "Aggiungi", {Variant("ORVVBAIdeManager_clsVBA_Activator"), Variant(CreateObject("ORVVBAIdeManager.clsVBA_Activator"))});
    ASSERT_NO_FATAL_FAILURE(start());
    auto macro = make<MacroRegistrato>();
    macro->failShow = true;
    Variant vba(Ref<IUnknown>(query<IUnknown>(static_cast<IDispatch*>(macro.get())))), parametri = pj().ParametriUs, gest = Variant::nothing(),
        pianifica = Variant::nothing();
    pj().Inizializza(libraries_, opzioni_, parametri, gest, vba, pianifica);
    pj().VBAEnabled = true;
    EXPECT_THROW(form()->Show(), ComError);
    macro->failShow = false;
    form()->Activate();
    form()->Activate();
    EXPECT_EQ(macro->calls, (std::vector<std::string>{show, show}));
    pj().VBAEnabled = false;
}

// The macro tools: the editor and the debug attach only when the macro system allows the
// editor, the macro list from the activator then and from the macro object otherwise;
// nothing at all while macros are off.
TEST_P(PrintJobSetup, TheMacroToolsFollowTheMacroSystemsEditor) {
    struct Case {
        const char* tool;
        bool macro, editor;
        const char* activatore;
        std::vector<std::string> oggetto;
    };
    const Case cases[] = {
        {"mnuVBA_IDE", true, true, "AttivaEditorVBA(<object>|Nothing|<object>)\n", {}},
        {"mnu_VBA_DEBUG", true, true, "", {"AgganciaDebug <object>|Nothing"}},
        {"mnu_VBA_MACRO", true, true, "VisualizzaListaMacro(Macro1|dll)\n", {}},
        {"mnuVBA_IDE", true, false, "", {}},
        {"mnu_VBA_DEBUG", true, false, "", {}},
        {"mnu_VBA_MACRO", true, false, "", {"VisualizzaListaMacro"}},
        {"mnuVBA_IDE", false, true, "", {}},
        {"mnu_VBA_DEBUG", false, true, "", {}},
        {"mnu_VBA_MACRO", false, true, "", {}},
    };
    ASSERT_NO_FATAL_FAILURE(start());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + (c.macro ? " macros on" : " macros off") + (c.editor ? ", editor" : ""));
        Variant activator(CreateObject("ORVVBAIdeManager.clsVBA_Activator")), system(CreateObject("ORVSystem.clsVbaSystem"));
        letProperty(system, "EditorConsentito", Variant(c.editor));
        callWith(libraries_, "Aggiungi", {Variant("ORVVBAIdeManager_clsVBA_Activator"), activator});
        callWith(libraries_, "Aggiungi", {Variant("ORVSystem_clsVbaSystem"), system});
        auto macro = make<MacroRegistrato>();
        Variant vba(Ref<IUnknown>(query<IUnknown>(static_cast<IDispatch*>(macro.get())))), parametri = pj().ParametriUs, gest = Variant::nothing(),
            pianifica = Variant::nothing();
        pj().Inizializza(libraries_, opzioni_, parametri, gest, vba, pianifica);
        pj().VBAEnabled = c.macro;
        pj().ComandoMacro(c.tool);
        EXPECT_EQ(vb::CStr(getProperty(activator, "Chiamate")), c.activatore);
        EXPECT_EQ(macro->calls, c.oggetto);
    }
    pj().VBAEnabled = false;
}

// The printer command: the set-up window chooses the report's printer, which is kept for the
// report; a cancelled choice and a printer the machine lacks change nothing, silently.
TEST_P(PrintJobSetup, ThePrinterCommandKeepsTheChoiceForTheReport) {
    machine("Ufficio;Magazzino");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(nomeStampante(), "Ufficio");
    struct Case {
        const char* name;
        Variant risposta;
        const char* prima;  // the printer the dialog opens on
        const char* attesa;
    };
    const Case cases[] = {
        {"a printer chosen", Variant("Magazzino"), "Ufficio", "Magazzino"},
        {"the dialog cancelled", Variant(), "Magazzino", "Magazzino"},
        {"a printer the machine lacks", Variant("Inesistente"), "Magazzino", "Magazzino"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forms::answers().clear();
        forms::answers().script(c.risposta);
        form()->control<forms::Toolbar>("ActGestione").click("tlbStandard", "mnuImpostaStampante");
        ASSERT_EQ(forms::answers().asked().size(), 1u);  // the printer dialog, and no message
        EXPECT_EQ(forms::answers().asked()[0].kind, "printer");
        EXPECT_EQ(forms::answers().asked()[0].title, "Stampa anticipi");
        EXPECT_EQ(forms::answers().asked()[0].text, c.prima);
        EXPECT_EQ(nomeStampante(), c.attesa);
        EXPECT_EQ(pj().StampanteUltimeImpostazioni(), c.attesa);
        EXPECT_EQ(barra().panelText(4), c.attesa);
    }
    const Variant impostazioni(CreateObject(client::printers::kProgId));
    EXPECT_THAT(vb::CStr(getProperty(impostazioni, "ChiamateDellaClasse")),
                HasSubstr(std::string("FinestraImpostazioni()\nShow(Stampa anticipi|") + kChiave + ")\n"));
    // The next load of the report finds the printer chosen.
    unload();
    letProperty(opzioni_, "NomeStampante", Variant(""));
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(nomeStampante(), "Magazzino");
}

// A background run offers the send tool only with a send text; a foreground run always.
TEST_P(PrintJobSetup, TheSendToolOfABackgroundRunNeedsTheSendText) {
    ASSERT_NO_FATAL_FAILURE(start());
    struct Case {
        const char* testo;
        bool bkg, abilitato;
    };
    for (const Case& c : {Case{"", true, false}, Case{"Invio report", true, true}, Case{"", false, true}}) {
        SCOPED_TRACE(std::string(c.testo) + (c.bkg ? " background" : " foreground"));
        letProperty(info_, "TestoInvio", Variant(c.testo));
        pj().setBKG(c.bkg);
        pj().AbilitaToolbar();
        EXPECT_TRUE(tool("mnuInviaReport").visible);
        EXPECT_EQ(tool("mnuInviaReport").enabled, c.abilitato);
    }
}

// A job frame that is not registered fails the start with its ProgID named; the window is
// not left loaded and the caller's run options are as they were.
TEST_P(PrintJobSetup, AJobThatIsNotRegisteredFailsTheStartAndLeavesNoWindow) {
    entry_ = Variant(Ref<IUnknown>(query<IUnknown>(static_cast<IDispatch*>(make<clsSenzaLavoro>().get()))));
    try {
        avvia(false);
        ADD_FAILURE() << "the start did not fail";
    } catch (const ComError& e) {
        EXPECT_EQ(e.number(), vberr::CannotCreateObject);
        EXPECT_THAT(e.description(), HasSubstr("ORVNonRegistrato.clsElabora"));
    }
    const Variant f = callWith(entry_, "frmAvvioStampaElab", {});
    if (f.holdsObject()) {
        EXPECT_FALSE(query<forms::Form>(f.asUnknown())->loaded());
    }
    EXPECT_EQ(vb::CStr(getProperty(opzioni_, "ClasseElabora")), "");
    EXPECT_FALSE(vb::CBool(getProperty(opzioni_, "SolaLettura")));
}

INSTANTIATE_TEST_SUITE_P(Engines, PrintJobSetup, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
