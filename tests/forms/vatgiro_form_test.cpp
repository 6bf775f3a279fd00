// ORVURGenGiroIva.clsUrGenGiroIva created by ProgID over a real database on
// both engines: a start from the menu proposes today's periods and follows
// the periodicity and range rules; the posting tool runs the giro job of
// ORVBGGenGiroIva for the current company, in the foreground and queued for
// `orvhost jobs`, whose trace says what it posted; a queued multi-company run
// posts for the companies it was given, each once when another server takes
// the run over from a killed or paused one; a start from the VAT settlement takes
// its period and locks the period fields, a "Periodo" that names no quarter
// end included; the start by another program reads the sub-item's menu entry
// and opens the window for it or only prepares the run options; the tab pages.
#include <gmock/gmock.h>

#include "forms/printjob/printjob_form.h"
#include "forms/vatgiro/giro_rules.h"
#include "platform/ado/recordset.h"
#include "platform/forms/control.h"
#include "platform/forms/gest_stato.h"
#include "platform/forms/tab_control.h"
#include "platform/forms/toolbar.h"
#include "platform/settings/settings.h"
#include "suite/grids/grids.h"
#include "suite/indicators/indicator_service.h"
#include "tests/forms/instance_fixture.h"

namespace orv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr const char* kGiroEntry = "ORVURGenGiroIva.clsUrGenGiroIva";
constexpr const char* kGiroSubVoce = "CGGENGIROIVA";

// The calling program's form, as the window sees it: it is disabled while the
// window is open and told when the window closes.
class CallerForm final : public DispatchObject<CallerForm, IDispatch> {
public:
    static const ClassInfo& classInfo() {
        using T = CallerForm;
        static const ClassInfo info =
            Members<T>("CallerForm", "", Guid{}, Guid{})
                .get("Enabled", {}, VarType::Boolean, [](T& o, CallArgs&) { return Variant(o.enabled); })
                .let("Enabled", {param("v", VarType::Boolean)}, [](T& o, CallArgs& a) {
                    o.enabled = vb::CBool(a[0]);
                    return Variant();
                })
                .set("ElabPianifica", {param("v")}, [](T&, CallArgs&) { return Variant(); })
                .method("ChiusuraUser", {optParam("a1"), optParam("a2"), optByRefParam("a3")}, VarType::Empty,
                        [](T& o, CallArgs&) {
                            ++o.chiusure;
                            return Variant();
                        })
                .method("AbilChiamanteZoom", {optParam("a1"), optParam("a2")}, VarType::Empty,
                        [](T& o, CallArgs&) {
                            ++o.zoom;
                            return Variant();
                        })
                .build();
        return info;
    }
    bool enabled = true;
    int chiusure = 0, zoom = 0;
};

class VatGiro : public InstanceFixture {
protected:
    VatGiro() : InstanceFixture({kGiroEntry, kGiroSubVoce, "Giroconti IVA multi-azi."}) {}
    void SetUp() override {
        InstanceFixture::SetUp();
        if (HasFatalFailure()) return;
        // The tests' own menu entry and lists, in place of the sample ones.
        raw().execute("DELETE FROM SY_SUBVOCE WHERE cod_subvoce = ?", std::vector<Variant>{Variant(kGiroSubVoce)});
        auto list = [&](int numero, std::vector<std::pair<const char*, const char*>> items) {
            raw().execute("DELETE FROM SY_INDICATORI WHERE cod_colonna = ?", std::vector<Variant>{Variant(std::to_string(numero))});
            int n = 0;
            for (auto [code, des] : items)
                raw().execute("INSERT INTO SY_INDICATORI (cod_colonna, num_ordine, cod_valore, des_valore) VALUES (?, ?, ?, ?)",
                              std::vector<Variant>{Variant(std::to_string(numero)), Variant(int32_t{++n}),
                                                   code ? Variant(code) : Variant(Null{}), Variant(des)});
        };
        list(731, {{nullptr, ""}, {"C", "Contabilizzazione"}, {"S", "Stampa"}});
        list(439, {{nullptr, ""}, {"M", "Mensile"}, {"T", "Trimestrale"}, {"U", "Trimestrale (IV in febbraio)"}});
        std::vector<std::pair<const char*, const char*>> mesi{{nullptr, ""}};
        static const char* codes[] = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "13", "14"};
        for (const char* c : codes) mesi.emplace_back(c, c);
        list(71, mesi);
        list(72, mesi);
        list(1056, {{"1", "I"}, {"2", "II"}, {"3", "III"}, {"4", "IV"}, {"13", "XIII"}});
        list(1057, {{"1", "I"}, {"2", "II"}, {"3", "III"}, {"4", "IV"}, {"13", "XIII"}});
        for (auto [code, des] : {std::pair{"A1", "Alfa Spa"}, std::pair{"B2", "Beta Srl"}}) {
            raw().execute("INSERT INTO SY_AZIENDE (cod_azienda, des_azienda) VALUES (?, ?)",
                          std::vector<Variant>{Variant(code), Variant(des)});
            raw().execute("INSERT INTO SY_UTEAZI (cod_utente, cod_azienda) VALUES (?, ?)",
                          std::vector<Variant>{Variant(kUser), Variant(code)});
            raw().execute("INSERT INTO SY_MODULAZI (cod_azienda, cod_modulo) VALUES (?, 'COGE')",
                          std::vector<Variant>{Variant(code)});
        }
        letProperty(info_, "CodAzienda", Variant("A1"));
    }
    std::string combo(const char* name) { return form()->control<forms::ComboBox>(name).text(); }
    void choose(const char* name, const std::string& text) {
        auto& c = form()->control<forms::ComboBox>(name);
        c.setListIndex(c.find(text));
    }
    std::string textOf(const char* name) { return form()->control<forms::TextBox>(name).text(); }
    int16_t tick(const char* name) { return form()->control<forms::CheckBox>(name).value(); }
    bool enabled(const char* name) { return form()->control(name).enabled(); }
    bool tool(const char* name) { return form()->control<forms::Toolbar>("ActGestione").tool("tlbStandard", name).enabled; }
    void launch() {
        Variant bag = Variant::nothing();
        callWith(formVar_, "LanciaStampa", {Variant(printjob::mes::Elabora), Variant::byRef(bag)});
    }
    std::vector<std::string> giro() { return traces("ORVBGGenGiroIva | %"); }
    void companyGridOfTheLoad(bool multi);
    void queueMultiCompany(const std::vector<const char*>& aziende);
};

TEST_P(VatGiro, TheSetUpOpensWithTheTemplatesToolbarSteps) {
    expectToolbarSteps([this] { start(); });
}

