// The grid parts of the print/processing template through the test components
// ORVTestPrintJob.clsUrProva and clsUrProvaMulti, created by ProgID over a real
// database: the tab pages by session kind, kind of entry and what the user
// query's grids hold; the resize rule; the grid, export, layout and help
// tools with and without a company grid; a launch stopped by the parameter or
// selection grid's validation; the selections and report parameters reaching
// the job's report; a multi-company session without a selected company; the
// session values the company grid is handed; and the order of the unload.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "forms/common/late_binding.h"
#include "forms/printjob/printjob_form.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/closing_log.h"
#include "platform/forms/tab_control.h"
#include "platform/forms/toolbar.h"
#include "suite/grids/grids.h"
#include "tests/forms/printjob_fixture.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr const char* kSingle = "ORVTestPrintJob.clsUrProva";
constexpr const char* kMulti = "ORVTestPrintJob.clsUrProvaMulti";
// User query 41 of the entry's sub-item, whose report lists two formulas and whose definition
// has a WHERE part; query 42 belongs to a sub-item without report formulas and has no WHERE.
constexpr int32_t kConGriglie = 41, kSenzaGriglie = 42;

class PrintJobGrids : public PrintJobFixture {
protected:
    void SetUp() override {
        PrintJobFixture::SetUp();
        if (HasFatalFailure()) return;
        exec("INSERT INTO SY_SUBVOCE (cod_subvoce, cod_voce, des_subvoce, ind_tipo_elab, cdn_metareport) VALUES (?, ?, ?, ?, ?)",
             {Variant(kSubVoce), Variant(kSubVoce), Variant("Stampa anticipi"), Variant("R"), Variant(int32_t{7})});
        exec("INSERT INTO SY_METAREPORT (cdn_metareport, cod_formula, des_valori, des_descrizioni) VALUES (7, 'e_tipo', 'S|N', ?)",
             {Variant("Sì|No")});
        exec("INSERT INTO SY_METAREPORT (cdn_metareport, cod_formula, des_valori, des_descrizioni) VALUES (7, 'e_anno', '', '')", {});
        exec("INSERT INTO SY_QUERY_VOCE (cdn_query, cod_subvoce, txt_querydef) VALUES (41, ?, ?)",
             {Variant(kSubVoce), Variant("SELECT * FROM VN_ANTICIPI WHERE VN_ANTICIPI.flg_saldato = '0' ORDER BY cod_azienda")});
        exec("INSERT INTO SY_QUERY_VOCE (cdn_query, cod_subvoce, txt_querydef) VALUES (42, 'ALTRA', ?)",
             {Variant("SELECT * FROM VN_ANTICIPI")});
        codQuery_ = kConGriglie;
    }
    void exec(const std::string& sql, std::vector<Variant> values) { raw().execute(sql, values); }
    void session(int16_t kind) { letProperty(info_, "TipoSessione", Variant(kind)); }
    void start(const char* entry = kSingle, const std::string& tipoChiamante = "") {
        PrintJobFixture::start(entry, tipoChiamante, "0", "");
        ASSERT_TRUE(isForm());
    }
    // The multi-company entry in a multi-company session, its list loaded with the companies A1 and A2, both ticked.
    void startWithCompanies() {
        for (const char* az : {"A1", "A2"})
            exec("INSERT INTO SY_AZIENDE (cod_azienda, des_azienda) VALUES (?, ?)", {Variant(az), Variant(std::string("Azienda ") + az)});
        session(8);
        start(kMulti);
        form()->control<forms::TextBox>("txtcod_azienda_da").setText("A1");
        form()->control("cmdRicercaAziende").raise(forms::ctlev::Click);
    }
    printjob::PrintJobForm& pj() { return static_cast<printjob::PrintJobForm&>(*form()); }
    grids::usrGrigliaParametri& parametri() { return form()->control<grids::usrGrigliaParametri>("usrGrigliaParametri1"); }
    grids::usrGrigliaSelezioni& selezioni() { return form()->control<grids::usrGrigliaSelezioni>("usrGrigliaSelezioni1"); }
    forms::Toolbar& bar() { return form()->control<forms::Toolbar>("ActGestione"); }
    void launch(int32_t modo = printjob::mes::Stampa) {
        Variant bag = Variant::nothing();
        callWith(formVar_, "LanciaStampa", {Variant(modo), Variant::byRef(bag)});
    }
    std::vector<std::string> launchTraces() { return traces("FWK_STAMPE | % | LanciaStampa%"); }
};


