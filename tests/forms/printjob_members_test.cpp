// The print/processing form's public members reached by name, through the
// automation layer, on the test component ORVTestPrintJob.clsUrProva created
// by ProgID over a real database: the state properties (where each value
// lands: the form, the run options), the read-only ones refusing a let, the
// group role and the archive tests, and a call of each public method with its
// effect: the set-up, the where clause, the fixed report parameters merged
// into the parameter grid's formulas (after the user query's definition was
// taken apart with all seventeen arguments of the query builder), the phases,
// the saved settings and the company grid emptied; and the company page's
// buttons bringing their page to the front when they take the focus.
#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>

#include "forms/printjob/printjob_form.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/control.h"
#include "platform/forms/tab_control.h"
#include "suite/grids/grids.h"
#include "tests/forms/printjob_fixture.h"
#include "tests/support/expect_error.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

constexpr const char* kFissa = "VN_ANTICIPI.cod_azienda = 'A1'";

class PrintJobMembers : public PrintJobFixture {
protected:
    void SetUp() override {
        PrintJobFixture::SetUp();
        if (HasFatalFailure()) return;
        useExportFolder();
    }
    void start() {
        PrintJobFixture::start(kTestPrintJob, "", "0", kFissa);
        ASSERT_TRUE(isForm());
    }
    void exec(const std::string& sql, std::vector<Variant> values) { raw().execute(sql, values); }
    Variant get(const char* name) { return getProperty(formVar_, name); }
    Variant run(const char* name, std::vector<Variant> args = {}) { return callWith(formVar_, name, std::move(args)); }
    printjob::PrintJobForm& pj() { return static_cast<printjob::PrintJobForm&>(*form()); }
    forms::TextBox& nota() { return form()->control<forms::TextBox>("txtdes_nota"); }
};

// Each property: the value let by name comes back by name, and lands where it lives.
TEST_P(PrintJobMembers, EachStatePropertyStoresWhereItLivesAndReadsBack) {
    struct Case {
        const char* name;
        Variant value;
        const char* option;  // the run options' property that holds it, nullptr for the form
        Variant stored;      // what that property then reads
    };
    const std::vector<Case> cases{
        {"Terminato", Variant(true), nullptr, {}},
        {"VBAEnabled", Variant(true), nullptr, {}},
        {"NumeroCopieDefault", Variant(int16_t{3}), nullptr, {}},
        {"DefaultBKG", Variant("1"), nullptr, {}},
        {"DefaultOutputMultipli", Variant(int32_t{2}), nullptr, {}},
        {"ElaborazioneAbilitata", Variant(false), nullptr, {}},
        {"NomeTestCase", Variant("caso"), nullptr, {}},
        {"NomeStampante", Variant("Ufficio 2"), "NomeStampante", Variant("Ufficio 2")},
        {"DesProgramma", Variant("Anticipi del mese"), "DesQueryUte", Variant("Anticipi del mese")},
        {"SolaLettura", Variant(true), "SolaLettura", Variant(true)},
        {"BKG", Variant(true), "BKG", Variant(true)},
        {"MultiAzi", Variant(true), "MultiAzi", Variant(true)},
        {"CodSubvoce", Variant("ALTRA"), "CodiceSubvoce", Variant("ALTRA")},
        {"ElabGruppi", Variant(true), "RuoloElabGruppi", Variant(int32_t{1})},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        letProperty(formVar_, c.name, c.value);
        EXPECT_EQ(vb::CStr(get(c.name)), vb::CStr(c.value));
        if (c.option) {
            EXPECT_EQ(vb::CStr(getProperty(opzioni_, c.option)), vb::CStr(c.stored));
        }
    }
    EXPECT_TRUE(pj().Terminato);
    EXPECT_EQ(pj().NumeroCopieDefault, 3);
    EXPECT_FALSE(pj().i_Stato->elaborazioneAbilitata);
    EXPECT_FALSE(vb::CBool(get("ChiamataDaElabGruppi")));  // role 1 drives a group, it was not called by one

    // Read-only: the value of the form's set-up or of its component, and no let.
    EXPECT_EQ(vb::CStr(get("NomeComponente")), kTestPrintJob);
    EXPECT_EQ(vb::CLng(get("ProgQueryUtente")), 0);
    EXPECT_EQ(vb::CStr(get("DesParametriQuery")), "");
    for (const char* name : {"NomeComponente", "ProgQueryUtente", "DesParametriQuery", "ChiamataDaElabGruppi", "ArchiviazioneGestita",
                             "ArchiviazioneGestitaEAbilitata"}) {
        SCOPED_TRACE(name);
        expectError([&] { letProperty(formVar_, name, Variant(int32_t{1})); }, std::nullopt);
    }
}