TEST_P(VatGiro, AMenuStartProposesTodaysPeriodsAndTheRulesFollowTheFields) {
    start();
    const vatgiro::PeriodiDefault p = vatgiro::periodiDefault(vatgiro::today());
    EXPECT_EQ(form()->caption(), "Giroconti IVA ");
    EXPECT_EQ(combo("cboind_tipo_elab"), "Contabilizzazione");
    EXPECT_EQ(form()->control<forms::ComboBox>("cboind_tipo_elab").items().size(), 2u);  // no empty choice
    EXPECT_EQ(combo("cboind_period_iva"), "Tutti");
    EXPECT_EQ(combo("cboindPeriodoLiq"), p.mese);
    EXPECT_EQ(combo("cboindPeriodoLiq_fin"), p.mese);
    EXPECT_EQ(textOf("txtind_anno_fine"), p.annoMese);
    EXPECT_EQ(combo("cboind_trim_fin"), std::string(p.trimestre == "4" ? "IV" : p.trimestre == "1" ? "I" : p.trimestre == "2" ? "II" : "III"));
    EXPECT_EQ(form()->control<forms::ComboBox>("cboindPeriodoLiq").find("14"), -1);
    EXPECT_FALSE(enabled("txtind_anno_fine"));
    EXPECT_FALSE(enabled("txtind_anno_fine_trim"));
    // Posting: the run tool on, the print tools off.
    EXPECT_TRUE(tool("mnuElabora"));
    EXPECT_FALSE(tool("mnuStampa"));

    // Monthly: the quarterly range and the two interest/credit options go off; one month gives the 16th.
    choose("cboind_period_iva", "Mensile");
    EXPECT_EQ(tick("chkflg_cont_intrim"), 0);
    EXPECT_FALSE(enabled("chkflg_cont_intrim"));
    EXPECT_FALSE(enabled("cboind_trim_ini"));
    EXPECT_EQ(tick("chkflg_reg_mese"), 1);
    EXPECT_EQ(textOf("txtdat_registrazione"),
              vatgiro::dateText(vatgiro::DataRegistrazioneEntro16("M", p.mese, p.annoMese, "")));
    EXPECT_FALSE(enabled("txtdat_registrazione"));
    // The end-of-period flag clears the 16th and dates the last day of the month.
    form()->control<forms::CheckBox>("chkflg_reg_fineliq").setValue(1);
    EXPECT_EQ(tick("chkflg_reg_mese"), 0);
    const auto fine = vatgiro::fineMese(std::stoi(p.annoMese), std::stoi(p.mese));
    EXPECT_EQ(textOf("txtdat_registrazione"), vatgiro::dateText(fine));
    // Printing swaps the tools.
    choose("cboind_tipo_elab", "Stampa");
    EXPECT_FALSE(tool("mnuElabora"));
    EXPECT_TRUE(tool("mnuStampa"));
    EXPECT_FALSE(tool("mnuAnteprimaStampa"));

    // The closed window has let go of its wrappers: its fields run none of its rules.
    form()->Unload();
    choose("cboind_tipo_elab", "Contabilizzazione");
    EXPECT_FALSE(tool("mnuElabora"));
    formVar_ = Variant::nothing();
}

TEST_P(VatGiro, ThePostingRunsTheGiroJobForTheCurrentCompany) {
    start();
    choose("cboind_period_iva", "Mensile");
    // The company range typed on the page counts only in a multi-company session.
    form()->control<forms::TextBox>("txtcod_azienda_da").setText("B2");
    launch();
    EXPECT_EQ(forms::answers().asked().size(), 0u);
    const auto lines = giro();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], HasSubstr("ORVBGGenGiroIva | contabilizza | azienda A1 | periodicita M"));
}

