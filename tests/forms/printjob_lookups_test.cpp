// The related programs of a print/processing form's fields and what comes
// back from them, the user query's definition, and the company-range
// lookups, through the test components ORVTestPrintJob.clsUrProva and
// clsUrProvaMulti created by ProgID over a real database: the menu row of the
// highest level is started, a field without one says so, the chosen row
// fills the calling field, a quote in a control's name stays a bound value,
// a closing band program gives its tool back (one the form never recorded is
// no error), the lookups take the user's companies with
// the user's code as a quoted value, a related program's macros need the
// activator's consent, and the state manager hears of returns, choices and
// a close after a print.
#include <gmock/gmock.h>

#include "forms/printjob/printjob_form.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/field_wrapper.h"
#include "platform/forms/form.h"
#include "platform/forms/toolbar.h"
#include "tests/framework/correlation/correlation_fixture.h"
#include "tests/support/stand_in.h"

namespace orv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using VT = VarType;

Variant callWith(const Variant& obj, std::string_view name, std::vector<Variant> args) { return call(obj, name, args); }

// The suite's lookup as the form drives it: each call with its arguments, and the chosen row's code.
class Ricerca final : public DispatchObject<Ricerca, IDispatch> {
public:
    static const ClassInfo& classInfo() {
        static const ClassInfo info = [] {
            Members<Ricerca> m("Ricerca", "", Guid{}, Guid{});
            for (const char* name : {"ClearColonneRitorno", "ImpostaColRitorno", "ClearColonneFiltro", "ImpostaColFiltro",
                                     "ImpostaFiltroObbligatorio", "ClearValoriColonneFiltro", "ImpostaValoreColFiltro"})
                m.method(name, {optParam("a1"), optParam("a2")}, VT::Empty, [name = std::string(name)](Ricerca& o, CallArgs& a) {
                    std::string s = name + "(";
                    for (size_t i = 0; i < 2 && a.given(i); ++i) s += (i ? "," : "") + vb::CStr(a[i]);
                    o.calls.push_back(s + ")");
                    return Variant();
                });
            m.get("ValoreColSel", {param("a_strColonna", VT::String)}, VT::Variant,
                  [](Ricerca& o, CallArgs& a) { return vb::CStr(a[0]) == "cod_anagra" ? Variant(o.scelta) : Variant(Null{}); });
            return m.build();
        }();
        return info;
    }
    std::vector<std::string> calls;
    std::string scelta;
};

// A related program: each start with the macro descriptor it was handed,
// "Componente/CodPersonalizzazione", or "-" without one.
constexpr const char* kCorrelato = "ORVTestCorrelato.clsCorrelato";
class Correlato final : public DispatchObject<Correlato, IDispatch> {
public:
    static const ClassInfo& classInfo() {
        static const ClassInfo info = [] {
            Members<Correlato> m("Correlato", "", guid("{6A0C5E21-3B7D-4F19-8C2E-9D4A1B6F7E30}"), Guid{});
            std::vector<ParamInfo> args;
            for (int i = 0; i < 13; ++i) args.push_back(optByRefParam("a" + std::to_string(i)));
            m.method("AvviaGestioneRichiamata", args, VT::Empty, [](Correlato&, CallArgs& a) {
                const Variant& d = a[12].deref();
                starts().push_back(d.holdsObject()
                                       ? vb::CStr(getProperty(d, "Componente")) + "/" + vb::CStr(getProperty(d, "CodPersonalizzazione"))
                                       : "-");
                return Variant();
            });
            return m.build();
        }();
        return info;
    }
    static std::vector<std::string>& starts() {
        static std::vector<std::string> s;
        return s;
    }
};

// A telephone call that the form closes: each Chiusura.
class Telefonata final : public DispatchObject<Telefonata, IDispatch> {
public:
    static const ClassInfo& classInfo() {
        static const ClassInfo info = Members<Telefonata>("Telefonata", "", Guid{}, Guid{})
                                          .method("Chiusura", {}, VT::Empty,
                                                  [](Telefonata& o, CallArgs&) {
                                                      ++o.chiusure;
                                                      return Variant();
                                                  })
                                          .build();
        return info;
    }
    int chiusure = 0;
};