TEST_P(PrintJobMembers, TheGroupRoleAndTheArchiveTests) {
    exec("INSERT INTO SY_DO_REPORT (cod_subvoce, prg_subvoce, des_docum_report) VALUES (?, 1, 'Documento')", {Variant(kSubVoce)});
    letProperty(info_, "ModuliAttivi", Variant("DOCUMENTALE"));
    start();
    EXPECT_TRUE(vb::CBool(get("ArchiviazioneGestita")));
    EXPECT_TRUE(vb::CBool(get("ArchiviazioneGestitaEAbilitata")));
    // A window called by a group processing: no archive; ElabGruppi := False clears the role.
    letProperty(opzioni_, "RuoloElabGruppi", Variant(int32_t{2}));
    EXPECT_TRUE(vb::CBool(get("ChiamataDaElabGruppi")));
    EXPECT_FALSE(vb::CBool(get("ArchiviazioneGestita")));
    EXPECT_FALSE(vb::CBool(get("ArchiviazioneGestitaEAbilitata")));
    letProperty(formVar_, "ElabGruppi", Variant(false));
    EXPECT_EQ(vb::CLng(getProperty(opzioni_, "RuoloElabGruppi")), 0);
    EXPECT_FALSE(vb::CBool(get("ChiamataDaElabGruppi")));
    EXPECT_TRUE(vb::CBool(get("ArchiviazioneGestita")));
    // No document of the sub-item: nothing to archive.
    exec("DELETE FROM SY_DO_REPORT", {});
    EXPECT_FALSE(vb::CBool(get("ArchiviazioneGestita")));
}

TEST_P(PrintJobMembers, TheSetUpAndTheWhereMethods) {
    start();
    // Inizializza takes fresh run options and the user query's pair.
    Variant nuove(CreateObject("ORVSystem.clsElabOpzioni"));
    letProperty(nuove, "CodiceSubvoce", Variant("NUOVA"));
    Variant parametriUs(CreateObject("ORVClientApp.clsCollection"));
    callWith(parametriUs, "Add", {Variant(SafeArray::of({Variant("FWK_MENU_QUERYUTE"), Variant(int32_t{17})})), Variant("FWK_MENU_QUERYUTE")});
    Variant vbaGest = Variant::nothing(), vba = Variant::nothing(), pianifica = Variant::nothing();
    run("Inizializza", {libraries_, Variant::byRef(nuove), Variant::byRef(parametriUs), Variant::byRef(vbaGest), Variant::byRef(vba),
                        Variant::byRef(pianifica)});
    EXPECT_EQ(vb::CStr(get("CodSubvoce")), "NUOVA");
    EXPECT_EQ(vb::CLng(get("ProgQueryUtente")), 17);

    // The where methods fill their by-reference arguments; the fixed where is joined in parentheses.
    struct Case {
        const char* method;
        const char* where;
        const char* joined;
        const char* orderBy;  // after the call
    };
    for (const Case& c : {Case{"CaricaWhereGestioni", "a = 1", "(a = 1)\nAND (VN_ANTICIPI.cod_azienda = 'A1')", "tenuto"},
                          Case{"CaricaWhereGestioni", "", kFissa, "tenuto"},
                          Case{"CaricaWhereParametri", "", kFissa, ""}}) {  // the selection grid's order, none here
        SCOPED_TRACE(std::string(c.method) + " / " + c.where);
        Variant where(c.where), orderBy("tenuto"), parametri = Variant::nothing();
        run(c.method, {Variant::byRef(where), Variant::byRef(orderBy), Variant::byRef(parametri)});
        EXPECT_EQ(vb::CStr(where), c.joined);
        EXPECT_EQ(vb::CStr(orderBy), c.orderBy);
    }
}

// The fixed report parameters over the parameter grid of user query 41: each
// whose formula the grid offers takes its value and moves to the end of both
// lists; a listed value is described with " (formula fissa)"; a name of
// another case, or one the grid lacks, is dropped.
TEST_P(PrintJobMembers, TheFixedReportParametersMergeIntoTheGridsFormulas) {
    exec("INSERT INTO SY_SUBVOCE (cod_subvoce, cod_voce, des_subvoce, ind_tipo_elab, cdn_metareport) VALUES (?, ?, 'Stampa anticipi', 'R', 7)",
         {Variant(kSubVoce), Variant(kSubVoce)});
    exec("INSERT INTO SY_METAREPORT (cdn_metareport, cod_formula, des_valori, des_descrizioni) VALUES (7, 'e_tipo', 'S|N', ?)",
         {Variant("Sì|No")});
    exec("INSERT INTO SY_METAREPORT (cdn_metareport, cod_formula, des_valori, des_descrizioni) VALUES (7, 'e_anno', '', '')", {});
    exec("INSERT INTO SY_QUERY_VOCE (cdn_query, cod_subvoce, txt_querydef) VALUES (41, ?, 'SELECT * FROM VN_ANTICIPI')",
         {Variant(kSubVoce)});
    codQuery_ = 41;
    letProperty(info_, "TipoSessione", Variant(int16_t{8}));
    auto builderCalls = [] { return vb::CStr(getProperty(Variant(CreateObject("ORVQueryBuilder.clsUsQueryWizard")), "ChiamateDellaClasse")); };
    const std::string before = builderCalls();
    start();
    // The user query's definition was taken apart with every argument of the query builder.
    EXPECT_EQ(builderCalls().substr(before.size()), "ScomponiQuery(17)\n");
    const auto& griglia = form()->control<grids::usrGrigliaParametri>("usrGrigliaParametri1");
    ASSERT_EQ(griglia.parametri.size(), 2u);
    ASSERT_EQ(griglia.parametri[0].first, "e_anno");
    auto pair = [](const char* n, const char* v) { return Variant(SafeArray::of({Variant(n), Variant(v)})); };
    pj().ParametriReport = Variant(SafeArray::of({pair("E_TIPO", "S"), pair("e_anno", "2025"), pair("e_manca", "x"), pair("e_tipo", "N")}));
    Variant formule = Variant::nothing(), parametri = Variant::nothing();
    run("CaricaFormuleParametri", {Variant::byRef(formule), Variant::byRef(parametri)});
    std::vector<std::string> f, p;
    for (const Variant& x : formule.asArray().data()) f.push_back(vb::CStr(getProperty(x, "Name")) + "=" + vb::CStr(getProperty(x, "Value")));
    for (const Variant& x : parametri.asArray().data()) p.push_back(vb::CStr(getProperty(x, "Nome")) + ": " + vb::CStr(getProperty(x, "Descrizione")));
    EXPECT_THAT(f, ElementsAre("e_anno=2025", "e_tipo=N"));
    EXPECT_THAT(p, ElementsAre("e_anno: " + griglia.parametri[0].second, "e_tipo: No (formula fissa)"));
}

