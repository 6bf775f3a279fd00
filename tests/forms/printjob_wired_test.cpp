// The print/processing template's run-time units as the form drives them,
// through the test component ORVTestPrintJob.clsUrProva over a real database:
// the saved settings written and read back by the test-case commands (and a
// damaged, too large or another user's file, or a name that leaves its
// folder, refused with a message and nothing changed), the toolbar combos
// filled from SY_DO_REPORT and the menu's options, the control snapshot and
// the user's layout, the packed arguments of a group member, and the
// multi-company launch with the companies of the range.
#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "forms/printjob/printjob_form.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/control.h"
#include "platform/forms/form.h"
#include "platform/forms/form_input.h"
#include "platform/forms/json.h"
#include "platform/forms/toolbar.h"
#include "tests/forms/printjob_fixture.h"

namespace orv::test {
namespace {

// The catalogue's texts of the launch's company messages.
constexpr const char* kIntervalloRovesciato = "Il codice iniziale dell'intervallo di aziende segue quello finale";
constexpr const char* kNessunaAzienda = "Nessuna azienda selezionata per l'elaborazione";

namespace fs = std::filesystem;
using ::testing::_;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string slurpFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class PrintJobWired : public PrintJobFixture {
protected:
    void SetUp() override {
        PrintJobFixture::SetUp();
        if (HasFatalFailure()) return;
        useExportFolder();
        letProperty(opzioni_, "IndTipoElab", Variant("B"));
    }

    void start(const char* progId = "ORVTestPrintJob.clsUrProva") {
        PrintJobFixture::start(progId, "", "0", "VN_ANTICIPI.cod_azienda = 'A1'");
    }
    forms::TextBox& box(const char* name) const { return form()->control<forms::TextBox>(name); }
    forms::Tool& tool(const char* band, const char* name) const {
        return form()->control<forms::Toolbar>("ActGestione").tool(band, name);
    }
    void click(const char* band, const char* name) {
        forms::apply(*form(), forms::Input::fromJson(forms::Json::parse(std::string(R"({"input":"tool","band":")") + band +
                                                                         R"(","tool":")" + name + R"("})")));
    }
    void exec(const std::string& sql, std::vector<Variant> values) { raw().execute(sql, values); }
    void option(const char* table, const std::string& name, const std::string& value) {
        if (std::string_view(table) == "SY_OPZIONI_UTENTE")
            exec("INSERT INTO SY_OPZIONI_UTENTE (cod_utente, cod_opzione, des_valore) VALUES (?, ?, ?)",
                          {Variant(kUser), Variant(name), Variant(value)});
        else
            exec("INSERT INTO SY_OPZIONI_GENERALI (cod_opzione, des_valore) VALUES (?, ?)", {Variant(name), Variant(value)});
    }
    // The folder of the test cases, with the session's company sub-folder.
    fs::path testCases() const {
        const std::string pv = vb::textOf(getProperty(info_, "CodPuntoVendita")), az = vb::textOf(getProperty(info_, "CodAzienda"));
        fs::path p = export_ / "TestCase";
        return pv.empty() && az.empty() ? p : p / (pv + "_" + az);
    }
};

TEST_P(PrintJobWired, TheTestCaseCommandsSaveAndReadBackTheFieldsWhileTheUsersSwitchIsOn) {
    option("SY_OPZIONI_GENERALI", "modalita_testcase", "1");
    option("SY_OPZIONI_UTENTE", "salva_impostazioni_stampe_elab", "1");
    start();
    box("txtdes_nota").setText("nota salvata");
    forms::answers().clear();
    forms::answers().script(Variant("caso1"));  // the test-case dialog names the case
    click("mnbMain", "mnuTCSalva");
    EXPECT_EQ(form()->caption(), "Stampa anticipi - TestCase: caso1");
    const fs::path file = testCases() / "caso1";
    ASSERT_TRUE(fs::exists(file));
    // The dialog is titled after its command and opens empty; the save is told.
    ASSERT_EQ(forms::answers().asked().size(), 1u);
    EXPECT_EQ(forms::answers().asked()[0].title, "Salva test case");
    EXPECT_EQ(forms::answers().asked()[0].label, "Nome del test case");
    EXPECT_EQ(forms::answers().asked()[0].text, "");
    EXPECT_THAT(noticeTexts(), ElementsAre("Test case \"caso1\" salvato."));
    EXPECT_THAT(slurpFile(file), HasSubstr("nota salvata"));

    // With a name set, saving asks nothing; opening asks for the case and puts its values back.
    box("txtdes_nota").setText("altro");
    forms::answers().clear();
    click("mnbMain", "mnuTCSalva");
    EXPECT_TRUE(forms::answers().asked().empty());
    EXPECT_THAT(slurpFile(file), HasSubstr("altro"));
    box("txtdes_nota").setText("cambiata");
    forms::answers().script(Variant("caso1"));
    click("mnbMain", "mnuTCApri");
    EXPECT_EQ(box("txtdes_nota").text(), "altro");

    // "Save as" opens on the name in use; a cancelled dialog keeps the name, the
    // values and the caption's case.
    forms::answers().clear();
    forms::answers().script(Variant(""));
    click("mnbMain", "mnuTCSalvaConNome");
    ASSERT_EQ(forms::answers().asked().size(), 1u);
    EXPECT_EQ(forms::answers().asked()[0].title, "Salva test case con nome");
    EXPECT_EQ(forms::answers().asked()[0].text, "caso1");
    EXPECT_EQ(form()->caption(), "Stampa anticipi - TestCase: caso1");

    // The dialog's delete removes the named case.
    forms::answers().script(Variant("caso1"));
    click("mnbMain", "mnuTCElimina");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(form()->caption(), "Stampa anticipi");
}

TEST_P(PrintJobWired, WithTheSwitchOffTheSettingsAreNeitherWrittenNorRead) {
    option("SY_OPZIONI_GENERALI", "modalita_testcase", "1");
    start();
    box("txtdes_nota").setText("non salvata");
    forms::answers().clear();
    forms::answers().script(Variant("caso2"));
    click("mnbMain", "mnuTCSalva");
    EXPECT_FALSE(fs::exists(testCases() / "caso2"));
    // The person is told why nothing was written.
    EXPECT_THAT(noticeTexts(), ElementsAre(HasSubstr("Test case non salvato: il salvataggio delle impostazioni")));
    fs::create_directories(testCases());
    std::ofstream(testCases() / "caso2")
        << R"(<IMPOSTAZIONI><CLASSI_VISUALI><txtdes_nota Tipo="clsEdit" Valore="dal file"/></CLASSI_VISUALI></IMPOSTAZIONI>)";
    forms::answers().script(Variant("caso2"));
    click("mnbMain", "mnuTCApri");
    EXPECT_EQ(box("txtdes_nota").text(), "non salvata");
}

TEST_P(PrintJobWired, ARefusedFileIsNamedInAMessageAndLeavesTheFormAndTheFileAsTheyWere) {
    struct Case {
        const char* name;
        const char* testCase;
        std::string content;  // written under the case's name; none when empty
        const char* message;
    };
    const std::string foreign =
        R"(<IMPOSTAZIONI Utente="luigi"><CLASSI_VISUALI><txtdes_nota Tipo="clsEdit" Valore="di luigi"/></CLASSI_VISUALI></IMPOSTAZIONI>)";
    const std::vector<Case> cases{
        {"damaged", "rotto", R"(<IMPOSTAZIONI><CLASSI_VISUALI><txtdes_nota Tipo="clsEdit" Valore="x")", "Impostazioni salvate danneggiate: "},
        {"too large", "grande", std::string(5u << 20, ' '), "Impostazioni salvate troppo grandi: "},
        {"another user's", "altrui", foreign, "Impostazioni salvate di un altro utente: "},
        {"a name that leaves its folder", "../fuori", "", "Impostazioni salvate non leggibili: "},
    };
    option("SY_OPZIONI_GENERALI", "modalita_testcase", "1");
    option("SY_OPZIONI_UTENTE", "salva_impostazioni_stampe_elab", "1");
    start();
    fs::create_directories(testCases());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = testCases() / c.testCase;
        if (!c.content.empty()) std::ofstream(file, std::ios::binary) << c.content;
        box("txtdes_nota").setText("come prima");
        forms::answers().clear();
        forms::answers().script(Variant(c.testCase));
        forms::answers().script(Variant(forms::mb::OK));
        click("mnbMain", "mnuTCApri");
        EXPECT_THAT(asked(), ElementsAre(_, HasSubstr(c.message)));
        EXPECT_EQ(box("txtdes_nota").text(), "come prima");
        if (!c.content.empty()) {
            EXPECT_EQ(slurpFile(file), c.content);
        }
    }
    EXPECT_FALSE(fs::exists(testCases().parent_path() / "fuori"));
}

TEST_P(PrintJobWired, TheToolbarCombosComeFromTheArchiveDocumentsAndTheMenusOptions) {
    struct Case {
        const char* name;
        const char* testCaseOption;  // "modalita_testcase"; nullptr none
        bool testCaseMenu;
    };
    for (const Case& c : {Case{"test cases on", "1", true}, Case{"test cases off", "0", false}, Case{"no option", nullptr, false}}) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM SY_OPZIONI_GENERALI", {});
        exec("DELETE FROM SY_DO_REPORT", {});
        if (c.testCaseOption) option("SY_OPZIONI_GENERALI", "modalita_testcase", c.testCaseOption);
        for (auto [prg, des] : {std::pair{2, "Documento due"}, std::pair{1, "Documento uno"}})
            exec("INSERT INTO SY_DO_REPORT (cod_subvoce, prg_subvoce, des_docum_report, flg_output_multipli, flg_no_tab_par) "
                          "VALUES (?, ?, ?, '0', 0)",
                          {Variant(kSubVoce), Variant(int32_t{prg}), Variant(des)});
        exec("INSERT INTO SY_DO_REPORT (cod_subvoce, prg_subvoce, des_docum_report) VALUES ('ALTRA', 1, 'Altrui')", {});
        start();
        std::vector<std::string> archivia, modi;
        for (const auto& i : tool("tlbStandard", "mnuArchivia").list) archivia.push_back(i.text);
        for (const auto& i : tool("tlbStandard", "mnuModoEsecuzione").list) modi.push_back(i.text);
        EXPECT_THAT(archivia, ElementsAre("Non archiviare", "Documento uno", "Documento due"));
        EXPECT_THAT(modi, ElementsAre("Immediata", "Differita", "Pianificata"));
        EXPECT_EQ(tool("tlbStandard", "mnuModoEsecuzione").listIndex, 0);
        EXPECT_EQ(tool("mnbMain", "TestCase").visible, c.testCaseMenu);
        // The menu's commands go with it; the restore of the selection stays.
        for (const char* t : {"mnuTCApri", "mnuTCSalva", "mnuTCSalvaConNome", "mnuTCElimina"})
            EXPECT_EQ(tool("mnbMain", t).visible, c.testCaseMenu) << t;
        EXPECT_TRUE(tool("mnbMain", "mnuRipristinaSel").visible);
        form()->Unload();
    }
}

TEST_P(PrintJobWired, TheUsersLayoutLiesOverTheSnapshotAndAChangeOfLayoutRestoresIt) {
    exec("INSERT INTO SY_LAYOUT_STAMPE_ELAB (cod_subvoce, prg_subvoce, cdn_query, prg_riga, ind_layout, cod_campo_alias, "
                  "flg_disabilitato, flg_invisibile, des_valore_default) VALUES (?, 0, 0, 1, 'T', 'des_nota', '1', '0', 'dal layout')",
                  {Variant(kSubVoce)});
    start();
    box("txtdes_nota").setText("dal form");
    callWith(formVar_, "SalvaStatoControlli", {});
    callWith(formVar_, "ImpostaDefaultUtente", {Variant(false)});
    EXPECT_EQ(box("txtdes_nota").text(), "dal layout");
    EXPECT_FALSE(box("txtdes_nota").enabled());

    // Without layout rows the snapshot comes back: the form's own value, enabled again.
    exec("DELETE FROM SY_LAYOUT_STAMPE_ELAB", {});
    callWith(formVar_, "ImpostaDefaultUtente", {Variant(true)});
    EXPECT_EQ(box("txtdes_nota").text(), "dal form");
    EXPECT_TRUE(box("txtdes_nota").enabled());
}

TEST_P(PrintJobWired, AGroupMemberHandsBackTheArgumentsOfItsRunPackedWithoutRunningIt) {
    start();
    box("txtdes_nota").setText("del membro");
    Variant bag = Variant::nothing();
    ASSERT_TRUE(vb::CBool(callWith(formVar_, "ElabGruppiTornaObjctParam", {Variant::byRef(bag)})));
    ASSERT_TRUE(bag.holdsObject());
    EXPECT_EQ(vb::CStr(callWith(bag, "Valore", {Variant("Where")})), "VN_ANTICIPI.cod_azienda = 'A1'");
    const Variant controlli = callWith(bag, "Valore", {Variant("ControlliUser")});
    EXPECT_EQ(vb::CStr(callWith(controlli, "Valore", {Variant("des_nota")})), "del membro");
    // The form's currency data travel with the run.
    const Variant valuta = callWith(bag, "Valore", {Variant("GestVal")});
    ASSERT_TRUE(valuta.holdsObject());
    EXPECT_EQ(valuta.asUnknown().get(), static_cast<printjob::PrintJobForm&>(*form()).i_clsDatiValuta.asUnknown().get());
    EXPECT_TRUE(traces("FWK_STAMPE | %").empty());
}

TEST_P(PrintJobWired, AMultiCompanyLaunchHandsItsJobTheCompaniesOfTheRange) {
    struct Case {
        const char* name;
        const char *da, *a;
        std::vector<std::string> runs;      // the multi-company object's trace lines
        std::vector<std::string> messages;  // the messages' texts
    };
    const std::vector<Case> cases{
        {"a range", "A1", "A2", {"clsMultiAziProva | A1,A2"}, {}},
        {"an open end", "A2", "", {"clsMultiAziProva | A2,A3"}, {}},
        // The session has no company of its own: the launch says that none is chosen.
        {"a reversed range", "A3", "A1", {}, {kIntervalloRovesciato, kNessunaAzienda}},
    };
    for (const char* az : {"A1", "A2", "A3"})
        exec("INSERT INTO SY_AZIENDE (cod_azienda, des_azienda) VALUES (?, ?)", {Variant(az), Variant(std::string("Azienda ") + az)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM SY_TRACE", {});
        start("ORVTestPrintJob.clsUrProvaMulti");
        ASSERT_TRUE(vb::CBool(getProperty(formVar_, "MultiAzi")));
        box("txtcod_azienda_da").setText(c.da);
        box("txtcod_azienda_a").setText(c.a);
        forms::answers().clear();
        for (size_t i = 0; i < c.messages.size(); ++i) forms::answers().script(Variant(forms::mb::OK));
        Variant none = Variant::nothing();
        callWith(formVar_, "LanciaStampa", {Variant(printjob::mes::Elabora), Variant::byRef(none)});
        EXPECT_EQ(traces("clsMultiAziProva | %"), c.runs);
        std::vector<std::string> found;
        for (const std::string& t : asked())
            for (const std::string& m : {std::string(kIntervalloRovesciato), std::string(kNessunaAzienda)})
                if (t.find(m) != std::string::npos) found.push_back(m);
        EXPECT_EQ(found, c.messages);
        form()->Unload();
    }
}

// A loaded multi-company form: the tab control and the toolbar are out of the
// tab order, and the selection buttons wait for the company list.
TEST_P(PrintJobWired, AMultiCompanyFormLoadsWithTheSelectionButtonsOffAndTheBarsOutOfTheTabOrder) {
    start("ORVTestPrintJob.clsUrProvaMulti");
    ASSERT_TRUE(isForm());
    EXPECT_FALSE(form()->control("tabStampaElab").tabStop());
    EXPECT_FALSE(form()->control("ActGestione").tabStop());
    EXPECT_FALSE(form()->control("cmdSelect").enabled());
    EXPECT_FALSE(form()->control("cmdDeselect").enabled());
    EXPECT_TRUE(form()->control("cmdRicercaAziende").enabled());
}

// In a multi-company session the ticks on the list are taken as they stand,
// unless the caller kind hides the "Multi azienda" page: then the list is
// loaded again with every row ticked.
TEST_P(PrintJobWired, AHiddenCompanyPageReloadsTheListWithEveryRowTicked) {
    struct Case {
        const char* tipoChiamante;
        std::vector<const char*> clicks;  // on the "Multi azienda" page, when it is shown
        std::vector<std::string> runs;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases{
        {"", {"cmdRicercaAziende", "cmdDeselect"}, {}, {kNessunaAzienda}},
        {"", {"cmdRicercaAziende"}, {"clsMultiAziProva | A1,A2"}, {}},
        {"Z", {}, {"clsMultiAziProva | A1,A2"}, {}},
    };
    for (const char* az : {"A1", "A2"})
        exec("INSERT INTO SY_AZIENDE (cod_azienda, des_azienda) VALUES (?, ?)", {Variant(az), Variant(std::string("Azienda ") + az)});
    letProperty(info_, "TipoSessione", Variant(int16_t{8}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tipoChiamante);
        exec("DELETE FROM SY_TRACE", {});
        PrintJobFixture::start("ORVTestPrintJob.clsUrProvaMulti", c.tipoChiamante, "0", "");
        box("txtcod_azienda_da").setText("A1");
        box("txtcod_azienda_a").setText("A2");
        if (!c.clicks.empty())
            forms::apply(*form(), forms::Input::fromJson(forms::Json::parse(R"({"input":"tab","control":"tabStampaElab","value":4})")));
        for (const char* b : c.clicks)
            forms::apply(*form(), forms::Input::fromJson(forms::Json::parse(std::string(R"({"input":"click","control":")") + b + "\"}")));
        forms::answers().clear();
        for (size_t i = 0; i < c.messages.size(); ++i) forms::answers().script(Variant(forms::mb::OK));
        Variant none = Variant::nothing();
        callWith(formVar_, "LanciaStampa", {Variant(printjob::mes::Elabora), Variant::byRef(none)});
        EXPECT_EQ(traces("clsMultiAziProva | %"), c.runs);
        std::vector<std::string> questions = asked();
        EXPECT_EQ(questions.size(), c.messages.size()) << ::testing::PrintToString(questions);
        for (size_t i = 0; i < c.messages.size() && i < questions.size(); ++i) EXPECT_THAT(questions[i], HasSubstr(c.messages[i]));
        form()->Unload();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, PrintJobWired, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