class PrintJobLookups : public CorrelationTest {
protected:
    void SetUp() override {
        CorrelationTest::SetUp();
        if (HasFatalFailure()) return;
        grant("VNSTANTICIPI", "LMIC");
        libraries_ = Variant(CreateObject("ORVClientApp.clsLibraries"));
        callWith(libraries_, "Inizializza", {Variant::byRef(tx_), Variant::byRef(info_)});
        forms::answers().clear();
    }
    void TearDown() override {
        if (formVar_.holdsObject() && form()->loaded()) {
            try {
                form()->Unload();
            } catch (const ComError&) {
            }
        }
        formVar_ = entry_ = libraries_ = Variant();
        forms::answers().clear();
        CorrelationTest::TearDown();
    }
    void start(const char* progId, int32_t codQuery = 0, Variant vbaGest = Variant::nothing()) {
        Variant opzioni(CreateObject("ORVSystem.clsElabOpzioni"));
        letProperty(opzioni, "CodiceSubvoce", Variant("VNSTANTICIPI"));
        letProperty(opzioni, "DesQueryUte", Variant("Stampa anticipi"));
        letProperty(opzioni, "IndTipoElab", Variant("R"));
        letProperty(opzioni, "NomeReport", Variant("anticipi.rpt"));
        letProperty(opzioni, "ModalitaEsecuzioneForm", Variant(int32_t{3}));
        entry_ = Variant(CreateObject(progId));
        Variant caller = Variant::nothing(), ind(int16_t{0}), pianifica = Variant::nothing();
        callWith(entry_, "Avvia",
                 {Variant::byRef(caller), Variant(codQuery), Variant(""), Variant(""), Variant::nothing(), Variant::nothing(),
                  Variant::byRef(libraries_), Variant::byRef(opzioni), Variant(false), vbaGest});
        formVar_ = callWith(entry_, "frmAvvioStampaElab", {});
    }
    Ref<forms::Form> form() const { return query<forms::Form>(formVar_.asUnknown()); }
    printjob::PrintJobForm& printForm() const { return static_cast<printjob::PrintJobForm&>(*form()); }
    const forms::clsGestStato& stato() const { return *printForm().i_Stato; }
    // The wrapper of a field of the form, as the form's related programs receive it.
    Variant wrapper(const char* controllo) {
        auto w = make<forms::clsEdit>();
        w->bind(form()->control(controllo));
        wrappers_.push_back(w);
        return Variant(Ref<IUnknown>(query<IUnknown>(static_cast<IDispatch*>(w.get()))));
    }
    void correlata(const char* controllo, const char* subVoce, const char* progId, int32_t livello) {
        raw().execute("INSERT INTO SY_SUBVOCE (cod_subvoce, cod_voce, cod_userservice, ind_tipo_elab) VALUES (?, 'V1', ?, 'R')",
                      std::vector<Variant>{Variant(subVoce), Variant(progId)});
        raw().execute("INSERT INTO SY_QUERY_LOOKUP (cod_userservice, cod_controllo, des_personalizza, num_livello, cod_subvoce) "
                      "VALUES ('ORVTestPrintJob.clsUrProva', ?, '0', ?, ?)",
                      std::vector<Variant>{Variant(controllo), Variant(livello), Variant(subVoce)});
    }
    static std::vector<std::string> asked() {
        std::vector<std::string> out;
        for (const auto& q : forms::answers().asked()) out.push_back(q.text);
        return out;
    }
    std::string nota() const { return form()->control<forms::TextBox>("txtdes_nota").text(); }

    Variant libraries_, entry_, formVar_ = Variant::nothing();
    std::vector<Ref<forms::clsEdit>> wrappers_;
};