TEST_P(PrintJobMembers, ThePhasesTheSavedSettingsAndTheCompanyGridByName) {
    exec("INSERT INTO SY_OPZIONI_UTENTE (cod_utente, cod_opzione, des_valore) VALUES (?, 'salva_impostazioni_stampe_elab', '1')",
         {Variant(kUser)});
    start();
    EXPECT_TRUE(vb::CBool(run("EseguiFase0")));
    Variant azione(int32_t{0});
    EXPECT_TRUE(vb::CBool(run("RecuperaElabActionBKG", {Variant("R"), Variant("anticipi.rpt"), Variant(false), Variant::byRef(azione)})));
    EXPECT_NE(vb::CLng(azione) & 0x20, 0);  // a report entry prints
    Variant errori;
    EXPECT_TRUE(vb::CBool(run("CaricaParametriEsporta", {Variant(""), Variant::byRef(opzioni_), Variant::byRef(errori)})));
    letProperty(opzioni_, "ModalitaEsecuzioneStampa", Variant(printjob::mes::Anteprima));
    Variant parametri = Variant(SafeArray(VarType::Variant));
    EXPECT_TRUE(vb::CBool(run("EseguiFase2", {Variant::byRef(opzioni_), Variant::byRef(parametri), Variant::byRef(errori), azione})));

    // The saved settings of the test case the form names, written and read back.
    letProperty(formVar_, "NomeTestCase", Variant("caso9"));
    nota().setText("salvata");
    run("Save_Xml_Default_Stampe_Elab");
    nota().setText("cambiata");
    run("Load_Xml_Default_Stampe_Elab");
    EXPECT_EQ(nota().text(), "salvata");
    form()->Unload();

    // The company grid of a multi-company form, emptied by name.
    for (const char* az : {"A1", "A2"})
        exec("INSERT INTO SY_AZIENDE (cod_azienda, des_azienda) VALUES (?, ?)", {Variant(az), Variant(std::string("Azienda ") + az)});
    PrintJobFixture::start("ORVTestPrintJob.clsUrProvaMulti", "", "0", "");
    form()->control<forms::TextBox>("txtcod_azienda_da").setText("A1");
    form()->control("cmdRicercaAziende").raise(forms::ctlev::Click);
    auto& grid = form()->control<grids::clsGridDettWeb>("cvdetMultiAzi");
    ASSERT_EQ(grid.RowCount(), 2);
    run("SvuotaGrigliaAnagrafiche");
    EXPECT_LE(grid.RowCount(), 0);
    EXPECT_EQ(pj().i_listaAziende.aziende, nullptr);
}

// A button of the company page that takes the focus brings the page to the front.
TEST_P(PrintJobMembers, TheCompanyPagesButtonsBringItsPageToTheFront) {
    letProperty(info_, "TipoSessione", Variant(int16_t{8}));
    letProperty(opzioni_, "IndTipoElab", Variant("B"));
    PrintJobFixture::start("ORVTestPrintJob.clsUrProvaMulti", "", "0", "");
    ASSERT_TRUE(isForm());
    auto& tab = form()->control<forms::TabControl>("tabStampaElab");
    const int16_t pagina = printjob::IndiceTab(tab, "Multi azienda");
    ASSERT_GE(pagina, 0);
    for (const char* name : {"cmdRicercaAziende", "cmdSelect", "cmdDeselect"}) {
        SCOPED_TRACE(name);
        tab.setTab(0);
        form()->control(name).raise(forms::ctlev::GotFocus);
        EXPECT_EQ(tab.tab(), pagina);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, PrintJobMembers, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