TEST_P(VatGiro, AQueuedPostingIsRunByTheJobServer) {
    start("", "1");
    ASSERT_TRUE(vb::CBool(getProperty(formVar_, "BKG")));
    forms::answers().script(Variant(forms::mb::OK));  // "queued"
    launch();
    EXPECT_TRUE(giro().empty());
    const int32_t id = vb::CLng(scalar("SELECT MAX(prg_elab) FROM SY_CODA_ELAB"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(vb::CStr(scalar("SELECT cod_classe_elabora FROM SY_CODA_ELAB WHERE prg_elab = ?", {Variant(id)})),
              "ORVBGGenGiroIva.clsElabora");
    Outcome r = drain();
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("1 done, 0 failed"));
    EXPECT_THAT(giro(), ElementsAre(HasSubstr("ORVBGGenGiroIva | contabilizza | ")));
}

TEST_P(VatGiro, TheVatSettlementHandsItsPeriodOverAndLocksThePeriodFields) {
    struct Case {
        const char* name;
        const char* periodo;  // nullptr: no "Periodo"
        const char* trimestre;
    };
    const Case cases[] = {
        {"Periodo wins over the row", "6", "II"},
        {"Periodo 13", "13", "XIII"},
        {"a Periodo that is no number counts as absent", "giugno", "III"},
        {"no Periodo", nullptr, "III"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rs = ado::Recordset::create();
        rs->Fields().Append("ind_tipo_periodo", ado::DataType::VarWChar, 1);
        rs->Fields().Append("ind_periodo", ado::DataType::VarWChar, 2);
        rs->Fields().Append("num_anno", ado::DataType::Integer);
        rs->Open();
        rs->appendRow({Variant("T"), Variant("9"), Variant(int32_t{2017})});
        rs->MoveFirst();
        Variant bag(CreateObject("ORVObjectParam.clsParametriManager"));
        auto add = [&](const char* name, Variant v) {
            callWith(bag, "AggiungiVoce", {Variant(name), Variant(int32_t{0}), Variant(true), Variant(name), Variant(int32_t{3}), v});
        };
        add("TipoChiamante", Variant("P"));
        add("RsLiquidRiep", Variant(rs));
        if (c.periodo) add("Periodo", Variant(c.periodo));
        Variant us(CreateObject("ORVClientApp.clsCollection"));
        callWith(us, "Add", {bag, Variant("ObjectParam")});
        start("P", "0", us);
        EXPECT_EQ(combo("cboind_period_iva"), "Trimestrale");
        EXPECT_EQ(combo("cboind_trim_ini"), c.trimestre);
        EXPECT_EQ(combo("cboind_trim_fin"), c.trimestre);
        EXPECT_EQ(textOf("txtind_anno_ini_trim"), "2017");
        for (const char* f : {"cboind_period_iva", "cboindPeriodoLiq", "cboind_trim_ini", "cboind_trim_fin", "txtind_anno_ini_trim"})
            EXPECT_FALSE(enabled(f)) << f;
        EXPECT_TRUE(enabled("cboind_tipo_elab"));
        form()->Unload();
        formVar_ = Variant::nothing();
    }
}

// A company code decodes to its name; one that names no company of the user
// starts the company lookup on the company code, whose choice is decoded.
TEST_P(VatGiro, ACompanyCodeDecodesASearchTextSearchesAndAnyOtherUnknownCodeIsNamed) {
    raw().execute("INSERT INTO SY_AZIENDE (cod_azienda, des_azienda) VALUES ('B3', 'Gamma Snc')", {});  // not the user's
    start();
    auto type = [&](const char* value) {
        // As the field commits a typed value: the text, then its Validate event.
        form()->control<forms::TextBox>("txtcod_azienda_da").setText(value);
        Variant cancel(false);
        std::vector<Variant> args{Variant::byRef(cancel)};
        form()->control<forms::TextBox>("txtcod_azienda_da").raise(forms::ctlev::Validate, args);
    };
    type("B2");
    EXPECT_EQ(textOf("txtdes_azienda_da"), "Beta Srl");
    // "B*" is a search text: the lookup on the company code lists the companies beginning with "B" and
    // the first is chosen and decoded.
    forms::answers().script(Variant(int32_t{1}));
    // As a window shown without changes: the choice tells the state manager of one.
    auto& stato = *printForm().i_Stato;
    stato.setStato(forms::stato::Esistente);
    const size_t before = stato.eseguite().size();
    type("B*");
    // The choice, made while nothing had changed, tells the state manager that the grid and a field changed.
    EXPECT_EQ(std::vector<int16_t>(stato.eseguite().begin() + static_cast<std::ptrdiff_t>(before), stato.eseguite().end()),
              (std::vector<int16_t>{forms::operazione::Griglia, forms::operazione::Campo}));
    ASSERT_EQ(forms::answers().asked().size(), 1u);
    EXPECT_EQ(forms::answers().asked()[0].kind, "lookup");
    EXPECT_EQ(forms::answers().asked()[0].title, "Aziende");
    EXPECT_THAT(forms::answers().asked()[0].text, HasSubstr("1: B2 - Beta Srl\n2: B3 - Gamma Snc"));
    EXPECT_EQ(textOf("txtcod_azienda_da"), "B2");
    EXPECT_EQ(textOf("txtdes_azienda_da"), "Beta Srl");
    // A company that is not the user's, and a code no company has, are named as not decoded with the
    // code and the user; the field keeps the code and the description its last company.
    for (const char* codice : {"B3", "Z9"}) {
        SCOPED_TRACE(codice);
        forms::answers().clear();
        forms::answers().script(Variant(forms::mb::OK));
        type(codice);
        ASSERT_EQ(forms::answers().asked().size(), 1u);
        EXPECT_EQ(forms::answers().asked()[0].kind, "msgbox");
        EXPECT_THAT(forms::answers().asked()[0].text, HasSubstr("Il codice " + std::string(codice) + " non e' tra le aziende dell'utente " + kUser));
        EXPECT_EQ(textOf("txtcod_azienda_da"), codice);
        EXPECT_EQ(textOf("txtdes_azienda_da"), "Beta Srl");
    }
    // The user's company without the general ledger is refused by name, with no search.
    raw().execute("INSERT INTO SY_AZIENDE (cod_azienda, des_azienda) VALUES ('C4', 'Delta Srl')", {});
    raw().execute("INSERT INTO SY_UTEAZI (cod_utente, cod_azienda) VALUES (?, 'C4')", std::vector<Variant>{Variant(kUser)});
    raw().execute("INSERT INTO SY_MODULAZI (cod_azienda, cod_modulo) VALUES ('C4', 'COMAG')", {});
    forms::answers().clear();
    forms::answers().script(Variant(forms::mb::OK));
    type("C4");
    ASSERT_EQ(forms::answers().asked().size(), 1u);
    EXPECT_EQ(forms::answers().asked()[0].kind, "msgbox");
    EXPECT_THAT(forms::answers().asked()[0].text,
                HasSubstr("L'azienda dell'utente '" + std::string(kUser) +
                          "' non tiene la contabilita' richiesta: Contab. Ordinaria,Professionista o Semplificata"));
    EXPECT_EQ(textOf("txtcod_azienda_da"), "C4");
    EXPECT_EQ(textOf("txtdes_azienda_da"), "Beta Srl");
}

// The user's layout of the entry reaches the giro's own fields, and without
// layout rows the fields come back as the snapshot took them.
TEST_P(VatGiro, TheUsersLayoutSetsTheGiroFieldsAndTheSnapshotRestoresThem) {
    raw().execute("INSERT INTO SY_LAYOUT_STAMPE_ELAB (cod_subvoce, prg_subvoce, cdn_query, prg_riga, ind_layout, cod_campo_alias, "
                  "flg_disabilitato, flg_invisibile, des_valore_default) VALUES (?, 0, 0, 1, 'K', 'flg_elab_contsem', '1', '0', '1')",
                  std::vector<Variant>{Variant(kGiroSubVoce)});
    start();
    ASSERT_EQ(tick("chkflg_elab_contsem"), 0);
    callWith(formVar_, "SalvaStatoControlli", {});
    callWith(formVar_, "ImpostaDefaultUtente", {Variant(false)});
    EXPECT_EQ(tick("chkflg_elab_contsem"), 1);
    EXPECT_FALSE(enabled("chkflg_elab_contsem"));
    raw().execute("DELETE FROM SY_LAYOUT_STAMPE_ELAB", {});
    callWith(formVar_, "ImpostaDefaultUtente", {Variant(true)});
    EXPECT_EQ(tick("chkflg_elab_contsem"), 0);
    EXPECT_TRUE(enabled("chkflg_elab_contsem"));
}

// orvhost form starts the entry as the menu does; input lines choose the
// monthly periodicity and post, and the job's trace says for which company.
TEST_P(VatGiro, InputLinesOfOrvhostFormPostTheGiroEntries) {
    raw().execute("INSERT INTO SY_SUBVOCE (cod_subvoce, des_subvoce, cod_userservice, ind_tipo_elab) VALUES (?, ?, ?, 'B')",
                  std::vector<Variant>{Variant(kGiroSubVoce), Variant("Giroconti liquidazione IVA"), Variant(kGiroEntry)});
    Outcome r = hostForm({R"({"input":"choose","control":"cboind_period_iva","value":1})",
                          R"({"input":"tool","band":"tlbStandard","tool":"mnuElabora"})", R"({"input":"close"})"},
                         {{"ORV_AZIENDA", "A1"}});
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr(R"("form":"frmUrGenGiroIva")"));
    EXPECT_THAT(giro(), ElementsAre(HasSubstr("ORVBGGenGiroIva | contabilizza | azienda A1 | periodicita M")));
}

// In a multi-company session an input line edits the company grid's selection
// column as the user does: the posting then runs for the ticked companies
// only; a cell the grid lacks is refused and changes nothing, and so is a
// cell of the rows the grid shows for reading before the companies are
// searched, with a text about that row.
TEST_P(VatGiro, InputLinesOfOrvhostFormTickTheCompaniesOfAMultiCompanyPosting) {
    raw().execute("INSERT INTO SY_SUBVOCE (cod_subvoce, des_subvoce, cod_userservice, ind_tipo_elab) VALUES (?, ?, ?, 'B')",
                  std::vector<Variant>{Variant(kGiroSubVoce), Variant("Giroconti liquidazione IVA"), Variant(kGiroEntry)});
    auto cell = [](int row, const char* column, const char* value) {
        return std::string(R"({"input":"cell","control":"cvdetMultiAzi","row":)") + std::to_string(row) + R"(,"column":")" +
               column + R"(","value":")" + value + R"("})";
    };
    Outcome r = hostForm({R"({"input":"tab","control":"tabStampaElab","value":4})", cell(1, "flg_flag", "1"),
                          R"({"input":"click","control":"cmdRicercaAziende"})", cell(1, "flg_flag", "1"), cell(2, "flg_flag", "0"),
                          cell(3, "flg_flag", "1"), cell(1, "nessuna", "1"), R"({"input":"tab","control":"tabStampaElab","value":0})",
                          R"({"input":"choose","control":"cboind_period_iva","value":1})",
                          R"({"input":"tool","band":"tlbStandard","tool":"mnuElabora"})", R"({"input":"close"})"},
                         {{"ORV_AZIENDA", "A1"}, {"ORV_TIPO_SESSIONE", "8"}});
    ASSERT_EQ(r.rc, 0) << r.out << r.err;  // closed as asked, after the three refused lines
    EXPECT_THAT(r.out, HasSubstr("cvdetMultiAzi shows row 1 for reading only: its cells cannot be edited"));
    EXPECT_THAT(r.out, HasSubstr("cvdetMultiAzi has no row 3"));
    EXPECT_THAT(r.out, HasSubstr(R"(cvdetMultiAzi has no column \"nessuna\")"));
    EXPECT_THAT(giro(), ElementsAre(HasSubstr("azienda A1")));
}