TEST_P(PrintJobLookups, AFieldWithoutARelatedProgramSaysSo) {
    start("ORVTestPrintJob.clsUrProva");
    correlata("txtdes_altro", "ALTRO", "ORVNessuno.clsNessuno", 10);
    forms::answers().script(Variant(forms::mb::OK));
    callWith(formVar_, "RicercaGestioneCorrelata", {wrapper("txtdes_nota")});
    EXPECT_THAT(asked(), ElementsAre(HasSubstr(
                             "SY_QUERY_LOOKUP  (cod_userservice:'ORVTestPrintJob.clsUrProva' cod_controllo:'txtdes_nota' "
                             "des_personalizza:'0')")));
}

TEST_P(PrintJobLookups, TheHighestLevelIsStartedAndItsFailureIsShownWithTheControl) {
    start("ORVTestPrintJob.clsUrProva");
    correlata("txtdes_nota", "BASSO", "ORVClientApp.clsCollection", 10);
    correlata("txtdes_nota", "ALTO", "ORVNessuno.clsNessuno", 30);
    form()->setEnabled(false);
    forms::answers().script(Variant(forms::mb::OK));
    callWith(formVar_, "RicercaGestioneCorrelata", {wrapper("txtdes_nota")});
    // Only the level-30 program, which is not registered, fails; the form is enabled again.
    EXPECT_THAT(asked(), ElementsAre(HasSubstr("(ORVTestPrintJob.clsUrProva.RicercaGestioneCorrelata cod_controllo:'txtdes_nota'")));
    EXPECT_THAT(asked().front(), HasSubstr("ORVNessuno.clsNessuno"));
    EXPECT_TRUE(form()->enabled());
}

TEST_P(PrintJobLookups, TheChosenRowFillsTheCallingFieldUnlessNothingWasChosen) {
    start("ORVTestPrintJob.clsUrProva");
    auto rs = ado::Recordset::create();
    rs->Fields().Append("cod_nota", ado::DataType::VarWChar, 20);
    rs->Open();
    auto back = [&](const Variant& edit, int16_t flags) {
        Variant recordsets(SafeArray::of({Variant(rs)}));
        callWith(formVar_, "RitornaCampoChiamante", {edit, Variant::byRef(recordsets), Variant(flags), Variant::nothing()});
    };
    const Variant edit = wrapper("txtdes_nota");
    back(edit, 0);  // an empty recordset: nothing changes
    EXPECT_EQ(nota(), "");
    rs->appendRow({Variant("N7")});
    rs->MoveFirst();
    back(edit, 2);  // nothing was chosen
    EXPECT_EQ(nota(), "");
    back(edit, 0);
    EXPECT_EQ(nota(), "N7");
}

// While macros run, a related program gets a descriptor of its own for its
// ProgID with the form's personalisation code, once the activator admits it;
// refused, nothing starts and nothing is said.
TEST_P(PrintJobLookups, ARelatedProgramRunsWithMacrosOnlyWhenTheActivatorAdmitsIt) {
    StandIn program(kCorrelato, classEntry<Correlato>());
    correlata("txtdes_nota", "NOTE", kCorrelato, 10);
    Variant descrittore(CreateObject("ORVSystem.clsVbaGest"));
    letProperty(descrittore, "Name", Variant("Progetto"));
    letProperty(descrittore, "CodPersonalizzazione", Variant("P7"));
    start("ORVTestPrintJob.clsUrProva", 0, descrittore);
    Variant activator = callWith(libraries_, "Item", {Variant("ORVVBAIdeManager_clsVBA_Activator")});
    struct Case {
        bool macros;
        const char* rifiutati;
        std::vector<std::string> starts;
    };
    const std::vector<Case> cases{{false, kCorrelato, {"-"}},
                                  {true, "ORVAltro.clsAltro", {std::string(kCorrelato) + "/P7"}},
                                  {true, "ORVAltro.clsAltro, orvtestcorrelato.clscorrelato", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.macros ? "macros, refused: " : "no macros, refused: ") + c.rifiutati);
        letProperty(info_, "VBAAbilitato", Variant(c.macros));
        letProperty(activator, "Rifiutati", Variant(c.rifiutati));
        Correlato::starts().clear();
        printForm().i_objGestioneRichiamata = Variant::nothing();
        callWith(formVar_, "RicercaGestioneCorrelata", {wrapper("txtdes_nota")});
        EXPECT_EQ(Correlato::starts(), c.starts);
        EXPECT_EQ(printForm().i_objGestioneRichiamata.isNothing(), c.starts.empty()) << "a refused program is not even created";
        EXPECT_THAT(asked(), IsEmpty());
    }
}

