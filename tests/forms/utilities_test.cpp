// The company-utilities window ORVURUtilitaAzi.clsUrUtilitaAzi, created by
// ProgID over a real database on both engines: which utilities each set of
// active modules offers; the flags that reach the controls bag, with the
// deletion of unused open items forced only without the open-items module;
// the dependent boxes; a foreground run whose procedures the database
// records; a deferred run queued and run by `orvhost jobs`; the tab pages;
// the related program of a field, looked up under this component.
#include <gmock/gmock.h>

#include <algorithm>
#include <set>

#include "platform/forms/control.h"
#include "platform/forms/tab_control.h"
#include "tests/forms/instance_fixture.h"

namespace orv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

constexpr const char* kUtilitiesEntry = "ORVURUtilitaAzi.clsUrUtilitaAzi";
constexpr const char* kUtilitiesSubVoce = "UTILAZI";

// The 28 keys in registration order and the box of each.
const std::vector<std::string> kKeys{
    "flg_utilita_cont", "flg_utilita_cont_chiusi", "flg_utilita_mag", "flg_utilita_ord", "flg_utilita_part",
    "flg_utilita_fatt", "flg_utilita_provvi", "flg_utilita_canc_tmp", "flg_utilita_canc_partite", "flg_utilita_saldiIVA",
    "flg_utilita_progNumAzi", "flg_utilita_progNumCom", "flg_schede_art", "flg_varianti_art", "flg_prezzo_acq",
    "flg_allinea_crm", "flg_sincro_srv_std", "flg_sto_prezzi", "flg_saldi_fidelity", "flg_utilita_saldiIVAMargine",
    "flg_IVAesigDiff", "flg_FIFO", "flg_CONTRIB", "flg_utilita_volume", "flg_utilita_saldiIVA_sto", "flg_saldi_comm",
    "flg_controp_param", "flg_dich_int"};
std::string box(const std::string& key) { return key == "flg_CONTRIB" ? "chkflg_contrib" : "chk" + key; }

// The program that opened the window: the callbacks it receives, each as "Name"
// (its Enabled property as "Enabled=True" or "Enabled=False").
class Caller final : public DispatchObject<Caller, IDispatch> {
public:
    static const ClassInfo& classInfo() {
        static const ClassInfo info = [] {
            Members<Caller> m("Caller", "", Guid{}, Guid{});
            m.get("Enabled", {}, VarType::Boolean, [](Caller& o, CallArgs&) { return Variant(o.enabled); });
            m.let("Enabled", {param("v", VarType::Boolean)}, [](Caller& o, CallArgs& a) {
                o.enabled = vb::CBool(a[0]);
                o.calls.push_back(o.enabled ? "Enabled=True" : "Enabled=False");
                return Variant();
            });
            for (const char* name : {"AbilChiamanteZoom", "ChiusuraUser"})
                m.method(name, {optParam("a1"), optParam("a2"), optByRefParam("a3")}, VarType::Empty, [name](Caller& o, CallArgs&) {
                    o.calls.push_back(name);
                    return Variant();
                });
            return m.build();
        }();
        return info;
    }
    bool enabled = true;
    std::vector<std::string> calls;
};

class Utilities : public InstanceFixture {
protected:
    Utilities() : InstanceFixture({kUtilitiesEntry, kUtilitiesSubVoce, " Utilità Azienda"}) {}