// Queues through the runner of a multi-company posting a run for `aziende`;
// the range in the controls names the first company only.
void VatGiro::queueMultiCompany(const std::vector<const char*>& aziende) {
    Variant& tx = tx_;
    Variant& info = info_;
    Variant multi(CreateObject("ORVBGGenGiroIva.clsMultiAzi"));
    Variant opzioni(CreateObject("ORVSystem.clsElabOpzioni"));
    for (auto [name, value] : {std::pair{"ClasseElabora", "ORVBGGenGiroIva.clsElabora"},
                               std::pair{"ClasseCorrelazione", "ORVBGGenGiroIva.clsCrGenGiroIva"},
                               std::pair{"ClasseMultiAzi", "ORVBGGenGiroIva.clsMultiAzi"}, std::pair{"CodiceSubvoce", kGiroSubVoce},
                               std::pair{"IndTipoElab", "B"}})
        letProperty(opzioni, name, Variant(value));
    letProperty(opzioni, "MultiAzi", Variant(true));
    letProperty(opzioni, "BKG", Variant(true));
    letProperty(opzioni, "Esecuzione", Variant(printjob::esecuzione::Differita));
    Variant controlli = callWith(multi, "TornaControlliMultiAzi", {Variant::byRef(tx), Variant::byRef(info), Variant::byRef(opzioni)});
    Variant bag = callWith(multi, "TornaParametriMultiAzi", {Variant::byRef(tx), Variant::byRef(info), Variant::byRef(opzioni)});
    for (auto [key, value] : {std::pair{"cod_azienda_da", "A1"}, std::pair{"cod_azienda_a", "A1"}, std::pair{"ind_period_iva", "M"}})
        callWith(controlli, "ImpostaValore", {Variant(key), Variant(value)});
    auto scelte = ado::Recordset::create();
    scelte->Fields().Append("cod_azienda", ado::DataType::VarWChar, 10);
    scelte->Fields().Append("des_azienda", ado::DataType::VarWChar, 80);
    scelte->Fields().Append("flg_flag", ado::DataType::VarWChar, 1);
    scelte->Open();
    for (const char* azienda : aziende) scelte->appendRow({Variant(azienda), Variant(azienda), Variant("1")});
    scelte->MoveFirst();
    callWith(controlli, "AggiungiVoce",
             {Variant("detMultiAzi"), Variant(int32_t{4}), Variant(true), Variant("Elenco Aziende"), Variant(int32_t{3}), Variant(scelte)});
    Variant azione(int32_t{0});
    Variant bkg(CreateObject("ORVUtilitaBKG.clsUtilitaBKG"));
    ASSERT_TRUE(vb::CBool(callWith(bkg, "RecuperaElabActionBKG", {Variant("B"), Variant(""), Variant(true), Variant::byRef(azione)})));
    Variant formule(SafeArray(VarType::Variant)), parametri(SafeArray(VarType::Variant)), errori, warning;
    Variant where(""), sql(""), attiva(false), bloccanti(false), elabSystem = Variant::nothing(), pianifica = Variant::nothing();
    Variant selezione(scelte);
    ASSERT_TRUE(vb::CBool(callWith(multi, "AvviaElaboraMultiAzi",
                                   {Variant::byRef(controlli), Variant::byRef(formule), Variant::byRef(parametri), Variant::byRef(tx),
                                    Variant::byRef(azione), Variant::byRef(errori), Variant::byRef(warning), Variant::byRef(where),
                                    Variant::nothing(), Variant::byRef(info), Variant::byRef(opzioni), Variant::byRef(elabSystem),
                                    Variant::byRef(selezione), Variant::byRef(sql), Variant::byRef(attiva), Variant::byRef(bloccanti),
                                    Variant::byRef(bag), Variant::byRef(pianifica)})));
}

// The runner of a multi-company posting hands the companies it was given to a
// queued run too, whatever the range in the controls says.
TEST_P(VatGiro, AQueuedMultiCompanyRunPostsForTheCompaniesItWasGiven) {
    queueMultiCompany({"B2"});
    if (HasFatalFailure()) return;
    EXPECT_TRUE(giro().empty());
    Outcome r = drain();
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("1 done, 0 failed"));
    EXPECT_THAT(giro(), ElementsAre(HasSubstr("ORVBGGenGiroIva | contabilizza | azienda B2 | periodicita M")));
}

// A server killed, or paused past its lease, in the middle of a
// multi-company run, while another server takes the job over: the posting of
// every company commits once, with the run that holds the job.
TEST_P(VatGiro, AMultiCompanyRunTakenOverFromAKilledOrPausedServerPostsEachCompanyOnce) {
    expectTakenOverFromAKilledOrPausedServer([&] { queueMultiCompany({"A1", "B2"}); }, [&] {
        EXPECT_THAT(giro(), ElementsAre(HasSubstr("contabilizza | azienda A1 |"), HasSubstr("contabilizza | azienda B2 |")));
    });
}

// The menu entry of the giro posting, as another program's processing opens it.
class VatGiroFromProgram : public VatGiro {
protected:
    void SetUp() override {
        VatGiro::SetUp();
        if (HasFatalFailure()) return;
        raw().execute("INSERT INTO SY_SUBVOCE (cod_subvoce, cod_voce, des_subvoce, cod_userservice, ind_tipo_elab, des_rpt, "
                      "cdn_metaquery) VALUES (?, 'CGGIRO', 'Giroconti liquidazione IVA', ?, 'B', 'giro.rpt', 4)",
                      std::vector<Variant>{Variant(kGiroSubVoce), Variant(kGiroEntry)});
        raw().execute("INSERT INTO SY_QUERY_VOCE (cdn_query, cod_subvoce, des_query, des_rpt, txt_querydef) "
                      "VALUES (7, ?, 'Giroconti', '', 'SELECT * FROM SY_AZIENDE')",
                      std::vector<Variant>{Variant(kGiroSubVoce)});
        raw().execute("INSERT INTO SY_QUERY_UTEAZI (cod_voce, cdn_query, des_queryute, prg_queryute, cod_utente, cod_azienda) "
                      "VALUES ('CGGIRO', 7, 'Giroconti IVA multi-azi.', 1, '', '')",
                      {});
    }
    // The start; false `lancia` only prepares the run options, returned in `prepared`.
    void startFrom(const std::string& subvoce, bool lancia, const std::string& nomeReport = "") {
        entry_ = Variant(CreateObject(kGiroEntry));
        Variant errori, warning, util(CreateObject("ORVUtilitaAppMTS.clsUtilitaAppMTS")), pianifica = Variant::nothing();
        Variant nomi("cod_azienda|num_anno"), valori("A1|2017");
        prepared_ = Variant::nothing();
        callWith(entry_, "IUserObjectApplElab_AvviaElaborazioneRichiamataAppl",
                 {Variant::byRef(callerVar_), Variant(subvoce), Variant("CGLIQIVA"), Variant::byRef(libraries_), Variant::byRef(errori),
                  Variant::byRef(warning), Variant::byRef(tx_), Variant::byRef(util), Variant::byRef(info_), Variant::byRef(pianifica),
                  Variant::byRef(nomi), Variant::byRef(valori), Variant(nomeReport), Variant::byRef(objectParam_),
                  Variant::byRef(prepared_), Variant(lancia)});
        formVar_ = callWith(entry_, "frmAvvioStampaElab", {});
    }
    std::string voce(const char* name) { return vb::CStr(callWith(objectParam_, "Valore", {Variant(name)})); }