std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The pages by session kind, kind of entry, multi-company flag and what the user query's grids hold.
TEST_P(PrintJobGrids, ThePagesFollowTheSessionTheEntryAndTheQuerysGrids) {
    struct Case {
        const char* name;
        const char* entry;
        int16_t kind;
        const char* tipo;
        const char* report;
        int32_t query;
        const char* map;
        const char* caption2;
        const char* current;  // the current grid's name, "" for none
    };
    const Case cases[] = {
        {"a multi-company session shows parameters, selections and companies", kMulti, 8, "B", "anticipi.rpt", kConGriglie,
         "10111", "Stampa", "cvdetMultiAzi"},
        {"another session kind hides selections and companies", kMulti, 0, "B", "anticipi.rpt", kConGriglie, "10100", "Stampa",
         "cvdetMultiAzi"},
        {"a query without parameters or selections", kMulti, 8, "B", "", kSenzaGriglie, "10001", "Parametri aggiuntivi",
         "cvdetMultiAzi"},
        {"an entry without a user query", kMulti, 8, "B", "anticipi.rpt", 0, "10001", "Stampa", "cvdetMultiAzi"},
        {"a report entry keeps only its print pages", kMulti, 8, "R", "anticipi.rpt", kConGriglie, "00110", "Stampa",
         "cvdetMultiAzi"},
        {"a single-company entry has no company page and no current grid", kSingle, 8, "B", "anticipi.rpt", kConGriglie, "10110",
         "Stampa", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session(c.kind);
        codQuery_ = c.query;
        letProperty(opzioni_, "IndTipoElab", Variant(c.tipo));
        letProperty(opzioni_, "NomeReport", Variant(c.report));
        start(c.entry);
        EXPECT_EQ(pj().i_strTabVisibili, c.map);
        auto& tab = form()->control<forms::TabControl>("tabStampaElab");
        EXPECT_EQ(tab.page(2).caption, c.caption2);
        EXPECT_EQ(parametri().visible(), c.map[2] == '1');
        const Variant& current = pj().GrigliaCorrente;
        EXPECT_EQ(current.holdsObject() ? vb::CStr(getProperty(current, "Name")) : std::string(), c.current);
        if (std::string(c.current) == "cvdetMultiAzi") {
            const auto& g = form()->control<grids::clsGridDettWeb>("cvdetMultiAzi").sessione;
            EXPECT_EQ(g.nomeComponente, kMulti);
            EXPECT_EQ(g.codSubvoce, kSubVoce);
            EXPECT_EQ(g.codUtente, vb::CStr(getProperty(info_, "CodUtente")));
            EXPECT_EQ(g.tab, "tabStampaElab");
            EXPECT_EQ(g.pagina, 4);
        }
        form()->Unload();
        formVar_ = Variant::nothing();
    }
}

// The query's report parameters and selections set the grids up: the listed values, the
// definition's WHERE part, and what the grids hand the job.
TEST_P(PrintJobGrids, TheSelectionsAndReportParametersReachTheJobsReport) {
    session(8);
    start();
    ASSERT_EQ(parametri().parametri.size(), 2u);
    EXPECT_EQ(parametri().parametri[1], (std::pair<std::string, std::string>{"e_tipo", "S"}));  // the first listed value
    EXPECT_EQ(parametri().codQuery, kConGriglie);
    EXPECT_EQ(selezioni().where, "VN_ANTICIPI.flg_saldato = '0'");
    parametri().ModificaValoreXArray("e_tipo", "N");
    // A user's operand with a quote stays a literal: it cannot end the text and add SQL.
    selezioni().ModificaValoreXArray(Variant(SafeArray::ofStrings({"", "", "VN_ANTICIPI.des_nota", "", "=", "x' OR '1'='1", "", ""})));
    selezioni().ModificaValoreXArray(Variant(SafeArray::ofStrings({"OR", "", "VN_ANTICIPI.cod_azienda", "NOT", "IN", "A1;A2", "", ""})));
    // Numbers typed with the decimal comma reach the SQL text in its fixed form; a code keeps its own.
    selezioni().ModificaValoreXArray(
        Variant(SafeArray::ofStrings({"AND", "", "VN_ANTICIPI.imp_anticipo", "", "BETWEEN", "0,5;1.234,5", "", ""})));
    selezioni().ModificaValoreXArray(Variant(SafeArray::ofStrings({"AND", "", "VN_ANTICIPI.cod_conto", "", "=", "01.02", "", ""})));
    form()->Show();
    forms::answers().clear();
    bar().click("tlbStandard", "mnuStampa");
    EXPECT_EQ(launchTraces(), kFullRun);
    const std::string text = slurp(fs::path(std::getenv("ORV_REPORT_DIR")) / "anticipi-0.txt");
    EXPECT_THAT(text, HasSubstr("(VN_ANTICIPI.flg_saldato = '0') AND (VN_ANTICIPI.des_nota = 'x'' OR ''1''=''1' OR NOT "
                                "VN_ANTICIPI.cod_azienda IN ('A1', 'A2') AND VN_ANTICIPI.imp_anticipo BETWEEN '0.5' AND "
                                "'1234.5' AND VN_ANTICIPI.cod_conto = '01.02')"));
    EXPECT_THAT(text, HasSubstr("e_tipo = N"));
}

// The operands reach the SQL text as their column's kind (the catalogue's) reads
// them typed the Italian way: a number with thousands and the decimal comma in
// the fixed form, a date in its stored form, a code as typed; a report
// parameter typed with the comma is the listed number it names.
TEST_P(PrintJobGrids, OperandsAndParametersAreReadByTheirKindInTheSessionsLocale) {
    exec("INSERT INTO SY_METAREPORT (cdn_metareport, cod_formula, des_valori, des_descrizioni) VALUES (7, 'e_quota', '0.5|1', ?)",
         {Variant("Meta'|Tutto")});
    session(8);
    start();
    parametri().ModificaValoreXArray("e_quota", "0,5");
    for (const std::vector<std::string>& row : std::vector<std::vector<std::string>>{
             {"", "", "CA_IVA.prc_iva", "", "BETWEEN", "0,5;1.234", "", ""},
             {"AND", "", "CA_IVA.dat_obsoleto", "", ">=", "31/01/2026", "", ""},
             {"AND", "", "cod_iva", "", "IN", "1.234;22,5", "", ""},
             {"AND", "", "CA_IVA.prc_iva", "", "LIKE", "2%", "", ""}})
        selezioni().ModificaValoreXArray(Variant(SafeArray::ofStrings(row)));
    std::string testo;
    EXPECT_TRUE(parametri().ValidaParametri(testo)) << testo;
    form()->Show();
    forms::answers().clear();
    bar().click("tlbStandard", "mnuStampa");
    EXPECT_EQ(launchTraces(), kFullRun);
    const std::string text = slurp(fs::path(std::getenv("ORV_REPORT_DIR")) / "anticipi-0.txt");
    EXPECT_THAT(text, HasSubstr("(CA_IVA.prc_iva BETWEEN '0.5' AND '1234' AND CA_IVA.dat_obsoleto >= '2026-01-31 00:00:00' "
                                "AND cod_iva IN ('1.234', '22,5') AND CA_IVA.prc_iva LIKE '2%')"));
    EXPECT_THAT(text, HasSubstr("e_quota = 0.5"));
}

// A grid whose validation fails stops the launch with its message and text, before the run.
TEST_P(PrintJobGrids, AGridThatDoesNotValidateStopsTheLaunch) {
    struct Case {
        const char* name;
        std::vector<std::string> row;  // a selection row, none when empty
        const char* parametro;         // a value for e_tipo
        const char* message;  // the catalogue's text of the message
        const char* testo;
    };
    const std::vector<Case> cases{
        {"a report parameter outside its listed values", {}, "X", "Parametri non validi:", "e_tipo: X"},
        {"a selection on something that is not a column", {"", "", "cod; DROP TABLE SY_TRACE", "", "=", "1", "", ""}, "S",
         "Selezioni non valide:", "campo non valido"},
        {"a selection with an unknown operator", {"", "", "cod_azienda", "", "=~", "1", "", ""}, "S", "Selezioni non valide:",
         "operatore non valido"},
        {"a selection without its value", {"", "", "cod_azienda", "", "=", "", "", ""}, "S", "Parametri non validi:", "valore mancante"},
        {"unbalanced brackets", {"", "((", "cod_azienda", "", "=", "A1", ")", ""}, "S", "Parametri non validi:", "parentesi"},
        {"a number column's operand that is no number", {"", "", "CA_IVA.prc_iva", "", "=", "abc", "", ""}, "S",
         "Parametri non validi:", "il valore \"abc\" di CA_IVA.prc_iva non e' un numero: indicarlo come 1.234,56"},
        {"a date column's operand that is no date", {"", "", "CA_IVA.dat_obsoleto", "", "<", "domani", "", ""}, "S",
         "Parametri non validi:", "non e' una data: indicarla nella forma gg/mm/aaaa"},
    };
    session(8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM SY_TRACE", {});
        start();
        parametri().ModificaValoreXArray("e_tipo", c.parametro);
        if (!c.row.empty()) selezioni().ModificaValoreXArray(Variant(SafeArray::ofStrings(c.row)));
        forms::answers().clear();
        forms::answers().script(Variant(forms::mb::OK));
        launch();
        EXPECT_THAT(asked(), ElementsAre(AllOf(HasSubstr(c.message), HasSubstr(c.testo))));
        // The launch ended before phase 0 and the run: both end lines, no report.
        EXPECT_EQ(launchTraces(), (std::vector<std::string>{kFullRun[0], kFullRun[2], kFullRun[3]}));
        EXPECT_TRUE(traces("StampaReport | %").empty());
        EXPECT_FALSE(vb::CBool(getProperty(formVar_, "LancioInCorso")));
        form()->Unload();
        formVar_ = Variant::nothing();
    }
    EXPECT_EQ(count("SY_TRACE"), 3);  // the table the bad column named is still there
}

// The window keeps its size at load as its minimum and carries a change of size over to the
// tab control, the frames of pages 0 to 3 and the two grids, never to the company page.
TEST_P(PrintJobGrids, AResizeCarriesOverToTheTabsFramesAndGrids) {
    struct Case {
        const char* name;
        int16_t state;
        int32_t dW, dH;          // asked of the window
        int32_t formW, formH;    // what the window's size changed by
        bool layout;             // the tab control and grids followed
    };
    const Case cases[] = {
        {"larger", forms::winstate::Normal, 500, 300, 500, 300, true},
        {"narrower than at load: widened back", forms::winstate::Normal, -1000, -200, 0, 0, false},
        {"minimised: nothing follows", forms::winstate::Minimized, 500, 300, 500, 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        const forms::Geometry g0 = form()->geometry();
        auto size = [&](const char* name) { return form()->control(name).geometry(); };
        const forms::Geometry tab0 = size("tabStampaElab"), grid0 = size("usrGrigliaParametri1"), frame0 = size("FrametabStampaElab_3");
        form()->setWindowState(c.state);
        form()->move({g0.left, g0.top, g0.width + c.dW, g0.height + c.dH});
        EXPECT_EQ(form()->geometry().width - g0.width, c.formW);
        EXPECT_EQ(form()->geometry().height - g0.height, c.formH);
        const int32_t w = c.layout ? c.dW : 0, h = c.layout ? c.dH : 0;
        EXPECT_EQ(size("tabStampaElab"), (forms::Geometry{tab0.left, tab0.top, tab0.width + w, tab0.height + h}));
        EXPECT_EQ(size("usrGrigliaParametri1").width, grid0.width + w);
        EXPECT_EQ(size("FrametabStampaElab_3").height, frame0.height + h);
        if (c.state == forms::winstate::Minimized) {
            // The last size was not taken while minimised: back in normal state the whole change follows.
            form()->setWindowState(forms::winstate::Normal);
            EXPECT_EQ(size("tabStampaElab").width, tab0.width + c.dW);
        }
        form()->Unload();
        formVar_ = Variant::nothing();
    }
}

// The selection grid takes the ORDER BY part of the user query's definition,
// and the launch's where step hands it on; a query without one orders nothing.
TEST_P(PrintJobGrids, TheQuerysOrderByReachesTheLaunch) {
    struct Case {
        const char* name;
        int32_t query;
        const char* definition;
        const char* orderBy;
    };
    for (const Case& c : {Case{"one column", kConGriglie, nullptr, "cod_azienda"},
                          Case{"two columns, one descending", kConGriglie,
                               "SELECT * FROM VN_ANTICIPI WHERE flg_saldato = '0' ORDER BY cod_azienda DESC, num_anticipo", "cod_azienda DESC, num_anticipo"},
                          Case{"an ORDER BY inside a sub-query is not the query's", kConGriglie,
                               "SELECT * FROM VN_ANTICIPI WHERE cod_azienda IN (SELECT cod_azienda FROM SY_AZIENDE ORDER BY cod_azienda)", ""},
                          Case{"no ORDER BY", kSenzaGriglie, nullptr, ""}}) {
        SCOPED_TRACE(c.name);
        if (c.definition) exec("UPDATE SY_QUERY_VOCE SET txt_querydef = ? WHERE cdn_query = ?", {Variant(c.definition), Variant(c.query)});
        codQuery_ = c.query;
        start();
        EXPECT_EQ(selezioni().orderBy, c.orderBy);
        EXPECT_EQ(pj().OrderBySelezioni, c.orderBy);
        Variant where(""), orderBy(""), parametri(CreateObject("ORVClientApp.clsCollection"));
        pj().CaricaWhereParametri(where, orderBy, parametri);
        EXPECT_EQ(vb::CStr(orderBy), selezioni().EsistonoSelezioni() ? c.orderBy : "");
        form()->Unload();
        formVar_ = Variant::nothing();
    }
}

// Another program's form (caller kind "P") keeps its inner layout: the window
// still keeps its minimum size, the tab control and the grids never follow.
TEST_P(PrintJobGrids, AWindowOpenedByAnotherProgramsFormResizesNothingInside) {
    start(kSingle, "P");
    ASSERT_TRUE(isForm());
    EXPECT_FALSE(form()->control("tabStampaElab").visible());
    auto size = [&](const char* name) { return form()->control(name).geometry(); };
    const forms::Geometry g0 = form()->geometry(), tab0 = size("tabStampaElab"), grid0 = size("usrGrigliaParametri1"),
                          frame0 = size("FrametabStampaElab_3");
    form()->move({g0.left, g0.top, g0.width + 900, g0.height + 600});
    EXPECT_EQ(form()->geometry().width, g0.width + 900);
    EXPECT_EQ(size("tabStampaElab"), tab0);
    EXPECT_EQ(size("usrGrigliaParametri1"), grid0);
    EXPECT_EQ(size("FrametabStampaElab_3"), frame0);
    form()->move({g0.left, g0.top, g0.width - 2000, g0.height - 1000});
    EXPECT_EQ(form()->geometry().width, g0.width);  // widened back to the size at load
    EXPECT_EQ(form()->geometry().height, g0.height);
    EXPECT_EQ(size("tabStampaElab"), tab0);
}

// A window of a group processing that stays hidden goes back from maximised to
// normal state, and its inner layout follows the size it then has; a window
// shown during the group processing, or one outside it, stays maximised.
TEST_P(PrintJobGrids, AHiddenGroupProcessingWindowIsNeverMaximised) {
    struct Case {
        const char* name;
        int32_t ruolo;  // RuoloElabGruppi: 2 a window called by a group processing
        bool invisibile;
        int16_t state;
    };
    for (const Case& c : {Case{"hidden during the group processing", 2, true, forms::winstate::Normal},
                          Case{"shown during the group processing", 2, false, forms::winstate::Maximized},
                          Case{"outside a group processing", 0, true, forms::winstate::Maximized}}) {
        SCOPED_TRACE(c.name);
        letProperty(opzioni_, "RuoloElabGruppi", Variant(c.ruolo));
        start();
        ASSERT_TRUE(isForm());
        letProperty(formVar_, "ElabGruppiFormInvisibile", Variant(c.invisibile));
        const int32_t tab0 = form()->control("tabStampaElab").geometry().width, w0 = form()->geometry().width;
        form()->setWindowState(forms::winstate::Maximized);
        EXPECT_EQ(form()->windowState(), c.state);
        const forms::Geometry g = form()->geometry();
        form()->move({g.left, g.top, g.width + 300, g.height});
        if (c.state == forms::winstate::Normal) {
            EXPECT_EQ(form()->control("tabStampaElab").geometry().width, tab0 + form()->geometry().width - w0);
        }
        letProperty(opzioni_, "RuoloElabGruppi", Variant(int32_t{0}));  // no group row to ask whether it may close
        form()->Unload();
        formVar_ = Variant::nothing();
    }
}

TEST_P(PrintJobGrids, TheCompanyPageKeepsItsSize) {
    session(8);
    start(kMulti);
    const forms::Geometry g0 = form()->geometry(), grid0 = form()->control("cvdetMultiAzi").geometry();
    const int32_t tab0 = form()->control("tabStampaElab").geometry().width;
    form()->move({g0.left, g0.top, g0.width + 400, g0.height + 400});
    EXPECT_EQ(form()->control("tabStampaElab").geometry().width, tab0 + 400);
    EXPECT_EQ(form()->control("cvdetMultiAzi").geometry(), grid0);
}

// Without a company grid the grid menu's tools are disabled; reached by code, each says that the window has none.
TEST_P(PrintJobGrids, TheGridToolsWithoutACompanyGrid) {
    start();
    ASSERT_TRUE(pj().GrigliaCorrente.isNothing());
    for (const char* tool : {"mnuInserisciRiga", "mnuInserisciRigaMezzo", "mnuEliminaRiga", "mnuTrovaGriglia", "mnuConfLayoutCom",
                             "mnuResetLayoutAsDef", "mnuSalvaLayoutComune", "expCSV", "expXLS"}) {
        SCOPED_TRACE(tool);
        // The window offers them disabled; reached anyway, each says that the window has no grid.
        EXPECT_FALSE(bar().tool("mnbGriglia", tool).enabled);
        forms::answers().clear();
        bar().click("mnbGriglia", tool);
        EXPECT_TRUE(asked().empty());
        EXPECT_THAT(noticeTexts(), ElementsAre(HasSubstr(": nessuna griglia in questa finestra.")));
    }
}

// On a multi-company form the tools act on the company grid: rows added and deleted, the
// layouts recorded with their levels, the list exported to a file; help and about go to their services.
TEST_P(PrintJobGrids, TheGridToolsActOnTheCompanyGrid) {
    startWithCompanies();
    auto& grid = form()->control<grids::clsGridDettWeb>("cvdetMultiAzi");
    ASSERT_EQ(grid.RowCount(), 2);
    const fs::path dir = fs::temp_directory_path() / ("orv-export-" + std::to_string(::getpid()));
    ::setenv("ORV_EXPORT_DIR", dir.c_str(), 1);
    struct Unset {
        fs::path dir;
        ~Unset() {
            ::unsetenv("ORV_EXPORT_DIR");
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } unset{dir};
    forms::answers().clear();
    for (const char* t : {"expCSV", "mnuConfLayoutAzi", "mnuResetLayoutAsVista", "mnuSalvaLayoutPro", "mnuTrovaGriglia"})
        bar().click("mnbGriglia", t);
    EXPECT_THAT(asked(), IsEmpty());
    EXPECT_THAT(grid.chiamate, ElementsAre("PersonalizzaLayOut(2)", "SetLayout(5)", "SalvaLayoutCorrente(1)", "ApriBoxTrova()"));
    const std::string written = "cod_azienda;des_azienda;flg_flag;flg_sogg_agg\r\nA1;Azienda A1;1;0\r\nA2;Azienda A2;1;0\r\n";
    EXPECT_EQ(slurp(dir / "cvdetMultiAzi.csv"), written);
    // The export names its file; the windows the grid cannot open here say so.
    EXPECT_THAT(noticeTexts(), ElementsAre("Griglia esportata nel file cvdetMultiAzi.csv della cartella " + dir.string() + ".",
                                           "Configurazione del layout: funzione non disponibile in questa installazione.",
                                           "Ripristino del layout: funzione non disponibile in questa installazione.",
                                           "Salvataggio del layout: funzione non disponibile in questa installazione.",
                                           "Trova: funzione non disponibile in questa installazione."));
    bar().click("mnbGriglia", "mnuInserisciRiga");
    EXPECT_EQ(grid.RowCount(), 3);
    // Exporting again asks before the file is replaced: No keeps it, Yes writes the rows shown now.
    forms::answers().clear();
    forms::answers().script(Variant(forms::mb::No));
    bar().click("mnbGriglia", "expCSV");
    EXPECT_THAT(asked(), ElementsAre("Il file " + (dir / "cvdetMultiAzi.csv").string() + " esiste già. Sostituirlo?"));
    EXPECT_EQ(slurp(dir / "cvdetMultiAzi.csv"), written);
    EXPECT_THAT(noticeTexts(), IsEmpty());
    forms::answers().script(Variant(forms::mb::Yes));
    bar().click("mnbGriglia", "expCSV");
    EXPECT_EQ(slurp(dir / "cvdetMultiAzi.csv"), written + ";;;\r\n");
    EXPECT_THAT(noticeTexts(), ElementsAre(HasSubstr("Griglia esportata nel file cvdetMultiAzi.csv")));
    grid.dataSource->MoveFirst();
    bar().click("mnbGriglia", "mnuEliminaRiga");
    EXPECT_EQ(grid.RowCount(), 2);
    forms::answers().clear();
    for (const char* t : {"miHAbout", "mnuSommario", "mnuGuidaInLinea", "mnuHomePage"}) bar().click("mnbHelp", t);
    EXPECT_THAT(noticeTexts(), ElementsAre("Informazioni su: funzione non disponibile in questa installazione.",
                                           "Sommario della guida: funzione non disponibile in questa installazione.",
                                           "Guida in linea: funzione non disponibile in questa installazione.",
                                           "Home page: funzione non disponibile in questa installazione."));
    EXPECT_THAT(vb::CStr(getProperty(pj().service("ORVClient_clsClient"), "Chiamate")), HasSubstr("VisualizzaAbout("));
    const std::string help = vb::CStr(getProperty(pj().service("ORVClientApp_clsHelpMTS"), "Chiamate"));
    EXPECT_THAT(help, HasSubstr("VisualizzaSommario("));
    EXPECT_THAT(help, HasSubstr(std::string("RiferimentoHelp(") + kSubVoce + ")"));
    EXPECT_THAT(help, HasSubstr("VisualizzaHelp("));
}

// A multi-company session takes the ticks as the user left them: none ticked stops the launch.
TEST_P(PrintJobGrids, AMultiCompanySessionWithNoCompanySelectedStopsTheLaunch) {
    startWithCompanies();
    form()->control("cmdDeselect").raise(forms::ctlev::Click);
    forms::answers().clear();
    forms::answers().script(Variant(forms::mb::OK));
    launch(printjob::mes::Elabora);
    EXPECT_THAT(asked(), ElementsAre(HasSubstr("Nessuna azienda selezionata per l'elaborazione")));
    EXPECT_THAT(traces("clsMultiAziProva | %"), IsEmpty());
    // Ticked again, the same session runs for both.
    form()->control("cmdSelect").raise(forms::ctlev::Click);
    forms::answers().clear();
    launch(printjob::mes::Elabora);
    EXPECT_THAT(asked(), IsEmpty());
    EXPECT_THAT(traces("clsMultiAziProva | %"), ElementsAre("clsMultiAziProva | A1,A2"));
}

// A multi-company form hands its company grid, at Init, its status-bar wrapper, its currency
// data, the libraries and the rights, and then the session values the grid works with.
TEST_P(PrintJobGrids, TheCompanyGridHoldsTheFormsSessionValues) {
    ::setenv("ORV_PARAMETRO_APPLICATIVO", "7", 1);
    letProperty(info_, "CodAzienda", Variant("A1"));
    letProperty(info_, "ModalitaOperativa", Variant(int16_t{32}));
    session(8);
    start(kMulti);
    ::unsetenv("ORV_PARAMETRO_APPLICATIVO");
    auto same = [](const Variant& a, const Variant& b) {
        const Variant &x = a.deref(), &y = b.deref();
        return x.holdsObject() && y.holdsObject() &&
               query<IUnknown>(x.asUnknown()).get() == query<IUnknown>(y.asUnknown()).get();
    };
    const grids::SessioneGriglia& s = form()->control<grids::clsGridDettWeb>("cvdetMultiAzi").sessione;
    EXPECT_EQ(s.nomeComponente, kMulti);
    EXPECT_EQ(s.codSubvoce, kSubVoce);
    ASSERT_TRUE(pj().cvstaBarraStato);
    EXPECT_TRUE(same(s.barraStato, latebound::asVariant(pj().cvstaBarraStato.get())));
    EXPECT_TRUE(same(s.datiValuta, pj().i_clsDatiValuta));
    EXPECT_TRUE(same(s.libraries, libraries_));
    EXPECT_TRUE(same(s.abilitazioni, pj().AbilitazioniProfiliUtenti));
    EXPECT_EQ(s.impostazioneAzienda, 32);
    EXPECT_THAT(s.parametriApplicativi, ElementsAre(7, 7, 7));
    EXPECT_EQ(s.percorsoBitmap, "");
    EXPECT_EQ(s.percorsoLayout, "");
    EXPECT_EQ(s.codAzienda, "A1");
    EXPECT_EQ(s.codUtente, vb::CStr(getProperty(info_, "CodUtente")));
    EXPECT_EQ(s.tipoUtente, vb::CStr(getProperty(info_, "TipoUtente")));
    EXPECT_EQ(s.moduli, vb::CStr(getProperty(info_, "ModuliAttivi")));
    EXPECT_EQ(s.decimaliImporti, vb::CInt(getProperty(pj().i_clsDatiValuta, "NumDecImpAmm")));
    EXPECT_TRUE(same(s.transazione, tx_));
    EXPECT_FALSE(s.vbaEnabled);
    EXPECT_TRUE(same(s.stato, latebound::asVariant(pj().i_Stato.get())));
}

// A caller whose window close is recorded among the closing calls.
class Chiamante final : public DispatchObject<Chiamante, IDispatch> {
public:
    static const ClassInfo& classInfo() {
        static const ClassInfo info =
            Members<Chiamante>("Chiamante", "", Guid{}, Guid{})
                .method("ChiusuraUser", {optParam("a1"), optParam("a2"), optByRefParam("a3")}, VarType::Empty,
                        [](Chiamante&, CallArgs&) {
                            forms::recordClosing("chiamante", "ChiusuraUser");
                            return Variant();
                        })
                .method("Chiudi", {}, VarType::Empty,
                        [](Chiamante&, CallArgs&) {
                            forms::recordClosing("riga", "Chiudi");
                            return Variant();
                        })
                .build();
        return info;
    }
};

// The unload takes the form's parts down in order: the text wrappers' lookups, the status-bar
// wrapper, the parameter and selection grids, the telephone call, the caller's close, the group
// rows, and the company grid last; the rows and the currency data are let go of.
TEST_P(PrintJobGrids, TheUnloadClosesItsPartsInOrder) {
    session(8);
    start(kMulti);
    const Ref<forms::FieldWrapper> nota = pj().classiVisuali().at(0);
    letProperty(latebound::asVariant(nota.get()), "LookUpAbilitata", Variant(true));
    pj().i_objVoip = Variant(CreateObject("ORVUrVoip.clsUrVoip"));
    pj().setUserCallBack(latebound::asVariant(make<Chiamante>().get()));
    pj().i_arrRigheElabGruppi.push_back(latebound::asVariant(make<Chiamante>().get()));
    forms::closingCalls().clear();
    form()->Unload();
    EXPECT_THAT(forms::closingCalls(),
                ElementsAre("txtdes_nota.Termina", "cvstaBarraStato.Termina", "usrGrigliaParametri1.Termina",
                            "usrGrigliaSelezioni1.Termina", "clsUrVoip.Chiusura", "chiamante.ChiusuraUser", "riga.Chiudi",
                            "cvdetMultiAzi.Termina"));
    EXPECT_TRUE(pj().i_arrRigheElabGruppi.empty());
    EXPECT_FALSE(pj().cvstaBarraStato);
    EXPECT_TRUE(pj().i_clsDatiValuta.isNothing());
    EXPECT_TRUE(pj().i_objVoip.isNothing());
}

INSTANTIATE_TEST_SUITE_P(Engines, PrintJobGrids, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