    // Opens the window for a company whose active modules are `moduli`.
    void start(const std::string& moduli, const std::string& defaultBKG = "0", const std::string& tipo = "B") {
        close();
        letProperty(info_, "ModuliAttivi", Variant(moduli));
        prepare();
        letProperty(opzioni_, "IndTipoElab", Variant(tipo));
        InstanceFixture::start("", defaultBKG);
    }
    forms::CheckBox& check(const std::string& key) const { return form()->control<forms::CheckBox>(box(key)); }
    void tick(const std::string& key, int value) {
        input(R"({"input":"tick","control":")" + box(key) + R"(","value":)" + std::to_string(value) + "}");
    }
    void elabora() { input(R"({"input":"tool","band":"tlbStandard","tool":"mnuElabora"})"); }
    std::vector<std::string> offered() const {
        std::vector<std::string> out;
        for (const std::string& k : kKeys)
            if (check(k).visible()) out.push_back(k);
        return out;
    }
    // The flags as ControlliToParametri writes them into the controls bag.
    std::string flag(const std::string& key) {
        callWith(formVar_, "ControlliToParametri", {});
        return vb::CStr(callWith(getProperty(formVar_, "ControlliUser"), "Valore", {Variant(key)}));
    }
    std::vector<std::string> procedures() {
        std::vector<std::string> out;
        auto rows = raw().query("SELECT des_trace FROM SY_TRACE WHERE des_trace NOT LIKE 'FWK_%' ORDER BY prg_trace", {});
        while (rows->next()) out.push_back(vb::CStr(rows->value(0)));
        return out;
    }
};

// Always offered, whatever the company's modules.
const std::vector<std::string> kUngated{"flg_utilita_fatt",   "flg_utilita_canc_tmp", "flg_utilita_progNumAzi",
                                        "flg_utilita_progNumCom", "flg_sincro_srv_std", "flg_utilita_volume",
                                        "flg_dich_int"};