    Ref<CallerForm> caller_ = make<CallerForm>();
    Variant callerVar_ = Variant(Ref<IUnknown>(query<IUnknown>(caller_.get())));
    Variant objectParam_ = Variant::nothing(), prepared_ = Variant::nothing();
};

TEST_P(VatGiroFromProgram, WithoutOpeningTheWindowTheRunOptionsComeBackPrepared) {
    startFrom(kGiroSubVoce, false);
    EXPECT_TRUE(formVar_.isNothing());
    ASSERT_TRUE(prepared_.isObject());
    EXPECT_EQ(vb::CStr(getProperty(prepared_, "NomeReport")), "giro.rpt");
    EXPECT_EQ(vb::CStr(getProperty(prepared_, "DesQueryUte")), "Giroconti IVA multi-azi.");
    EXPECT_EQ(vb::CStr(getProperty(prepared_, "IndTipoElab")), "B");
    EXPECT_EQ(vb::CLng(getProperty(prepared_, "NumeroCopie")), 1);
    EXPECT_EQ(vb::CStr(getProperty(prepared_, "CodiceSubvoce")), kGiroSubVoce);
    EXPECT_TRUE(vb::CBool(getProperty(prepared_, "MultiAzi")));
    EXPECT_EQ(vb::CLng(getProperty(prepared_, "ModalitaEsecuzioneStampa")), printjob::mes::Elabora);
    // The caller's bag says who called whom, with the caller's fields.
    EXPECT_EQ(voce("subvoce_chiamante"), "CGLIQIVA");
    EXPECT_EQ(voce("subvoce_richiamata"), kGiroSubVoce);
    EXPECT_TRUE(vb::CBool(callWith(objectParam_, "Valore", {Variant("richiamato_appl")})));
    EXPECT_EQ(voce("nomi_campi"), "cod_azienda|num_anno");
    EXPECT_EQ(voce("valori_campi"), "A1|2017");
    EXPECT_TRUE(caller_->enabled);
}