// The state manager, in its initial state once the form is loaded, hears of a
// return without a choice (3), of a company chosen while nothing changed yet
// (2 and 4), of what a started program did, and of a close after a print (8).
TEST_P(PrintJobLookups, TheStateManagerHearsOfReturnsChoicesAndACloseAfterAPrint) {
    start("ORVTestPrintJob.clsUrProva");
    EXPECT_EQ(stato().Stato(), forms::stato::Esistente);
    auto rs = ado::Recordset::create();
    rs->Fields().Append("cod_nota", ado::DataType::VarWChar, 20);
    rs->Open();
    rs->appendRow({Variant("N7")});
    rs->MoveFirst();
    for (int16_t flags : {int16_t{0}, int16_t{2}}) {
        Variant recordsets(SafeArray::of({Variant(rs)}));
        callWith(formVar_, "RitornaCampoChiamante", {wrapper("txtdes_nota"), Variant::byRef(recordsets), Variant(flags), Variant::nothing()});
    }
    EXPECT_THAT(stato().eseguite(), ElementsAre(forms::operazione::Ritorno));
    callWith(formVar_, "IUserCallback_StatoChiamanteZoom", {Variant(int16_t{forms::operazione::Stampa}), Variant()});
    EXPECT_THAT(stato().eseguite(), ElementsAre(forms::operazione::Ritorno, forms::operazione::Stampa));

    // A program that closes: the form comes to the front and closes its telephone call; after a print the manager hears 8.
    struct Case {
        int16_t indElab;
        std::vector<int16_t> heard;
    };
    for (const Case& c : {Case{0, {}}, Case{-1, {forms::operazione::FineElaborazione}}}) {
        SCOPED_TRACE(c.indElab);
        const size_t before = stato().eseguite().size();
        auto voip = make<Telefonata>();
        printForm().i_objVoip = Variant(voip);
        forms::windowCalls().clear();
        Variant ind(c.indElab);
        callWith(formVar_, "IUserCallback_ChiusuraUser", {Variant(int16_t{0}), Variant(int16_t{0}), Variant::byRef(ind)});
        EXPECT_EQ(std::vector<int16_t>(stato().eseguite().begin() + static_cast<std::ptrdiff_t>(before), stato().eseguite().end()), c.heard);
        EXPECT_EQ(voip->chiusure, 1);
        EXPECT_TRUE(printForm().i_objVoip.isNothing());
        ASSERT_FALSE(forms::windowCalls().empty());
        EXPECT_EQ(forms::windowCalls().back().what, "front");
    }
    callWith(formVar_, "IUserCallback_AbilChiamanteZoom", {Variant(false), Variant()});
    EXPECT_FALSE(form()->enabled());
    callWith(formVar_, "IUserCallback_AbilChiamanteZoom", {Variant(true), Variant()});
    EXPECT_TRUE(form()->enabled());
}

// A quote in a control's name is a value of the menu query, never its text:
// the name matches its own row and no other.
TEST_P(PrintJobLookups, AQuoteInTheControlsNameIsBoundInTheMenuQuery) {
    struct Case {
        const char* controllo;
        const char* shown;  // what the message names
    };
    const Case cases[] = {
        {"txtd'nota", "ORVNessuno.clsNessuno"},  // its own row: the unregistered program fails
        {"txtx' OR '1'='1", "cod_controllo:'txtx' OR '1'='1' des_personalizza:'0'"},  // no row of its own
    };
    start("ORVTestPrintJob.clsUrProva");
    correlata("txtd'nota", "QUOTA", "ORVNessuno.clsNessuno", 10);
    correlata("txtdes_nota", "ALTRA", "ORVClientApp.clsCollection", 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controllo);
        form()->add<forms::TextBox>(c.controllo);
        forms::answers().clear();
        forms::answers().script(Variant(forms::mb::OK));
        callWith(formVar_, "RicercaGestioneCorrelata", {wrapper(c.controllo)});
        EXPECT_THAT(asked(), ElementsAre(HasSubstr(c.shown)));
    }
}