TEST_P(Utilities, EachUtilityIsOfferedOnlyWhenOneOfItsModulesIsActive) {
    struct Case {
        const char* moduli;
        std::vector<std::string> more;  // offered beside the ungated seven
    };
    const std::vector<Case> cases{
        {"", {}},
        {"COGE", {"flg_utilita_cont", "flg_utilita_cont_chiusi", "flg_utilita_saldiIVA", "flg_IVAesigDiff", "flg_FIFO"}},
        {"COMAG", {"flg_utilita_mag", "flg_schede_art", "flg_prezzo_acq", "flg_sto_prezzi", "flg_controp_param"}},
        // A gate of several modules opens on any one of them.
        {"PREVEN|SCADENZE|ESIGIP", {"flg_utilita_ord", "flg_utilita_part", "flg_saldi_comm"}},
        {"PARTITE", {"flg_utilita_part", "flg_utilita_canc_partite"}},
        {"PROVVI|VARIANTI|CRM|FIDELITY|REGIVA|CONTRIBUTI",
         {"flg_utilita_provvi", "flg_varianti_art", "flg_allinea_crm", "flg_saldi_fidelity", "flg_utilita_saldiIVAMargine",
          "flg_CONTRIB"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moduli);
        start(c.moduli);
        std::set<std::string> want(kUngated.begin(), kUngated.end());
        want.insert(c.more.begin(), c.more.end());
        std::vector<std::string> expected;
        for (const std::string& k : kKeys)
            if (want.count(k)) expected.push_back(k);
        EXPECT_THAT(offered(), ElementsAreArray(expected));
        for (const std::string& k : kKeys) {
            SCOPED_TRACE(k);
            // A hidden box is disabled too; the two dependents start disabled.
            const bool dependent = k == "flg_utilita_cont_chiusi" || k == "flg_utilita_saldiIVA_sto";
            EXPECT_EQ(check(k).enabled(), check(k).visible() && !dependent);
            EXPECT_EQ(check(k).value(), 0);
        }
    }
}

TEST_P(Utilities, TheSetUpOpensWithTheTemplatesToolbarSteps) {
    expectToolbarSteps([this] { start("COGE"); });
}

TEST_P(Utilities, TheBoxesRegisterInKeyOrderWithTheirShortNamesAndAnEmptyLastCell) {
    start("COGE");
    const Variant names = getProperty(formVar_, "i_astrNomiClassiVisuali");
    const Variant wrappers = getProperty(formVar_, "i_aobjClassiVisuali");
    const SafeArray& n = names.asArray();
    const SafeArray& w = wrappers.asArray();
    ASSERT_EQ(n.ubound(), 28);
    for (int32_t i = 0; i < 28; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(vb::CStr(n.at(i)), kKeys[static_cast<size_t>(i)]);
        EXPECT_EQ(vb::CStr(getProperty(w.at(i), "Name")), box(kKeys[static_cast<size_t>(i)]));
        EXPECT_EQ(vb::CInt(getProperty(w.at(i), "NumeroTab")), -1);
    }
    EXPECT_EQ(vb::CStr(n.at(28)), "");
    EXPECT_TRUE(w.at(28).isNothing());
    EXPECT_EQ(vb::CStr(getProperty(w.at(23), "Etichetta")), "Ricos. Volume d'Affari");
    EXPECT_EQ(vb::CStr(getProperty(w.at(0), "ToolTip")),
              "Ricostruisce i saldi contabili (Clienti/Fonitori/Piano Conti) dalle reg. di Prima Nota");
    EXPECT_FALSE(check("flg_utilita_saldiIVA_sto").visible());
}

// The deletion of unused open items goes as "1" when the company has no
// open-items module, and only then: a box hidden by the user's layout keeps its value.
TEST_P(Utilities, TheDeletionOfUnusedOpenItemsIsForcedOnlyWithoutTheOpenItemsModule) {
    struct Case {
        const char* name;
        const char* moduli;
        bool hideByLayout;
        int ticked;
        const char* sent;
    };
    const Case cases[] = {
        {"no open-items module", "COGE", false, 0, "1"},
        {"module active, box clear", "PARTITE", false, 0, "0"},
        {"module active, box ticked", "PARTITE", false, 1, "1"},
        {"module active, box hidden by a layout", "PARTITE", true, 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.moduli);
        if (c.ticked) tick("flg_utilita_canc_partite", 1);
        if (c.hideByLayout) check("flg_utilita_canc_partite").setVisible(false);
        EXPECT_EQ(flag("flg_utilita_canc_partite"), c.sent);
    }
}

TEST_P(Utilities, TheFlagsGoBackAsTheyCameAndEveryBoxGoesAsOneOrZero) {
    start("COGE|PARTITE|COMAG");
    Variant bag = getProperty(formVar_, "ControlliUser");
    for (const char* key : {"flg_utilita_mag", "flg_dich_int", "flg_utilita_ord"})  // the last one's box is hidden
        callWith(bag, "ImpostaValore", {Variant(key), Variant("1")});
    callWith(formVar_, "ParametriToControlli", {});
    EXPECT_EQ(check("flg_utilita_mag").value(), 1);
    EXPECT_EQ(check("flg_utilita_ord").value(), 1);
    for (const std::string& k : kKeys) {
        SCOPED_TRACE(k);
        const bool on = k == "flg_utilita_mag" || k == "flg_dich_int" || k == "flg_utilita_ord";
        EXPECT_EQ(flag(k), on ? "1" : "0");
    }
    // A flag that is neither "1" nor "0" is refused.
    callWith(bag, "ImpostaValore", {Variant("flg_utilita_mag"), Variant("S")});
    EXPECT_ANY_THROW(callWith(formVar_, "ParametriToControlli", {}));
}

TEST_P(Utilities, ADependentBoxFollowsItsMainBox) {
    start("COGE");
    tick("flg_utilita_cont", 1);
    EXPECT_TRUE(check("flg_utilita_cont_chiusi").enabled());
    EXPECT_EQ(check("flg_utilita_cont_chiusi").value(), 0);
    tick("flg_utilita_cont_chiusi", 1);
    tick("flg_utilita_cont", 0);
    EXPECT_FALSE(check("flg_utilita_cont_chiusi").enabled());
    EXPECT_EQ(check("flg_utilita_cont_chiusi").value(), 0);
    tick("flg_utilita_cont", 1);
    EXPECT_TRUE(check("flg_utilita_cont_chiusi").enabled());
    EXPECT_EQ(check("flg_utilita_cont_chiusi").value(), 0);
    // The copy of the controls bag's flags into the boxes moves no dependent: a
    // main box ticked there leaves its dependent disabled, holding the bag's value.
    Variant bag = getProperty(formVar_, "ControlliUser");
    callWith(bag, "ImpostaValore", {Variant("flg_utilita_saldiIVA"), Variant("1")});
    callWith(bag, "ImpostaValore", {Variant("flg_utilita_saldiIVA_sto"), Variant("1")});
    callWith(formVar_, "ParametriToControlli", {});
    EXPECT_EQ(check("flg_utilita_saldiIVA").value(), 1);
    EXPECT_FALSE(check("flg_utilita_saldiIVA_sto").enabled());
    EXPECT_EQ(check("flg_utilita_saldiIVA_sto").value(), 1);
    EXPECT_FALSE(check("flg_utilita_saldiIVA_sto").visible());
    // The user's next change of the main box runs the rule again.
    tick("flg_utilita_saldiIVA", 0);
    EXPECT_FALSE(check("flg_utilita_saldiIVA_sto").enabled());
    EXPECT_EQ(flag("flg_utilita_saldiIVA_sto"), "0");
}

// The user's layout of the entry ticks a utility, which then goes as "1".
TEST_P(Utilities, TheUsersLayoutTicksAUtility) {
    raw().execute("INSERT INTO SY_LAYOUT_STAMPE_ELAB (cod_subvoce, prg_subvoce, cdn_query, prg_riga, ind_layout, cod_campo_alias, "
                  "flg_disabilitato, flg_invisibile, des_valore_default) VALUES (?, 0, 0, 1, 'K', 'flg_utilita_fatt', '0', '0', '1')",
                  std::vector<Variant>{Variant(kUtilitiesSubVoce)});
    start("COGE");
    callWith(formVar_, "SalvaStatoControlli", {});
    callWith(formVar_, "ImpostaDefaultUtente", {Variant(false)});
    EXPECT_EQ(check("flg_utilita_fatt").value(), 1);
    EXPECT_EQ(flag("flg_utilita_fatt"), "1");
}

TEST_P(Utilities, AForegroundRunRunsTheTickedUtilitiesInTheJobsOrder) {
    start("COGE|PARTITE");
    tick("flg_utilita_canc_tmp", 1);
    tick("flg_utilita_cont", 1);
    tick("flg_utilita_cont_chiusi", 1);
    raw().execute("DELETE FROM SY_TRACE", {});
    elabora();
    EXPECT_THAT(procedures(), ElementsAre("P_CG_RICOSTRUISCI(\"1\", Null, Null, Null)", "P_GEN_CANCELLA_TP()"));
    EXPECT_FALSE(vb::CBool(getProperty(formVar_, "LancioInCorso")));
    // The form's hourglass, the mouse-pointer object's over the job and its restore, then the arrow.
    const std::vector<int16_t>& pointers = form()->mousePointers();
    ASSERT_GE(pointers.size(), 4u);
    EXPECT_THAT(std::vector<int16_t>(pointers.end() - 4, pointers.end()), ElementsAre(11, 11, 11, 1));
    // Phase 0 gave the run the application parameters' two print settings.
    EXPECT_EQ(vb::CLng(getProperty(opzioni_, "ImpostazioneStampa1")), 1);
    EXPECT_EQ(vb::CLng(getProperty(opzioni_, "ImpostazioneStampa2")), 1);
}

// Each box's wrapper is handed the state manager as it is made and the status
// bar among its settings; a box the user ticks tells the state manager.
TEST_P(Utilities, EachBoxIsHandedTheStateManagerAndTheStatusBar) {
    start("COGE");
    printjob::PrintJobForm& f = printForm();
    const auto* stato = static_cast<const IUnknown*>(static_cast<IDispatch*>(f.i_Stato.get()));
    const auto* barra = static_cast<const IUnknown*>(static_cast<IDispatch*>(f.cvstaBarraStato.get()));
    const Variant wrappers = getProperty(formVar_, "i_aobjClassiVisuali");
    for (int32_t i = 0; i < 28; ++i) {
        SCOPED_TRACE(i);
        const Variant w = wrappers.asArray().at(i);
        EXPECT_EQ(getProperty(w, "GestoreStato").asUnknown().get(), stato);
        EXPECT_EQ(getProperty(w, "BarraStato").asUnknown().get(), barra);
    }
    ASSERT_EQ(f.i_Stato->Stato(), forms::stato::Esistente);
    tick("flg_utilita_fatt", 1);
    EXPECT_EQ(f.i_Stato->Stato(), forms::stato::EsistenteModificato);
}

TEST_P(Utilities, ADeferredRunIsQueuedAndRunByTheJobServer) {
    start("COGE", "1");
    ASSERT_TRUE(vb::CBool(getProperty(formVar_, "BKG")));
    tick("flg_utilita_saldiIVA", 1);
    raw().execute("DELETE FROM SY_TRACE", {});
    elabora();
    // The queued run is told in a notice, which nothing waits for.
    EXPECT_TRUE(forms::answers().asked().empty());
    EXPECT_THAT(forms::answers().notices(), ElementsAre(::testing::Field(&forms::Question::text, HasSubstr("Elaborazione accodata: verrà eseguita"))));
    EXPECT_TRUE(procedures().empty());
    const int32_t id = vb::CLng(scalar("SELECT MAX(prg_elab) FROM SY_CODA_ELAB"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(vb::CStr(scalar("SELECT cod_classe_elabora FROM SY_CODA_ELAB WHERE prg_elab = ?", {Variant(id)})),
              "ORVBGUtilitaAzi.clsElabora");
    Outcome r = drain();
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    // The queued flags ran: the VAT balances with the history flag its box held,
    // and the deletion of unused open items, forced without the open-items module.
    EXPECT_THAT(procedures(), ElementsAre("P_CG_RICOSTRUISCI_IVA(\"0\")", "P_GEN_CANC_ANAG_PART()"));
    // The job's status says so in words, the forced deletion and why it ran included.
    EXPECT_EQ(vb::CStr(scalar("SELECT MAX(des_stato) FROM SY_STATO_ELAB WHERE prg_elab = ?", {Variant(id)})),
              "Utilita' eseguite: Ricos. Saldi IVA; Canc. Partite non util. (sempre, quando il modulo Partite non e' attivo)");
    // A background run took 0 for the first print setting of phase 0, the parameters' value for the second.
    EXPECT_EQ(vb::CLng(getProperty(opzioni_, "ImpostazioneStampa1")), 0);
    EXPECT_EQ(vb::CLng(getProperty(opzioni_, "ImpostazioneStampa2")), 1);
}

TEST_P(Utilities, TheTabPagesShowTheUtilitiesAloneWithoutGrids) {
    struct Case {
        const char* kind;
        const char* visibili;
        const char* stampa;  // the caption of page 2
    };
    // A processing without report gives the print page the extra-parameters
    // caption; a report entry hides every page but the print and selection ones.
    const Case cases[] = {{"B", "10000", "Parametri aggiuntivi"}, {"R", "00000", "Stampa"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        start("COGE", "0", c.kind);
        auto& tab = form()->control<forms::TabControl>("tabStampaElab");
        EXPECT_EQ(vb::CStr(getProperty(formVar_, "VisibilitaTab")), c.visibili);
        EXPECT_FALSE(vb::CBool(getProperty(formVar_, "GrigliaVisibile")));
        EXPECT_FALSE(tab.page(1).enabled);
        EXPECT_FALSE(tab.page(4).enabled);
        EXPECT_EQ(tab.page(2).caption, c.stampa);
    }
}

// A user query whose report has formulas and whose definition has a WHERE
// part shows the grids of both; the extra-parameters and company pages stay hidden.
TEST_P(Utilities, AQueryWithFormulasAndSelectionsShowsItsGrids) {
    raw().execute("UPDATE SY_SUBVOCE SET cdn_metareport = 7 WHERE cod_subvoce = ?", std::vector<Variant>{Variant(kUtilitiesSubVoce)});
    raw().execute("INSERT INTO SY_METAREPORT (cdn_metareport, cod_formula, des_valori, des_descrizioni) VALUES (7, 'e_anno', '', '')", {});
    raw().execute("INSERT INTO SY_QUERY_VOCE (cdn_query, cod_subvoce, txt_querydef) VALUES (41, ?, ?)",
                  std::vector<Variant>{Variant(kUtilitiesSubVoce), Variant("SELECT * FROM SY_AZIENDE WHERE SY_AZIENDE.cod_azienda <> ''")});
    codQuery_ = 41;
    start("COGE");
    EXPECT_EQ(vb::CStr(getProperty(formVar_, "VisibilitaTab")), "10110");
    EXPECT_TRUE(vb::CBool(getProperty(formVar_, "GrigliaVisibile")));
    EXPECT_EQ(form()->control<forms::TabControl>("tabStampaElab").page(2).caption, "Parametri aggiuntivi");
}

TEST_P(Utilities, TheRestoreCommandPutsTheFieldsAndTheGridsBack) {
    raw().execute("UPDATE SY_SUBVOCE SET cdn_metareport = 7 WHERE cod_subvoce = ?", std::vector<Variant>{Variant(kUtilitiesSubVoce)});
    raw().execute("INSERT INTO SY_METAREPORT (cdn_metareport, cod_formula, des_valori, des_descrizioni) "
                  "VALUES (7, 'e_anno', '2025|2026', '2025|2026')", {});
    raw().execute("INSERT INTO SY_QUERY_VOCE (cdn_query, cod_subvoce, txt_querydef) VALUES (41, ?, ?)",
                  std::vector<Variant>{Variant(kUtilitiesSubVoce), Variant("SELECT * FROM SY_AZIENDE WHERE SY_AZIENDE.cod_azienda <> ''")});
    codQuery_ = 41;
    close();
    letProperty(info_, "ModuliAttivi", Variant("COGE"));
    prepare();
    letProperty(opzioni_, "IndTipoElab", Variant("B"));
    letProperty(opzioni_, "NomeReport", Variant("utilita.rpt"));  // the page keeps its caption "Stampa"
    InstanceFixture::start();
    expectRestore(box("flg_utilita_saldiIVA"));
}

// The close tells the caller only that the window is closing: a zoom caller
// ("Z") never gets its zoom back from this window, a form caller ("P") gets
// its form enabled again, and either receives ChiusuraUser.
TEST_P(Utilities, TheCloseNeverTouchesACallingZoom) {
    struct Case {
        const char* tipo;
        std::vector<std::string> calls;  // from the start to the end of the close
    };
    for (const Case& c : {Case{"Z", {"ChiusuraUser"}}, Case{"P", {"Enabled=False", "Enabled=True", "ChiusuraUser"}}}) {
        SCOPED_TRACE(c.tipo);
        close();
        letProperty(info_, "ModuliAttivi", Variant("COGE"));
        prepare();
        auto caller = make<Caller>();
        Variant callback(Ref<IUnknown>(query<IUnknown>(static_cast<IDispatch*>(caller.get()))));
        entry_ = Variant(CreateObject(kUtilitiesEntry));
        Variant ind(int16_t{0}), pianifica = Variant::nothing();
        callWith(entry_, "Avvia",
                 {Variant::byRef(callback), Variant(int32_t{0}), Variant(c.tipo), Variant(""), Variant::nothing(), Variant::nothing(),
                  Variant::byRef(libraries_), Variant::byRef(opzioni_), Variant(false), Variant::nothing(), Variant::byRef(ind),
                  Variant::byRef(pianifica), Variant(false), Variant("0")});
        formVar_ = callWith(entry_, "frmAvvioStampaElab", {});
        ASSERT_TRUE(isForm());
        callWith(entry_, "Termina", {Variant(false)});
        EXPECT_FALSE(form()->loaded());
        EXPECT_THAT(caller->calls, ElementsAreArray(c.calls));
    }
}

// A field's related program is looked up under this component; without a
// lookup row the message names the component and the control, and nothing opens.
TEST_P(Utilities, ARelatedProgramIsLookedUpUnderTheUtilitiesComponent) {
    start("COGE");
    const Variant wrappers = getProperty(formVar_, "i_aobjClassiVisuali");
    forms::answers().script(Variant(forms::mb::OK));
    callWith(formVar_, "RicercaGestioneCorrelata", {wrappers.asArray().at(0)});
    ASSERT_EQ(forms::answers().asked().size(), 1u);
    EXPECT_THAT(forms::answers().asked()[0].text,
                HasSubstr("(cod_userservice:'ORVURUtilitaAzi.clsUrUtilitaAzi' cod_controllo:'chkflg_utilita_cont' des_personalizza:'0')"));
    EXPECT_TRUE(form()->enabled());
}

INSTANTIATE_TEST_SUITE_P(Engines, Utilities, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