TEST_P(VatGiroFromProgram, TheReportNameComesFromTheCallerTheUserQueryOrTheSubItem) {
    struct Case {
        const char* name;
        const char* argomento;
        const char* diQuery;
        const char* atteso;
    };
    const Case cases[] = {
        {"the caller's name wins", "mio.rpt", "utente.rpt", "mio.rpt"},
        {"then the user query's", "", "utente.rpt", "utente.rpt"},
        {"then the sub-item's", "", "", "giro.rpt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        raw().execute("UPDATE SY_QUERY_VOCE SET des_rpt = ? WHERE cdn_query = 7", std::vector<Variant>{Variant(c.diQuery)});
        objectParam_ = Variant::nothing();
        startFrom(kGiroSubVoce, false, c.argomento);
        EXPECT_EQ(vb::CStr(getProperty(prepared_, "NomeReport")), c.atteso);
    }
}

TEST_P(VatGiroFromProgram, AnEntryTheUserCannotOpenIsRefused) {
    struct Case {
        const char* name;
        const char* sql;  // what changes the menu entry
        const char* subvoce;
        int32_t errore;  // 0: no error
    };
    const Case cases[] = {
        {"a sub-item without menu entry", nullptr, "NESSUNA", static_cast<int32_t>(0x8004140D)},
        {"a sub-item code cannot widen the query", nullptr, "x' OR '1'='1", static_cast<int32_t>(0x8004140D)},
        {"another user's query", "UPDATE SY_QUERY_UTEAZI SET cod_utente = 'altro'", kGiroSubVoce, static_cast<int32_t>(0x8004140D)},
        {"another company's query", "UPDATE SY_QUERY_UTEAZI SET cod_azienda = 'B2'", kGiroSubVoce, static_cast<int32_t>(0x8004140D)},
        {"a batch entry without its program", "UPDATE SY_SUBVOCE SET cod_userservice = ''", kGiroSubVoce, static_cast<int32_t>(0x800413BA)},
        {"a report entry without its program", "UPDATE SY_SUBVOCE SET cod_userservice = '', ind_tipo_elab = 'R'", kGiroSubVoce, 0},
        {"the user's own query", "UPDATE SY_QUERY_UTEAZI SET cod_utente = 'tester', cod_azienda = 'A1'", kGiroSubVoce, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        raw().execute("UPDATE SY_QUERY_UTEAZI SET cod_utente = '', cod_azienda = ''", {});
        raw().execute("UPDATE SY_SUBVOCE SET cod_userservice = ?, ind_tipo_elab = 'B'", std::vector<Variant>{Variant(kGiroEntry)});
        if (c.sql) raw().execute(c.sql, {});
        objectParam_ = Variant::nothing();
        try {
            startFrom(c.subvoce, false);
            EXPECT_EQ(c.errore, 0);
            EXPECT_TRUE(prepared_.isObject());
        } catch (const ComError& e) {
            EXPECT_EQ(e.number(), c.errore) << e.description();
            EXPECT_EQ(e.source(), "ORVClientApp.clsClientApp");
        }
    }
    // A caller's user-service parameters that already carry "ObjectParam" cannot take the bag.
    raw().execute("UPDATE SY_SUBVOCE SET des_parametri_us = 'ObjectParam=1'", {});
    objectParam_ = Variant::nothing();
    EXPECT_THROW(startFrom(kGiroSubVoce, false), ComError);
}

// Opened for the calling program, the window disables that program's form,
// posts for the current company, closes itself after the run and gives the
// caller its form back.
TEST_P(VatGiroFromProgram, TheWindowOpensForTheCallerAndClosesAfterItsRun) {
    startFrom(kGiroSubVoce, true);
    ASSERT_FALSE(formVar_.isNothing());
    EXPECT_FALSE(caller_->enabled);
    EXPECT_EQ(vb::CStr(getProperty(formVar_, "TipoChiamante")), "P");
    EXPECT_EQ(form()->caption(), "Giroconti IVA ");
    // Whatever the caller handed over, the period fields are locked.
    EXPECT_FALSE(enabled("cboind_period_iva"));
    launch();
    EXPECT_THAT(giro(), ElementsAre(HasSubstr("ORVBGGenGiroIva | contabilizza | azienda A1 | ")));
    EXPECT_FALSE(form()->loaded());
    EXPECT_TRUE(caller_->enabled);
    EXPECT_EQ(caller_->chiusure, 1);
}

// The pages by session kind, caller kind and kind of entry; no grid of the
// query has parameters or selections here.
TEST_P(VatGiro, ThePagesFollowTheEntryTheSessionAndTheCaller) {
    struct Case {
        const char* name;
        const char* tipo;
        const char* report;
        int16_t sessione;
        const char* chiamante;
        const char* visibili;
        const char* page2Caption;
    };
    const Case cases[] = {
        {"a processing without report", "B", "", 0, "", "10000", "Parametri aggiuntivi"},
        {"a processing with a report", "B", "giro.rpt", 0, "", "10000", "Stampa"},
        {"a report entry shows only its print pages", "R", "giro.rpt", 0, "", "00000", "Stampa"},
        {"a multi-company session shows the companies", "B", "", 8, "", "10001", "Parametri aggiuntivi"},
        {"the VAT settlement's start never shows them", "B", "", 8, "P", "10000", "Parametri aggiuntivi"},
        {"an application caller still sees them", "B", "", 8, "Z", "10001", "Parametri aggiuntivi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        letProperty(info_, "TipoSessione", Variant(c.sessione));
        letProperty(opzioni_, "IndTipoElab", Variant(c.tipo));
        letProperty(opzioni_, "NomeReport", Variant(c.report));
        start(c.chiamante);
        EXPECT_EQ(vb::CStr(getProperty(formVar_, "VisibilitaTab")), c.visibili);
        EXPECT_FALSE(vb::CBool(getProperty(formVar_, "GrigliaVisibile")));
        auto& tab = form()->control<forms::TabControl>("tabStampaElab");
        EXPECT_EQ(tab.page(2).caption, c.page2Caption);
        // The session and the caller hide the company page without disabling it; a report entry disables it.
        EXPECT_EQ(tab.page(4).enabled, std::string(c.tipo) != "R");
        // A multi-company run's row commands act on the company grid.
        EXPECT_EQ(vb::CStr(getProperty(getProperty(formVar_, "GrigliaAttiva"), "Name")), "cvdetMultiAzi");
        form()->Unload();
        formVar_ = Variant::nothing();
        prepare();
    }
}

// A user query whose report has formulas and whose definition has a WHERE
// part shows its parameter page, and in a multi-company session its
// selection page; a start from the VAT settlement takes both grids out of
// the tab order.
TEST_P(VatGiro, AQueryWithFormulasAndSelectionsShowsItsGrids) {
    raw().execute("INSERT INTO SY_SUBVOCE (cod_subvoce, des_subvoce, cod_userservice, ind_tipo_elab, cdn_metareport) "
                  "VALUES (?, 'Giroconti', ?, 'B', 7)",
                  std::vector<Variant>{Variant(kGiroSubVoce), Variant(kGiroEntry)});
    raw().execute("INSERT INTO SY_METAREPORT (cdn_metareport, cod_formula, des_valori, des_descrizioni) VALUES (7, 'e_anno', '', '')", {});
    raw().execute("INSERT INTO SY_QUERY_VOCE (cdn_query, cod_subvoce, txt_querydef) VALUES (41, ?, ?)",
                  std::vector<Variant>{Variant(kGiroSubVoce), Variant("SELECT * FROM SY_AZIENDE WHERE SY_AZIENDE.cod_azienda <> ''")});
    codQuery_ = 41;
    struct Case {
        int16_t sessione;
        const char* chiamante;
        const char* visibili;
    };
    const Case cases[] = {{0, "", "10100"}, {8, "", "10111"}, {8, "P", "10100"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sessione) + c.chiamante);
        letProperty(info_, "TipoSessione", Variant(c.sessione));
        start(c.chiamante);
        EXPECT_EQ(vb::CStr(getProperty(formVar_, "VisibilitaTab")), c.visibili);
        EXPECT_TRUE(vb::CBool(getProperty(formVar_, "GrigliaVisibile")));
        for (const char* g : {"usrGrigliaParametri1", "usrGrigliaSelezioni1"})
            EXPECT_EQ(form()->control(g).tabStop(), std::string(c.chiamante) != "P") << g;
        form()->Unload();
        formVar_ = Variant::nothing();
        prepare();
    }
}

TEST_P(VatGiro, TheRestoreCommandPutsTheFieldsAndTheGridsBack) {
    raw().execute("INSERT INTO SY_SUBVOCE (cod_subvoce, des_subvoce, cod_userservice, ind_tipo_elab, cdn_metareport) "
                  "VALUES (?, 'Giroconti', ?, 'B', 7)",
                  std::vector<Variant>{Variant(kGiroSubVoce), Variant(kGiroEntry)});
    raw().execute("INSERT INTO SY_METAREPORT (cdn_metareport, cod_formula, des_valori, des_descrizioni) "
                  "VALUES (7, 'e_anno', '2025|2026', '2025|2026')", {});
    raw().execute("INSERT INTO SY_QUERY_VOCE (cdn_query, cod_subvoce, txt_querydef) VALUES (41, ?, ?)",
                  std::vector<Variant>{Variant(kGiroSubVoce), Variant("SELECT * FROM SY_AZIENDE WHERE SY_AZIENDE.cod_azienda <> ''")});
    codQuery_ = 41;
    letProperty(opzioni_, "NomeReport", Variant("giro.rpt"));  // the page keeps its caption "Stampa"
    start();
    expectRestore("chkflg_elab_contsem");
}

// The company grid's column event runs the processing-type rule again for
// the selection column only, its name compared as written.
TEST_P(VatGiro, OnlyAChangeInTheCompanyGridsSelectionColumnRunsTheProcessingTypeRuleAgain) {
    start();
    form()->control("cmdRicercaAziende").raise(forms::ctlev::Click);
    auto& griglia = form()->control<grids::clsGridDettWeb>("cvdetMultiAzi");
    ASSERT_GT(griglia.RowCount(), 0);
    griglia.dataSource->MoveFirst();  // the row the user edits
    struct Case {
        const char* colonna;
        const char* valore;
        bool regola;
    };
    const Case cases[] = {{"flg_flag", "0", true}, {"FLG_FLAG", "1", false}, {"des_azienda", "Altra Spa", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colonna);
        // A posting: the rule turns the run tool on.
        form()->control<forms::Toolbar>("ActGestione").tool("tlbStandard", "mnuElabora").enabled = false;
        griglia.ModificaCella(c.colonna, Variant(c.valore));
        EXPECT_EQ(tool("mnuElabora"), c.regola);
    }
    // Without a current row there is no cell to change.
    griglia.dataSource = nullptr;
    EXPECT_THROW(griglia.ModificaCella("flg_flag", Variant("1")), ComError);
}

// Started from the menu or by the VAT settlement, the window keeps its
// designed size with its tab control shown, and its first activation applies
// the saved placement; only the settlement's start clears the archive flag.
TEST_P(VatGiro, TheWindowShowsItsPagesAtItsFullSizeForTheMenuAndTheSettlement) {
    const std::string app = "ORV Software\\ORV", section = std::string("Programmi\\") + kGiroSubVoce + "\\Settings";
    for (const char* chiamante : {"", "P"}) {
        SCOPED_TRACE(std::string("caller '") + chiamante + "'");
        settings::SaveSetting(app, section, "FormTop", "200");
        settings::SaveSetting(app, section, "FormLeft", "300");
        settings::SaveSetting(app, section, "FormWidth", "12000");
        settings::SaveSetting(app, section, "FormHeight", "8000");
        letProperty(opzioni_, "Archivia", Variant(true));
        start(chiamante);
        EXPECT_EQ(form()->geometry().width, 10755);
        EXPECT_EQ(form()->geometry().height, 7305);
        EXPECT_TRUE(form()->control("tabStampaElab").visible());
        EXPECT_TRUE(printForm().TabMostrate());
        EXPECT_EQ(vb::CBool(getProperty(opzioni_, "Archivia")), std::string(chiamante) != "P");
        auto& tab = form()->control<forms::TabControl>("tabStampaElab");
        EXPECT_EQ(tab.page(0).caption, "Parametri");
        EXPECT_EQ(tab.page(1).caption, "Parametri");
        form()->Show();
        EXPECT_EQ(form()->geometry().left, 300);
        EXPECT_EQ(form()->geometry().width, 12000);
        EXPECT_EQ(form()->geometry().height, 8000);
        form()->Unload();
        formVar_ = Variant::nothing();
        prepare();
    }
}

// The load hands the companies of the range (empty: every company) to the
// grid through its second recordset and redraws it: the grid shows them for
// reading, while the form's own list, the one a launch takes, waits for
// "Ricerca Aziende", which makes that list the grid's data source. Outside a
// multi-company session the list is the current company alone.
TEST_P(VatGiro, TheCompanyGridShowsTheCompaniesTheLoadRead) {
    struct Case {
        const char* name;
        int sessione;
    };
    for (const Case& c : {Case{"multi-company session", 8}, Case{"session of one company", 0}}) {
        SCOPED_TRACE(c.name);
        close();
        prepare();
        letProperty(info_, "TipoSessione", Variant(int16_t(c.sessione)));
        companyGridOfTheLoad(c.sessione == 8);
    }
}

// The two select buttons under the company grid say what they do in their tool tips,
// which the window's description carries to the page.
TEST_P(VatGiro, TheSelectButtonsTellInTheirToolTipsWhatTheySelect) {
    start();
    for (auto [name, tip] : {std::pair{"cmdSelect", "Seleziona tutti gli archivi"}, std::pair{"cmdDeselect", "Deseleziona tutti gli archivi"}}) {
        SCOPED_TRACE(name);
        const forms::Json described = form()->control(name).describe();
        ASSERT_NE(described.get("toolTipText"), nullptr);
        EXPECT_EQ(described.get("toolTipText")->asString(), tip);
    }
}

void VatGiro::companyGridOfTheLoad(bool multi) {
    start();
    auto& griglia = form()->control<grids::clsGridDettWeb>("cvdetMultiAzi");
    Variant g(Ref<IUnknown>(query<IUnknown>(static_cast<IDispatch*>(&griglia))));
    EXPECT_TRUE(vb::CBool(getProperty(g, "Refresh")));
    EXPECT_FALSE(griglia.dataSource);
    EXPECT_FALSE(printForm().i_listaAziende.aziende);
    auto codici = [](const Ref<ado::Recordset>& rs) {
        std::vector<std::string> out;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) out.push_back(vb::CStr(rs->Fields(Variant("cod_azienda")).Value()));
        return out;
    };
    std::vector<std::string> tutte;
    for (auto rows = raw().query("SELECT cod_azienda FROM SY_AZIENDE ORDER BY cod_azienda", {}); rows->next();)
        tutte.push_back(vb::CStr(rows->value(0)));
    ASSERT_TRUE(griglia.mostrato());
    EXPECT_EQ(griglia.mostrato().get(), getProperty(g, "Recordset").asObject<ado::Recordset>().get());
    if (multi) EXPECT_THAT(codici(griglia.mostrato()), ::testing::UnorderedElementsAreArray(tutte));
    else EXPECT_THAT(codici(griglia.mostrato()), ElementsAre("A1"));
    EXPECT_THAT(tutte, ::testing::IsSupersetOf({"A1", "B2"}));
    form()->control("cmdRicercaAziende").raise(forms::ctlev::Click);
    ASSERT_TRUE(griglia.dataSource);
    EXPECT_EQ(griglia.mostrato().get(), printForm().i_listaAziende.aziende.get());
}

// Page 0 names its fields: each label and frame with its caption where the
// window shows it, the period fields in "Periodo da contabilizzare", the
// options and the registration date in "Parametri elaborazione".
TEST_P(VatGiro, PageZeroLabelsItsFieldsInTheirFrames) {
    start();
    struct Case {
        const char *control, *container, *caption;
    };
    for (const Case& c : {Case{"lblind_tipo_elab", "tabStampaElab", "Tipo di elaborazione"},
                          Case{"lblind_period_iva", "tabStampaElab", "Periodicità Iva"},
                          Case{"FrmPeriodi", "tabStampaElab", "Periodo da contabilizzare"},
                          Case{"lblperiodo_ini", "FrmPeriodi", "Da mese/anno"}, Case{"lblbarra_periodo_ini", "FrmPeriodi", "/"},
                          Case{"lblperiodo_fin", "FrmPeriodi", "A mese/anno"}, Case{"lblbarra_periodo_fin", "FrmPeriodi", "/"},
                          Case{"lbltrim_ini", "FrmPeriodi", "Da trimestre/anno"}, Case{"Label3", "FrmPeriodi", "/"},
                          Case{"lbltrim_fine", "FrmPeriodi", "A trimestre/anno"}, Case{"Label1", "FrmPeriodi", "/"},
                          Case{"FrmParametriElab", "tabStampaElab", "Parametri elaborazione"},
                          Case{"lbldat_registrazione", "FrmParametriElab", "Data registrazione"},
                          Case{"chkflg_reg_mese", "FrmParametriElab", "Registra entro il 16 del 1° mese / del 2° mese succ."}}) {
        SCOPED_TRACE(c.control);
        auto& ctl = static_cast<forms::Captioned&>(form()->control(c.control));
        ASSERT_NE(ctl.container(), nullptr);
        EXPECT_EQ(ctl.container()->name(), c.container);
        EXPECT_EQ(ctl.caption(), c.caption);
    }
    for (const char* campo : {"cboindPeriodoLiq", "txtind_anno_fine_trim"}) EXPECT_EQ(form()->control(campo).container()->name(), "FrmPeriodi");
    EXPECT_EQ(form()->control("txtdat_registrazione").container()->name(), "FrmParametriElab");
}

// The value lists are the indicator service's lists by number, by name and
// through the interface the form asks for; a number without a list gives none.
TEST_P(VatGiro, TheIndicatorServiceAnswersAListByItsNumber) {
    Variant servizio(CreateObject("ORVIndMTS.clsIndMTS"));
    auto testi = [](const Variant& lista) {
        std::vector<std::string> out;
        for (int32_t n = vb::CLng(getProperty(lista, "Count")), k = 1; k <= n; ++k) {
            std::vector<Variant> at{Variant(k)};
            const Variant voce = call(lista, "Item", at);
            const SafeArray& e = voce.asArray();
            out.push_back((e.at(0).isNull() ? std::string("(Null)") : vb::CStr(e.at(0))) + "=" + vb::CStr(e.at(1)));
        }
        return out;
    };
    EXPECT_THAT(testi(callWith(servizio, "Lista", {Variant(int32_t{731}), Variant::byRef(tx_), Variant::byRef(info_)})),
                ElementsAre("(Null)=", "C=Contabilizzazione", "S=Stampa"));
    auto liste = require<indicators::ListeNumerate>(servizio.asUnknown());
    EXPECT_THAT(testi(liste->Lista(439, tx_, info_)), ElementsAre("(Null)=", "M=Mensile", "T=Trimestrale", "U=Trimestrale (IV in febbraio)"));
    EXPECT_TRUE(testi(liste->Lista(9999, tx_, info_)).empty());
    // A list changed in the database reaches the next window's combo.
    raw().execute("UPDATE SY_INDICATORI SET des_valore = 'Registrazione' WHERE cod_colonna = '731' AND cod_valore = 'C'", {});
    start();
    EXPECT_EQ(combo("cboind_tipo_elab"), "Registrazione");
}

// What the set-up gives each kind of wrapper, read back from the wrappers.
TEST_P(VatGiro, EachWrapperTakesTheSettingsOfItsField) {
    raw().execute("INSERT INTO SY_DOMINI (cod_dominio, num_zeri_riemp) VALUES ('d_cod_anagra', 6)", {});
    start();
    auto wrapper = [&](const char* control) {
        std::vector<Variant> nome{Variant(control)};
        return getProperty(formVar_, "FieldWrapper", nome);
    };
    auto identity = [](const Variant& v) { return v.asUnknown().get(); };
    struct Case {
        const char* control;
        int16_t pagina;
        bool enabled;
        const char* etichetta;
        int32_t tipoDato = -1, lunghezza = -1;  // -1: a combo or a check box
        int16_t interi = 0;
        std::array<int16_t, 4> opzioni{};
        int32_t zeri = 0;
    };
    const Case cases[] = {
        {"txtind_anno_ini", 0, true, "Anno iniziale", 2, 4, 4, {1, 0, 0, 0}},
        // Locked by the registration flag that the load's period rules tick.
        {"txtdat_registrazione", 0, false, "Data registrazione", 4, 0, 0, {0, 0, 0, 0}},
        {"txtcod_azienda_da", 4, true, "Cod. Azienda", 0, 6, 0, {0, 0, 1, 0}, 6},
        {"txtdes_azienda_a", 4, false, "Descrizione 255", 0, 255, 0, {0, 0, 0, 0}},
        {"cboindPeriodoLiq", 0, true, "Mese iniziale"},
        {"cboind_tipo_elab", 0, true, "Tipo Elaborazione"},
        {"chkflg_reg_mese", 0, true, "Entro 16 1° mese/2° mese succ."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        const Variant w = wrapper(c.control);
        EXPECT_FALSE(vb::CBool(getProperty(w, "CampoDatabase")));
        EXPECT_EQ(identity(getProperty(w, "BarraStato")), static_cast<IUnknown*>(static_cast<IDispatch*>(printForm().cvstaBarraStato.get())));
        EXPECT_EQ(vb::CStr(getProperty(getProperty(w, "ControlloTab"), "Name")), "tabStampaElab");
        EXPECT_EQ(vb::CInt(getProperty(w, "NumeroTab")), c.pagina);
        EXPECT_FALSE(vb::CBool(getProperty(w, "VBAAbilitato")));
        EXPECT_EQ(vb::CBool(getProperty(w, "Enabled")), c.enabled);
        EXPECT_EQ(vb::CStr(getProperty(w, "Etichetta")), c.etichetta);
        EXPECT_EQ(vb::CStr(getProperty(w, "DescrizioneCampo")), c.etichetta);
        EXPECT_EQ(vb::CStr(getProperty(w, "NomeCampo")), "");
        if (c.tipoDato < 0) continue;
        EXPECT_EQ(vb::CLng(getProperty(w, "TipoDato")), c.tipoDato);
        EXPECT_EQ(vb::CLng(getProperty(w, "MaxLunghezza")), c.lunghezza);
        EXPECT_EQ(vb::CInt(getProperty(w, "NumInteri")), c.interi);
        int i = 0;
        for (const char* o : {"OpzioneA", "OpzioneB", "OpzioneC", "OpzioneD"}) EXPECT_EQ(vb::CInt(getProperty(w, o)), c.opzioni[i++]) << o;
        EXPECT_EQ(vb::CLng(getProperty(w, "ZeriRiempimento")), c.zeri);
    }
    // The month lists take the list option, the processing type does not.
    EXPECT_TRUE(vb::CBool(getProperty(wrapper("cboindPeriodoLiq"), "OpzioneLista")));
    EXPECT_FALSE(vb::CBool(getProperty(wrapper("cboind_tipo_elab"), "OpzioneLista")));
    // The company codes look up the company code under their own keys.
    const Variant a = wrapper("txtcod_azienda_a");
    EXPECT_TRUE(vb::CBool(getProperty(a, "LookUpAbilitata")));
    for (auto [name, value] : {std::pair{"ColonnaRitornoLookUp", "cod_azienda"}, std::pair{"CampoRitornoLookUp", "cod_azienda_a"},
                               std::pair{"ColonnaFiltroLookUp", "cod_azienda"}, std::pair{"CampoFiltroLookUp", "cod_azienda_a"}})
        EXPECT_EQ(vb::CStr(getProperty(a, name)), value) << name;
    // Each company label is tied to its code field.
    for (auto [label, field] : {std::pair{"lblcod_azienda_da", "txtcod_azienda_da"}, std::pair{"lblcod_azienda_a", "txtcod_azienda_a"}})
        EXPECT_EQ(identity(getProperty(wrapper(label), "CampoAssociato")), identity(wrapper(field))) << label;
}

// An application caller ("Z") hears only that the window closed: its zoom is not given back.
TEST_P(VatGiro, AnApplicationCallerIsToldOfTheCloseOnly) {
    auto caller = make<CallerForm>();
    Variant callback(Ref<IUnknown>(query<IUnknown>(caller.get())));
    entry_ = Variant(CreateObject(kGiroEntry));
    Variant ind(int16_t{0}), pianifica = Variant::nothing();
    callWith(entry_, "Avvia",
             {Variant::byRef(callback), Variant(int32_t{0}), Variant("Z"), Variant(""), Variant::nothing(), Variant::nothing(),
              Variant::byRef(libraries_), Variant::byRef(opzioni_), Variant(false), Variant::nothing(), Variant::byRef(ind),
              Variant::byRef(pianifica), Variant(false), Variant("0")});
    formVar_ = callWith(entry_, "frmAvvioStampaElab", {});
    callWith(entry_, "Termina", {Variant(false)});
    EXPECT_FALSE(form()->loaded());
    EXPECT_EQ(caller->chiusure, 1);
    EXPECT_EQ(caller->zoom, 0);
    EXPECT_TRUE(caller->enabled);
}

INSTANTIATE_TEST_SUITE_P(Engines, VatGiroFromProgram, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

INSTANTIATE_TEST_SUITE_P(Engines, VatGiro, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