// A program opened from the related-programs band gives its tool back when it
// closes, through the toolbar wrapper; a tool the form never recorded, or one
// the band does not hold, is no error.
TEST_P(PrintJobLookups, ABandProgramThatClosesGivesItsToolBack) {
    start("ORVTestPrintJob.clsUrProva");
    auto& bar = form()->control<forms::Toolbar>("ActGestione");
    bar.addTool("tlbProgCorrelati", "CorALTRA").enabled = false;
    callWith(printForm().i_colGestCollAttive, "Add", {Variant("programma"), Variant("CorALTRA")});
    for (const char* name : {"CorALTRA", "CorALTRA", "mnuCorrelato"}) {
        SCOPED_TRACE(name);
        auto tool = make<forms::Tool>(name, forms::ToolKind::Button);
        EXPECT_NO_THROW(callWith(formVar_, "RitornaAToolbarChiamante",
                                 {Variant(Ref<IUnknown>(query<IUnknown>(static_cast<IDispatch*>(tool.get())))), Variant::nothing(),
                                  Variant()}));
    }
    EXPECT_TRUE(bar.tool("tlbProgCorrelati", "CorALTRA").enabled);
    EXPECT_FALSE(vb::CBool(callWith(printForm().i_colGestCollAttive, "Esiste", {Variant("CorALTRA")})));
}

TEST_P(PrintJobLookups, TheUserQuerysDefinitionGivesItsWhereAndFillsTheBagsKeys) {
    raw().execute("INSERT INTO SY_QUERY_VOCE (cdn_query, cod_subvoce, txt_querydef) VALUES (41, 'VNSTANTICIPI', ?)",
                  std::vector<Variant>{Variant("SELECT a.cod FROM VN_ANTICIPI a WHERE a.cod IN (SELECT x FROM T WHERE y = 'FROM ') "
                                               "ORDER BY a.cod")});
    start("ORVTestPrintJob.clsUrProva", 41);
    const Variant bag = getProperty(formVar_, "ObjectParam");
    callWith(bag, "Aggiungi", {Variant("Par_QueryBuilder_OrderBy"), Variant("")});
    EXPECT_EQ(printForm().LeggiDefinizioneQuery(), "a.cod IN (SELECT x FROM T WHERE y = 'FROM ')");
    // The form's own step: not reachable by name.
    EXPECT_THROW(form()->getIdOfName("LeggiDefinizioneQuery"), ComError);
    EXPECT_EQ(vb::CStr(callWith(bag, "Valore", {Variant("Par_QueryBuilder_OrderBy")})), "a.cod");
    if (vb::CBool(callWith(bag, "Esiste", {Variant("Par_QueryBuilder_From")}))) {
        EXPECT_EQ(vb::CStr(callWith(bag, "Valore", {Variant("Par_QueryBuilder_From")})), "VN_ANTICIPI a");
    }
}

TEST_P(PrintJobLookups, TheRangeLookupsTakeTheUsersCompaniesAndTheChosenCode) {
    letProperty(info_, "CodUtente", Variant("o'neil"));
    start("ORVTestPrintJob.clsUrProvaMulti");
    // The first choice, made while nothing has changed, tells the state manager 2 and 4; the second, made after it, nothing.
    const std::vector<std::vector<int16_t>> heard{{forms::operazione::Griglia, forms::operazione::Campo}, {}};
    size_t told = 0;
    for (const char* campo : {"txtcod_azienda_da", "txtcod_azienda_a"}) {
        auto lookup = make<Ricerca>();
        Variant l(Ref<IUnknown>(query<IUnknown>(lookup.get())));
        const std::string cv = std::string("cv") + campo;
        callWith(formVar_, cv + "_EventoLookUpInizializza", {Variant::byRef(l)});
        callWith(formVar_, cv + "_EventoLookUpImpostaFiltro", {Variant::byRef(l)});
        EXPECT_THAT(lookup->calls,
                    ElementsAre("ClearColonneRitorno()", "ImpostaColRitorno(cod_anagra)", "ClearColonneFiltro()",
                                "ImpostaColFiltro(cod_azienda)", "ImpostaFiltroObbligatorio(cod_utente)",
                                "ClearValoriColonneFiltro()", "ImpostaValoreColFiltro(cod_anagra,)",
                                "ImpostaValoreColFiltro(cod_utente,='o''neil' Or cod_utente Is Null)"));
        lookup->scelta = "A7";
        Variant cancel(false);
        const size_t before = stato().eseguite().size();
        callWith(formVar_, cv + "_EventoLookUpFine", {Variant::byRef(l), Variant(int16_t{0}), Variant::byRef(cancel)});
        EXPECT_EQ(form()->control<forms::TextBox>(campo).text(), "") << campo;
        EXPECT_EQ(stato().eseguite().size(), before) << "a lookup closed without a choice tells nothing";
        callWith(formVar_, cv + "_EventoLookUpFine", {Variant::byRef(l), Variant(int16_t{1}), Variant::byRef(cancel)});
        EXPECT_EQ(form()->control<forms::TextBox>(campo).text(), "A7") << campo;
        EXPECT_EQ(std::vector<int16_t>(stato().eseguite().begin() + static_cast<std::ptrdiff_t>(before), stato().eseguite().end()),
                  heard[told++])
            << campo;
        EXPECT_EQ(stato().Stato(), forms::stato::EsistenteModificato) << campo;
    }
}

// What a maintenance program started from a field calls on its caller, the
// form, as the program's record moves and saves: the bookmark is kept and
// handed back, the modified-on-insert flag stays False, and the members that
// do nothing here answer under both names (Inizializza under its prefixed one).
TEST_P(PrintJobLookups, AProgramStartedFromAFieldFindsEveryCallbackOfItsCaller) {
    start("ORVTestPrintJob.clsUrProva");
    callWith(formVar_, "AssegnaBookmark", {Variant(int32_t{7})});
    EXPECT_EQ(vb::CLng(callWith(formVar_, "PrelevaBookmark", {})), 7);
    callWith(formVar_, "IUserCallback_AssegnaBookmark", {Variant("B9")});
    EXPECT_EQ(vb::CStr(callWith(formVar_, "IUserCallback_PrelevaBookmark", {})), "B9");
    EXPECT_FALSE(vb::CBool(getProperty(formVar_, "ModificatoSuInserimento")));
    const std::pair<const char*, size_t> members[] = {
        {"Primo", 5},       {"Ultimo", 5},         {"Precedente", 5},  {"Successivo", 5},  {"PrecedenteSuZoom", 2},
        {"SuccessivoSuZoom", 2}, {"NuovoSuZoom", 2}, {"CancellaSuZoom", 2}, {"Salva", 6}, {"PosizionaSu", 5},
        {"Cancella", 5},    {"SetUserAttivo", 2},  {"RitornaAGrigliaChiamante", 4}};
    for (const auto& [name, n] : members) {
        Variant keys(SafeArray::of({Variant("10")})), bookmark(int32_t{3});
        std::vector<Variant> args{Variant::byRef(keys), Variant::byRef(bookmark)};
        while (args.size() < n) args.push_back(Variant::nothing());
        args.resize(n);
        for (const std::string& member : {std::string(name), "IUserCallback_" + std::string(name)}) {
            SCOPED_TRACE(member);
            EXPECT_NO_THROW(callWith(formVar_, member, args));
        }
    }
    EXPECT_NO_THROW(callWith(formVar_, "IUserCallback_Inizializza", {Variant::nothing()}));
    // The calls changed nothing of the form's: its bookmark and its state.
    EXPECT_EQ(vb::CStr(callWith(formVar_, "PrelevaBookmark", {})), "B9");
    EXPECT_EQ(stato().Stato(), forms::stato::Esistente);
    EXPECT_TRUE(form()->loaded());
}

INSTANTIATE_TEST_SUITE_P(Engines, PrintJobLookups, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
