// ORVURTfRedditi.clsUrTfRedditi created by ProgID over a real database on
// both engines: a start from the menu lays the controls out with their
// settings and the correlation's defaults; a launch runs the transfer job of
// ORVBGTfRedditi for the ticked companies of the subject range, in the
// foreground and queued for `orvhost jobs` (each company once when another
// server takes the job over from a killed or paused one), and asks first when
// the 770 box is ticked; a start by the external tax product takes its hand-over file
// over; `orvhost form` input lines run a transfer.
#include <gmock/gmock.h>

#include <chrono>

#include <fstream>
#include <tuple>

#include "forms/incometransfer/tf_form.h"
#include "forms/printjob/printjob_form.h"
#include "platform/com/com_error.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/control.h"
#include "platform/forms/field_wrapper.h"
#include "platform/forms/form.h"
#include "suite/grids/grids.h"
#include "tests/host/host_run.h"
#include "tests/forms/instance_fixture.h"

namespace orv::test {
namespace {

// Last year, the tax period that a menu start proposes.
std::string periodoCorrente() {
    using namespace std::chrono;
    return std::to_string(static_cast<int>(year_month_day{floor<days>(system_clock::now())}.year()) - 1);
}

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr const char* kTfEntry = "ORVURTfRedditi.clsUrTfRedditi";
constexpr const char* kTfSubVoce = "TFREDDITI";

class IncomeTransferForm : public InstanceFixture {
protected:
    IncomeTransferForm() : InstanceFixture({kTfEntry, kTfSubVoce, "Trasferimento dati redditi"}) {}
    void SetUp() override {
        InstanceFixture::SetUp();
        if (HasFatalFailure()) return;
        for (auto [code, des] : {std::pair{"A1", "Alfa Spa"}, std::pair{"B2", "Beta Srl"}, std::pair{"C3", "Gamma Snc"}}) {
            raw().execute("INSERT INTO SY_AZIENDE (cod_azienda, des_azienda) VALUES (?, ?)",
                          std::vector<Variant>{Variant(code), Variant(des)});
            raw().execute("INSERT INTO CA_ANAGRAFICHE (cod_anagra, des_ragsoc) VALUES (?, ?)",
                          std::vector<Variant>{Variant(code), Variant(des)});
            linkUser(code);
        }
        letProperty(info_, "CodAzienda", Variant("A1"));
    }
    // The user may work on the company (SY_UTEAZI): its runs and lists take it.
    void linkUser(const char* code) {
        raw().execute("INSERT INTO SY_UTEAZI (cod_utente, cod_azienda) VALUES (?, ?)", std::vector<Variant>{Variant(kUser), Variant(code)});
    }
    void TearDown() override {
        wrappers_.clear();
        InstanceFixture::TearDown();
    }
    forms::Control& ctl(const char* name) { return form()->control(name); }
    std::string textOf(const char* name) { return form()->control<forms::TextBox>(name).text(); }
    int16_t ticked(const char* name) { return form()->control<forms::CheckBox>(name).value(); }
    // A user's change: the text typed, then committed (its Validate event); a click on a box.
    // Answers whether the box kept the focus (its Validate cancelled).
    bool type(const char* name, const std::string& text) {
        auto& t = form()->control<forms::TextBox>(name);
        t.setText(text);
        Variant cancel(false);
        std::vector<Variant> args{Variant::byRef(cancel)};
        t.raise(forms::ctlev::Validate, args);
        return vb::CBool(cancel);
    }
    void tick(const char* name, int16_t v = 1) { form()->control<forms::CheckBox>(name).setValue(v); }
    // A multi-company session, whose launch takes the companies the search of the range listed.
    void multiSession() { letProperty(info_, "TipoSessione", Variant(int16_t{8})); }
    void search() { form()->control("cmdRicercaAziende").raise(forms::ctlev::Click); }
    void launch() {
        Variant bag = Variant::nothing();
        callWith(formVar_, "LanciaStampa", {Variant(printjob::mes::Elabora), Variant::byRef(bag)});
    }
    std::vector<std::string> transfers() { return traces("ORVBGTfRedditi | %"); }
    // The caller's user parameters holding its object-parameter bag.
    static Variant parametriUs(const std::vector<std::pair<const char*, std::string>>& entries) {
        Variant bag(CreateObject("ORVObjectParam.clsParametriManager"));
        for (const auto& [k, v] : entries) callWith(bag, "ImpostaValore", {Variant(k), Variant(v)});
        Variant us(CreateObject("ORVClientApp.clsCollection"));
        callWith(us, "Add", {bag, Variant("ObjectParam")});
        return us;
    }
    Variant bagValue(const char* key) { return callWith(getProperty(formVar_, "ControlliUser"), "Valore", {Variant(key)}); }
    void queueTransfer();

    std::vector<Ref<forms::clsEdit>> wrappers_;
};

TEST_P(IncomeTransferForm, AMenuStartLaysOutTheControlsWithTheirSettingsAndDefaults) {
    start();
    EXPECT_EQ(vb::CLng(getProperty(formVar_, "i_intNumClassiVisuali")), 45);
    const Variant names = getProperty(formVar_, "i_arrNomiClassiVisuali");
    const SafeArray& a = names.asArray();
    EXPECT_EQ(a.ubound(), 45);
    EXPECT_EQ(vb::CStr(a.at(0)), "cod_azienda_da");
    EXPECT_EQ(vb::CStr(a.at(13)), "flg_tf_tesmo");
    EXPECT_EQ(vb::CStr(a.at(44)), "flg_cu_inps");
    EXPECT_TRUE(a.at(45).isEmpty());
    // The hidden transfer box, the options that follow their declarations, the export boxes.
    EXPECT_FALSE(ctl("chkflg_tf_tesmo").visible());
    for (const char* c : {"chkflg_elabinfr", "chkflg_cent", "chkflg_sim_iva", "cboind_mod_presiva", "cboind_tipomod770",
                          "cboind_recup", "txtelab_anno", "txtcolleg_anno", "txtraggr_infr", "chkflg_redditi_sole",
                          "chkflg_valida_xml", "chkflg_export_sole_da_z", "chkflg_cu_inps", "txtdes_azienda_da"})
        EXPECT_FALSE(ctl(c).enabled()) << c;
    for (const char* c : {"chkflg_iva", "chkflg_ritenute", "chkflg_studsett", "txtperiodo_anno", "txtcod_azienda_da"})
        EXPECT_TRUE(ctl(c).enabled()) << c;
    // Without a hand-over and without the export ticked the export frame is hidden.
    EXPECT_FALSE(ctl("frmSole").visible());
    // Outside another application's start the area and activity boxes are hidden.
    EXPECT_FALSE(ctl("txtcod_area").visible());
    // The tax period of this year's declarations.
    EXPECT_EQ(textOf("txtperiodo_anno"), periodoCorrente());
    // The load shows the companies of the session for reading only, through the grid's second
    // recordset: in this session of one company, that company alone; the grid has no data
    // source and counts as emptied.
    const auto& grid = form()->control<grids::clsGridDettWeb>("cvdetMultiAzi");
    EXPECT_FALSE(grid.dataSource);
    ASSERT_TRUE(grid.recordset);
    EXPECT_EQ(grid.recordset->RecordCount(), 1);
    EXPECT_TRUE(grid.svuotata);
    // The report-parameter and selection grids stand on pages 2 and 3; a menu start keeps them in the tab order.
    for (const char* c : {"usrGrigliaParametri1", "usrGrigliaSelezioni1", "txtcod_azienda_da"}) EXPECT_TRUE(ctl(c).tabStop()) << c;
    // The selection grid knows its tab control and page.
    Variant selezioni(Ref<IUnknown>(query<IUnknown>(static_cast<IDispatch*>(&ctl("usrGrigliaSelezioni1")))));
    EXPECT_EQ(vb::CInt(getProperty(selezioni, "sezionetab")), 3);
    EXPECT_EQ(vb::CStr(getProperty(selezioni, "tabproprietario")), "tabStampaElab");
}

// Each wrapper is handed what its kind takes as it is made: a text wrapper the
// application parameter, the company, the session's second text, the state
// manager and the libraries (the description boxes too); a combo the
// parameter and the state manager; a check the state manager; a label the
// transaction and the wrapper of the code it names. Then every field wrapper
// gets the status bar, the combos no list option, the years their numeric
// setting and four digits.
TEST_P(IncomeTransferForm, EachWrapperIsHandedWhatItsKindTakesAndItsSettings) {
    ::setenv("ORV_PARAMETRO_APPLICATIVO", "-70000", 1);
    struct Unset {
        ~Unset() { ::unsetenv("ORV_PARAMETRO_APPLICATIVO"); }
    } unset;
    letProperty(info_, "ParametroSessione", Variant("SESSIONE-2"));
    start();
    printjob::PrintJobForm& f = printForm();
    auto w = [&](const char* c) {
        std::vector<Variant> a{Variant(c)};
        return getProperty(formVar_, "FieldWrapper", a);
    };
    auto same = [](const Variant& a, const IUnknown* b) { return a.isObject() && a.asUnknown().get() == b; };
    const auto* stato = static_cast<const IUnknown*>(static_cast<IDispatch*>(f.i_Stato.get()));
    const auto* barra = static_cast<const IUnknown*>(static_cast<IDispatch*>(f.cvstaBarraStato.get()));
    for (const char* c : {"txtcod_azienda_da", "txtdes_azienda_da", "txtperiodo_anno", "txtdes_area"}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(vb::CLng(getProperty(w(c), "ParametroApplicativo")), -70000);
        EXPECT_EQ(vb::CStr(getProperty(w(c), "CodiceAzienda")), "A1");
        EXPECT_EQ(vb::CStr(getProperty(w(c), "ParametroSessione")), "SESSIONE-2");
        EXPECT_TRUE(same(getProperty(w(c), "Librerie"), libraries_.asUnknown().get()));
    }
    for (const char* c : {"txtcod_area", "cboind_recup", "chkflg_cu_inps", "txtdes_attivita"}) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(same(getProperty(w(c), "GestoreStato"), stato));
        EXPECT_TRUE(same(getProperty(w(c), "BarraStato"), barra));
    }
    EXPECT_EQ(vb::CLng(getProperty(w("cboIndDatiTrasfPaghe"), "ParametroApplicativo")), -70000);
    for (const char* c : {"cboind_mod_presiva", "cboIndDatiTrasfContab", "cboIndDatiTrasfPaghe", "cboind_tipomod770", "cboind_recup"})
        EXPECT_FALSE(vb::CBool(getProperty(w(c), "OpzioneLista"))) << c;
    for (const char* c : {"txtperiodo_anno", "txtelab_anno", "txtcolleg_anno"}) {
        EXPECT_EQ(vb::CInt(getProperty(w(c), "Allineamento")), 1) << c;
        EXPECT_EQ(vb::CInt(getProperty(w(c), "NumInteri")), 4) << c;
    }
    // The four labels: the transaction, and the very wrapper of the code each names.
    for (const auto& [label, campo] : {std::pair{"lblcod_azienda_da", "txtcod_azienda_da"}, std::pair{"lblcod_azienda_a", "txtcod_azienda_a"},
                                       std::pair{"lblcod_area", "txtcod_area"}, std::pair{"lblcod_attivita", "txtcod_attivita"}}) {
        SCOPED_TRACE(label);
        const Variant l = w(label);
        EXPECT_TRUE(same(getProperty(l, "CampoAssociato"), w(campo).asUnknown().get()));
        EXPECT_TRUE(same(getProperty(l, "Transazione"), tx_.asUnknown().get()));
    }
    // A box the user changes tells the state manager, whose window now holds a change.
    ASSERT_EQ(f.i_Stato->Stato(), forms::stato::Esistente);
    tick("chkflg_iva");
    EXPECT_NE(f.i_Stato->Stato(), forms::stato::Esistente);
}

TEST_P(IncomeTransferForm, TheRulesFollowTheUsersChanges) {
    start();
    type("txtperiodo_anno", "2015");
    tick("chkflg_iva");
    EXPECT_TRUE(ctl("chkflg_cent").enabled());
    EXPECT_TRUE(ctl("chkflg_sim_iva").enabled());
    EXPECT_EQ(form()->control<forms::ComboBox>("cboind_mod_presiva").text(), "Invio telematico diretto");
    EXPECT_FALSE(ctl("chkflg_calc_imp").enabled());
    // A period below the minimum of the ticked declarations is refused with its message.
    forms::answers().script(Variant(forms::mb::OK));
    type("txtperiodo_anno", "2003");
    ASSERT_EQ(forms::answers().asked().size(), 1u);
    EXPECT_THAT(forms::answers().asked()[0].text, HasSubstr("Anno inferiore al 2004"));
    // Ticking the export shows its frame and ticks the "from Z" box.
    ctl("chkflg_redditi_sole").setEnabled(true);
    tick("chkflg_redditi_sole");
    EXPECT_TRUE(ctl("frmSole").visible());
    EXPECT_EQ(ticked("chkflg_export_sole_da_z"), 1);
}

TEST_P(IncomeTransferForm, ALaunchTransfersTheTickedCompaniesOfTheRange) {
    multiSession();
    start();
    type("txtcod_azienda_da", "A1");
    EXPECT_EQ(textOf("txtdes_azienda_da"), "Alfa Spa");
    type("txtcod_azienda_a", "B2");
    type("txtperiodo_anno", "2015");
    tick("chkflg_iva");
    search();
    launch();
    EXPECT_THAT(forms::answers().asked(), IsEmpty());
    EXPECT_THAT(transfers(), ElementsAre(HasSubstr("azienda A1 | periodo 2015 | dichiarazioni iva | presentazione 4"),
                                         HasSubstr("azienda B2 | periodo 2015 | dichiarazioni iva | presentazione 4")));
    // The bag keeps the list as the user sees it and an unfiltered copy of its own.
    EXPECT_TRUE(bagValue("detMultiAzi").isObject());
    EXPECT_TRUE(bagValue("detMultiAziNoFilt").isObject());
    EXPECT_EQ(vb::CStr(bagValue("flg_iva")), "1");
    EXPECT_EQ(vb::CStr(bagValue("flg_ritenute")), "0");
}

TEST_P(IncomeTransferForm, ASubjectCodeThatNamesNoSubjectIsRefusedAndEmptied) {
    start();
    forms::answers().script(Variant(forms::mb::OK));
    type("txtcod_azienda_da", "ZZ9");
    ASSERT_EQ(forms::answers().asked().size(), 1u);
    EXPECT_EQ(forms::answers().asked()[0].kind, "msgbox") << "a plain code opens no lookup";
    EXPECT_EQ(textOf("txtcod_azienda_da"), "");
    EXPECT_EQ(textOf("txtdes_azienda_da"), "");
}

// A subject that has aged out (its obsolescence date today or earlier) is
// refused by the decode service as obsolete: the range box is emptied without
// a message and its description keeps the text it had. A date still to come
// decodes as usual.
TEST_P(IncomeTransferForm, AnObsoleteSubjectEmptiesTheRangeBoxWithoutAMessage) {
    const std::string oggi = vb::Format(Variant(vb::Today()), "yyyy-mm-dd") + " 00:00:00";
    for (auto [code, des, data] : {std::tuple{"D4", "Delta Vecchia", std::string("2000-01-01 00:00:00")},
                                   std::tuple{"D5", "Delta Oggi", oggi}, std::tuple{"E5", "Epsilon Nuova", std::string("2999-12-31 00:00:00")}})
        raw().execute("INSERT INTO CA_ANAGRAFICHE (cod_anagra, des_ragsoc, dat_obsoleto) VALUES (?, ?, '" + data + "')",
                      std::vector<Variant>{Variant(code), Variant(des)});
    start();
    for (auto [campo, descrizione] : {std::pair{"txtcod_azienda_da", "txtdes_azienda_da"}, std::pair{"txtcod_azienda_a", "txtdes_azienda_a"}})
        for (const char* vecchio : {"D4", "D5"}) {
            SCOPED_TRACE(std::string(campo) + " " + vecchio);
            type(campo, "B2");
            ASSERT_EQ(textOf(descrizione), "Beta Srl");
            type(campo, vecchio);
            EXPECT_EQ(textOf(campo), "");
            EXPECT_EQ(textOf(descrizione), "Beta Srl");
            EXPECT_THAT(forms::answers().asked(), IsEmpty());
            type(campo, "E5");
            EXPECT_EQ(textOf(descrizione), "Epsilon Nuova");
        }
}

// An emptied range box goes to the decode service like any code: its answer
// for a blank code empties the description and lets the user leave the box.
TEST_P(IncomeTransferForm, AnEmptiedRangeBoxIsDecodedToAnEmptyDescription) {
    multiSession();
    start();
    EXPECT_THAT(forms::answers().asked(), IsEmpty()) << "the load decodes the empty range without a message";
    for (auto [campo, descrizione] : {std::pair{"txtcod_azienda_da", "txtdes_azienda_da"}, std::pair{"txtcod_azienda_a", "txtdes_azienda_a"}})
        for (const char* vuoto : {"", "   "}) {
            SCOPED_TRACE(std::string(campo) + " '" + vuoto + "'");
            EXPECT_FALSE(type(campo, "B2"));
            EXPECT_EQ(textOf(descrizione), "Beta Srl");
            EXPECT_FALSE(type(campo, vuoto)) << "the box lets the focus go";
            EXPECT_EQ(textOf(descrizione), "");
            EXPECT_EQ(textOf(campo), vuoto);
            EXPECT_THAT(forms::answers().asked(), IsEmpty());
        }
    // A range with one end empty loads the companies from the other end on.
    type("txtcod_azienda_da", "B2");
    type("txtperiodo_anno", "2015");
    tick("chkflg_iva");
    search();
    launch();
    EXPECT_THAT(transfers(), ElementsAre(HasSubstr("azienda B2 |"), HasSubstr("azienda C3 |")));
}

// A search text that names no subject opens the box's lookup on the subjects
// that begin with it: the subjects belong to no user, so the user filter keeps
// them all. A chosen row is decoded at once; a lookup closed without a choice
// leaves the text as typed, with no message. Both ends of the range alike.
TEST_P(IncomeTransferForm, ASearchTextOpensTheSubjectLookupAndTheChosenRowIsDecoded) {
    raw().execute("INSERT INTO CA_ANAGRAFICHE (cod_anagra, des_ragsoc) VALUES ('B25', 'Beta Due')", {});
    start();
    struct Case {
        const char* campo;
        const char* descrizione;
        int32_t riga;  // the row answered, 0 for none
        const char* codice;
        const char* nome;
    };
    const Case cases[] = {{"txtcod_azienda_da", "txtdes_azienda_da", 0, "B*", ""},
                          {"txtcod_azienda_da", "txtdes_azienda_da", 2, "B25", "Beta Due"},
                          {"txtcod_azienda_a", "txtdes_azienda_a", 1, "B2", "Beta Srl"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.campo) + " row " + std::to_string(c.riga));
        forms::answers().clear();
        forms::answers().script(Variant(c.riga));
        type(c.campo, "B*");
        ASSERT_EQ(forms::answers().asked().size(), 1u);
        EXPECT_EQ(forms::answers().asked()[0].kind, "lookup");
        EXPECT_EQ(forms::answers().asked()[0].text, "1: B2 - Beta Srl\n2: B25 - Beta Due");
        EXPECT_EQ(textOf(c.campo), c.codice);
        EXPECT_EQ(textOf(c.descrizione), c.nome);
    }
}

// The user filter of the subject lookups, "='user' Or cod_utente Is Null", on a
// table that has the column: the user's rows and those of no user, the user's
// code a bound value.
TEST_P(IncomeTransferForm, TheLookupsUserFilterKeepsTheUsersRowsAndThoseOfNoUser) {
    for (auto [query, utente] : {std::pair{1, "o'neil"}, std::pair{2, "altro"}, std::pair{3, ""}})
        raw().execute(*utente ? "INSERT INTO SY_QUERY_UTEAZI (cod_voce, cdn_query, cod_utente) VALUES ('V', ?, ?)"
                              : "INSERT INTO SY_QUERY_UTEAZI (cod_voce, cdn_query) VALUES ('V', ?)",
                      *utente ? std::vector<Variant>{Variant(int32_t{query}), Variant(utente)}
                              : std::vector<Variant>{Variant(int32_t{query})});
    const struct {
        const char* filtro;
        const char* righe;  // "-" for a refused filter
    } cases[] = {
        // Query 100 is the sample query a fresh install offers every user.
        {"='o''neil' Or cod_utente Is Null", "1: 1\n2: 3\n3: 100"},
        {"= 'o''neil'  or COD_UTENTE is null", "1: 1\n2: 3\n3: 100"},
        {"='nessuno' Or cod_utente Is Null", "1: 3\n2: 100"},
        {"='x'' Or 1=1 --' Or cod_utente Is Null", "1: 3\n2: 100"},
        // Another column's test is no part of the form: compared whole, it finds nothing, which the lookup says.
        {"='o''neil' Or cod_azienda Is Null",
         "Nessuna riga corrisponde alla ricerca: correggere il testo cercato oppure svuotarlo."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filtro);
        Variant lookup(CreateObject("ORVLookUp.clsLookUpCampo"));
        letProperty(lookup, "Tabella", Variant("SY_QUERY_UTEAZI"));
        setProperty(lookup, "Transazione", tx_);
        callWith(lookup, "ImpostaColRitorno", {Variant("cdn_query")});
        callWith(lookup, "ImpostaValoreColFiltro", {Variant("cod_utente"), Variant(c.filtro)});
        forms::answers().clear();
        forms::answers().script(Variant(int32_t{0}));
        EXPECT_EQ(vb::CInt(callWith(lookup, "Esegui", {})), 0);
        const std::string listed = forms::answers().asked().empty() ? "" : forms::answers().asked()[0].text;
        EXPECT_EQ(listed, c.righe);
    }
}

// The area and activity look their related program up under this component;
// what the program hands back fills the field of the calling control's own
// key, unless nothing was chosen.
TEST_P(IncomeTransferForm, TheAreaAndActivityRelatedProgramsAreThisComponentsAndFillTheirOwnField) {
    start();
    auto edit = [&](const char* controllo) {
        auto w = make<forms::clsEdit>();
        w->bind(form()->control(controllo));
        wrappers_.push_back(w);
        return Variant(Ref<IUnknown>(query<IUnknown>(static_cast<IDispatch*>(w.get()))));
    };
    forms::answers().script(Variant(forms::mb::OK));
    callWith(formVar_, "RicercaGestioneCorrelata", {edit("txtcod_area")});
    ASSERT_EQ(forms::answers().asked().size(), 1u);
    EXPECT_THAT(forms::answers().asked()[0].text,
                HasSubstr("(cod_userservice:'ORVURTfRedditi.clsUrTfRedditi' cod_controllo:'txtcod_area' des_personalizza:'0')"));
    auto rs = ado::Recordset::create();
    rs->Fields().Append("cod_area", ado::DataType::VarWChar, 3);
    rs->Fields().Append("cod_attivita", ado::DataType::VarWChar, 2);
    rs->Open();
    rs->appendRow({Variant("N1"), Variant("07")});
    rs->MoveFirst();
    struct Case {
        const char* controllo;
        int32_t flags;
        const char* area;
        const char* attivita;
    };
    const Case cases[] = {{"txtcod_area", 2, "", ""},        // nothing chosen
                          {"txtdes_area", 0, "", ""},        // a control with no mapping
                          {"txtcod_area", 0, "N1", ""},      // the area only
                          {"txtcod_attivita", 0, "N1", "07"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.controllo) + " " + std::to_string(c.flags));
        Variant recordsets(SafeArray::of({Variant(rs)}));
        callWith(formVar_, "RitornaCampoChiamante", {edit(c.controllo), Variant::byRef(recordsets), Variant(c.flags), Variant::nothing()});
        EXPECT_EQ(textOf("txtcod_area"), c.area);
        EXPECT_EQ(textOf("txtcod_attivita"), c.attivita);
    }
}

// Companies of a VAT group: a head, a member that follows it whatever the
// declarations and one that follows it only while the VAT return is ticked
// with another declaration; both members are out of sight in the grid. A
// launch covers the members as the declarations say, whoever ticked them.
TEST_P(IncomeTransferForm, TheMembersOfAVatGroupFollowTheirHeadAsTheDeclarationsSay) {
    for (auto [code, dichiarante, esti, agg] : {std::tuple{"G1", "G1", "0", 0}, std::tuple{"G2", "G1", "1", 1},
                                                 std::tuple{"G3", "G1", "1", 2}, std::tuple{"G4", "", "0", 0}}) {
        raw().execute("INSERT INTO SY_AZIENDE (cod_azienda, des_azienda, cod_dichiar_iva, flg_sogg_esti, flg_sogg_agg) VALUES (?, ?, ?, ?, ?)",
                      std::vector<Variant>{Variant(code), Variant(code), Variant(dichiarante), Variant(esti), Variant(int32_t{agg})});
        raw().execute("INSERT INTO CA_ANAGRAFICHE (cod_anagra, des_ragsoc) VALUES (?, ?)", std::vector<Variant>{Variant(code), Variant(code)});
        linkUser(code);
    }
    struct Case {
        const char* name;
        int16_t iva, unicosc;
        std::vector<std::string> aziende;
    };
    const Case cases[] = {{"the VAT return only", 1, 0, {"G1", "G2", "G3", "G4"}},
                          {"the VAT return and Unico SC", 1, 1, {"G1", "G2", "G4"}},
                          {"Unico SC only", 0, 1, {"G1", "G4"}}};
    multiSession();
    start();
    type("txtcod_azienda_da", "G1");
    type("txtcod_azienda_a", "G4");
    type("txtperiodo_anno", "2015");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        raw().execute("DELETE FROM SY_TRACE", {});
        tick("chkflg_iva", c.iva);
        tick("chkflg_unicosc", c.unicosc);
        search();
        launch();
        EXPECT_THAT(forms::answers().asked(), IsEmpty());
        std::vector<std::string> aziende;
        for (const std::string& t : transfers()) aziende.push_back(t.substr(t.find("azienda ") + 8, 2));
        EXPECT_THAT(aziende, ::testing::UnorderedElementsAreArray(c.aziende));
        // The grid shows the head and the company of no group only.
        const auto& grid = form()->control<grids::clsGridDettWeb>("cvdetMultiAzi");
        ASSERT_TRUE(grid.dataSource);
        EXPECT_EQ(grid.RowCount(), 2);
    }
}

TEST_P(IncomeTransferForm, ATransferToThe770AsksFirstAndNoRunsNothing) {
    start();
    type("txtcod_azienda_da", "A1");
    type("txtcod_azienda_a", "A1");
    type("txtperiodo_anno", "2015");
    tick("chkflg_ritenute");
    forms::answers().script(Variant(forms::mb::No));
    launch();
    ASSERT_EQ(forms::answers().asked().size(), 1u);
    EXPECT_THAT(transfers(), IsEmpty());
    forms::answers().clear();
    forms::answers().script(Variant(forms::mb::Yes));
    launch();
    EXPECT_EQ(forms::answers().asked().size(), 1u);
    EXPECT_THAT(transfers(), ElementsAre(HasSubstr("azienda A1 | periodo 2015 | dichiarazioni ritenute")));
}

// Queues from a fresh start with the run in the background a transfer of
// 2016 for the subject range B2 to C3, whose two companies are ticked.
void IncomeTransferForm::queueTransfer() {
    close();
    prepare();
    forms::answers().clear();
    multiSession();
    start("", "1");
    ASSERT_TRUE(vb::CBool(getProperty(formVar_, "BKG")));
    type("txtcod_azienda_da", "B2");
    type("txtcod_azienda_a", "C3");
    type("txtperiodo_anno", "2016");
    search();
    forms::answers().script(Variant(forms::mb::OK));  // "queued"
    launch();
}

TEST_P(IncomeTransferForm, AQueuedTransferIsRunByTheJobServerForEveryTickedCompany) {
    queueTransfer();
    if (HasFatalFailure()) return;
    EXPECT_THAT(transfers(), IsEmpty());
    const int32_t id = vb::CLng(scalar("SELECT MAX(prg_elab) FROM SY_CODA_ELAB"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(vb::CStr(scalar("SELECT cod_classe_elabora FROM SY_CODA_ELAB WHERE prg_elab = ?", {Variant(id)})),
              "ORVBGTfRedditi.clsElabora");
    Outcome r = drain();
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("1 done, 0 failed"));
    // The queue keeps no objects: the ticked companies reach the job as text, every one of them.
    EXPECT_THAT(transfers(), ElementsAre(HasSubstr("azienda B2 | periodo 2016"), HasSubstr("azienda C3 | periodo 2016")));
}

// A server killed, or paused past its lease, in the middle of a queued
// transfer of two companies, while another server takes the job over: each
// company's transfer is written once, with the run that holds the job.
TEST_P(IncomeTransferForm, AMultiCompanyTransferTakenOverFromAKilledOrPausedServerTransfersEachCompanyOnce) {
    auto queue = [&] {
        queueTransfer();
        if (HasFatalFailure()) return;
        ASSERT_EQ(vb::CLng(scalar("SELECT COUNT(*) FROM SY_CODA_ELAB")), 1);
    };
    expectTakenOverFromAKilledOrPausedServer(queue, [&] {
        EXPECT_THAT(transfers(), ElementsAre(HasSubstr("azienda B2 | periodo 2016"), HasSubstr("azienda C3 | periodo 2016")));
    });
}

// The external tax product names its hand-over file in the caller's bag: the
// company, the year before the declaration's and the folder come over, the
// export is locked on, and the company is listed and ticked. A path that names
// no file still locks the export but takes nothing over, and leaves a trace line.
TEST_P(IncomeTransferForm, TheExternalProductsHandOverIsTakenOver) {
    const auto dir = std::filesystem::path(std::getenv("ORV_REGISTRY")).parent_path();
    const auto ini = dir / "redditi.ini";
    // A file name past 254 characters comes over whole.
    const std::string xml = "/srv/" + std::string(300, 'x') + "/export.xml";
    {
        std::ofstream f(ini);
        f << "[Redditi]\nP_Iva = 01234567890\nC_Fiscale=RSSMRA80A01H501U\nCod_Azienda=B2\nNome_File_Xml=" << xml << "\nChiamante=\n";
    }
    struct Case {
        const char* name;
        std::filesystem::path file;
        const char* periodo;
        const char* azienda;
    };
    const std::string corrente = periodoCorrente();
    const Case cases[] = {{"a file that exists", ini, "2016", "B2"}, {"a path with no file", dir / "none.ini", corrente.c_str(), ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start("", "0", parametriUs({{"FILE_INI", c.file.string()}, {"AZIENDA", "B2"}, {"ANNO_REDDITI", "2017"}, {"PATH_FILE", "/tmp/redditi"}}));
        EXPECT_EQ(textOf("txtperiodo_anno"), c.periodo);
        EXPECT_EQ(textOf("txtcod_azienda_da"), c.azienda);
        EXPECT_EQ(textOf("txtcod_azienda_a"), c.azienda);
        EXPECT_EQ(ticked("chkflg_redditi_sole"), 1);
        EXPECT_FALSE(ctl("chkflg_redditi_sole").enabled());
        EXPECT_EQ(ticked("chkflg_export_sole_da_z"), 0);
        EXPECT_TRUE(ctl("chkflg_valida_xml").enabled());
        const auto& grid = form()->control<grids::clsGridDettWeb>("cvdetMultiAzi");
        if (*c.azienda) {
            EXPECT_FALSE(ctl("txtperiodo_anno").enabled());
            EXPECT_EQ(textOf("txtdes_pathtemp"), "/tmp/redditi");
            ASSERT_TRUE(grid.dataSource);
            EXPECT_EQ(grid.RowCount(), 1);
            EXPECT_EQ(vb::CStr(callWith(getProperty(formVar_, "ObjectParam"), "Valore", {Variant("FILE_XML_EXP")})), xml);
            EXPECT_EQ(vb::CStr(bagValue("INI_PI")), "01234567890");
        } else {
            EXPECT_TRUE(ctl("txtperiodo_anno").enabled());
            EXPECT_FALSE(grid.dataSource);
        }
        close();
    }
    // Only the missing file leaves a trace line.
    EXPECT_THAT(traces("ORVURTfRedditi | %"), ElementsAre("ORVURTfRedditi | FILE_INI non trovato | " + (dir / "none.ini").string()));
}

// Another application's processing starts the transfer: the multi-company
// object presets the year and the studies, the declarations other than the
// studies are locked, and the area and activity come from the caller's bag.
TEST_P(IncomeTransferForm, AnotherApplicationsStartPresetsTheRunWithItsAreaAndActivity) {
    letProperty(info_, "ModuliAttivi", Variant("COGE|MULTCONT|COGEEX"));
    raw().execute("INSERT INTO CO_ATTIVITA (cod_attivita, des_attivita) VALUES ('01', 'Commercio')", {});
    raw().execute("INSERT INTO CO_AREE_EXTRA_CONT (cod_area, des_area) VALUES ('N1', 'Area nord')", {});
    start("Z", "0",
          parametriUs({{"TipoChiamante", "Z"}, {"CodAttivita", "01"}, {"NumEsercizio", "2015"}, {"CodArea", "N1"}, {"PrgElabStudi", "7"}}));
    EXPECT_EQ(textOf("txtperiodo_anno"), "2015");
    EXPECT_EQ(ticked("chkflg_studsett"), 1);
    EXPECT_EQ(textOf("txtcod_attivita"), "01");
    EXPECT_EQ(textOf("txtdes_attivita"), "Commercio");
    EXPECT_EQ(textOf("txtcod_area"), "N1");
    EXPECT_EQ(textOf("txtdes_area"), "Area nord");
    EXPECT_FALSE(ctl("chkflg_iva").enabled());
    EXPECT_EQ(ticked("chkflg_sim_stsett"), 1);
    EXPECT_FALSE(ctl("chkflg_sim_stsett").enabled());
    // An area chosen in its lookup while the window shows no change tells the state manager that
    // the grid and a field changed.
    auto& stato = *printForm().i_Stato;
    stato.setStato(forms::stato::Esistente);
    const size_t prima = stato.eseguite().size();
    forms::answers().clear();
    forms::answers().script(Variant(int32_t{1}));
    static_cast<incometransfer::frmUrTfRedditi&>(printForm()).cv("txtcod_area")->LookUp();
    EXPECT_EQ(textOf("txtcod_area"), "N1");
    EXPECT_EQ(std::vector<int16_t>(stato.eseguite().begin() + static_cast<std::ptrdiff_t>(prima), stato.eseguite().end()),
              (std::vector<int16_t>{forms::operazione::Griglia, forms::operazione::Campo}));
    // The Tab key skips the multi-company page and the report-parameter and selection grids.
    for (const char* c : {"cmdRicercaAziende", "txtcod_azienda_da", "usrGrigliaParametri1", "usrGrigliaSelezioni1", "cvdetMultiAzi"})
        EXPECT_FALSE(ctl(c).tabStop()) << c;
    // Unticking the studies empties and locks both codes.
    tick("chkflg_studsett", 0);
    EXPECT_EQ(textOf("txtcod_attivita"), "");
    EXPECT_FALSE(ctl("txtcod_area").enabled());
}

// orvhost init puts the transfer on the menu and grants the host user its
// code; input lines type the period, tick the VAT return and run. Outside a
// multi-company session the range is not shown: the run covers every company.
TEST_P(IncomeTransferForm, InputLinesOfOrvhostFormRunTheTransfer) {
    ::setenv("ORV_UTENTE", "operator", 1);
    Outcome init = orvhost({"init"});
    ::setenv("ORV_UTENTE", kUser, 1);
    ASSERT_EQ(init.rc, 0) << init.out << init.err;
    EXPECT_EQ(vb::CStr(scalar("SELECT cod_userservice FROM SY_SUBVOCE WHERE cod_subvoce = 'TFREDDITI'")), kTfEntry);
    EXPECT_EQ(vb::CLng(scalar("SELECT COUNT(*) FROM SY_ABILITAZIONI WHERE cod_utente = 'operator' AND cod_funzione = 'TFREDDITI' "
                              "AND flg_lettura = '1'")),
              1);
    Outcome r = hostForm({R"({"input":"text","control":"txtperiodo_anno","value":"2014"})",
                          R"({"input":"tick","control":"chkflg_iva","value":1})",
                          R"({"input":"tool","band":"tlbStandard","tool":"mnuElabora"})", R"({"input":"close"})"},
                         {{"ORV_AZIENDA", "A1"}});
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr(R"("form":"frmUrTfRedditi")"));
    // A session of one company transfers for that company alone.
    EXPECT_THAT(transfers(), ElementsAre(HasSubstr("azienda A1 | periodo 2014 | dichiarazioni iva")));
}

// In a multi-company session the lookup line reaches the subject range: the
// row answered fills the box and its description, and the run covers the
// chosen range only. Boxes without a lookup are refused and change nothing.
TEST_P(IncomeTransferForm, LookupLinesOfOrvhostFormChooseTheSubjectRange) {
    ::setenv("ORV_UTENTE", "operator", 1);
    Outcome init = orvhost({"init"});
    ::setenv("ORV_UTENTE", kUser, 1);
    ASSERT_EQ(init.rc, 0) << init.out << init.err;
    auto lookup = [](const char* c) { return std::string(R"({"input":"lookup","control":")") + c + "\"}"; };
    auto answer = [](int n) { return std::string(R"({"input":"answer","value":)") + std::to_string(n) + "}"; };
    Outcome r = hostForm({R"({"input":"tab","control":"tabStampaElab","value":4})", lookup("txtcod_azienda_da"), answer(2),
                          lookup("txtcod_azienda_a"), answer(3), lookup("txtdes_azienda_da"),
                          R"({"input":"click","control":"cmdRicercaAziende"})", R"({"input":"tab","control":"tabStampaElab","value":0})",
                          lookup("txtperiodo_anno"),
                          R"({"input":"text","control":"txtperiodo_anno","value":"2014"})",
                          R"({"input":"tick","control":"chkflg_iva","value":1})",
                          R"({"input":"tool","band":"tlbStandard","tool":"mnuElabora"})", R"({"input":"close"})"},
                         {{"ORV_AZIENDA", "A1"}, {"ORV_TIPO_SESSIONE", "8"}});
    ASSERT_EQ(r.rc, 0) << r.out << r.err;  // closed as asked, after the two refused lookups
    EXPECT_THAT(r.out, HasSubstr(R"({"messageBox":{"kind":"lookup","title":"Anagrafiche","text":"1: A1 - Alfa Spa\n2: B2 - Beta Srl\n3: C3 - Gamma Snc"}})"));
    EXPECT_THAT(r.out, HasSubstr(R"({"control":"txtdes_azienda_da","set":{"text":"Beta Srl"}})"));
    EXPECT_THAT(r.out, HasSubstr(R"({"control":"txtdes_azienda_a","set":{"text":"Gamma Snc"}})"));
    EXPECT_THAT(r.out, HasSubstr(R"({"ok":false,"number":5,"error":"txtdes_azienda_da is disabled"})"));
    EXPECT_THAT(r.out, HasSubstr(R"({"ok":false,"number":5,"error":"txtperiodo_anno has no lookup"})"));
    EXPECT_THAT(transfers(), ElementsAre(HasSubstr("azienda B2 | periodo 2014"), HasSubstr("azienda C3 | periodo 2014")));
    // The run that listed nothing says that it ended, in the reply's notices and the status bar.
    EXPECT_THAT(r.out, HasSubstr(R"("kind":"notice","title":"Trasferimento dati redditi","text":"Elaborazione terminata.")"));
}

// A Null under a check box's key in the controls bag counts as the empty text:
// the box is cleared and the copy into the controls goes on.
TEST_P(IncomeTransferForm, ACheckBoxKeyHoldingNullClearsItsBox) {
    start();
    const struct {
        Variant valore;
        int16_t atteso;
    } cases[] = {{Variant(Null{}), 0}, {Variant(), 0}, {Variant("1"), 1}, {Variant(int32_t{1}), 1}, {Variant("0"), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(vb::TypeName(c.valore));
        tick("chkflg_ritenute", c.atteso == 1 ? 0 : 1);
        Variant bag = getProperty(formVar_, "ControlliUser");
        callWith(bag, "ImpostaValore", {Variant("flg_ritenute"), c.valore});
        callWith(bag, "ImpostaValore", {Variant("flg_param"), Variant("1")});
        callWith(formVar_, "ParametriToControlli", {});
        EXPECT_EQ(ticked("chkflg_ritenute"), c.atteso);
        EXPECT_EQ(ticked("chkflg_param"), 1) << "the keys after it are copied too";
    }
}

// The form's own public members by name: the ten names of the hand-over file
// (empty until InizializzaCost), the read of a hand-over into the bags, the
// rule of the export boxes run again, and ticking and taking the companies.
// The entry class is registered under its class identifier, created by it,
// and answers the suite's interface IUserStampaElabBKG and its default
// interface by their identifiers.
TEST_P(IncomeTransferForm, TheEntryClassAnswersByItsIdentifiers) {
    const Guid clsid = guid("{5A34A0E5-5008-4AD4-91CB-E5767262E4D6}");
    EXPECT_EQ(clsidFromProgId(kTfEntry), clsid);
    Ref<IUnknown> entry = CreateObjectByClsid(clsid);
    for (const Guid& iid : {guid("{7C569D24-95D1-4DD9-B2C4-03EEBB0D0A0D}"), guid("{ECC60FA1-50CB-4E95-82AB-D050FD749911}")}) {
        void* p = entry->queryInterface(iid);
        ASSERT_NE(p, nullptr);
        static_cast<IUnknown*>(p)->release();
    }
    EXPECT_EQ(entry->queryInterface(guid("{ECC60FA1-50CB-4E95-82AB-D050FD749912}")), nullptr);
}

TEST_P(IncomeTransferForm, TheFormsOwnMembersAnswerByName) {
    letProperty(info_, "TipoSessione", Variant(int16_t{8}));  // the company page shows: the list is the user's
    start();
    auto run = [&](const char* name, std::vector<Variant> args = {}) { return callWith(formVar_, name, std::move(args)); };
    const std::pair<const char*, const char*> nomi[] = {
        {"FILE_INI_SECTION_REDDITI", "Redditi"}, {"FILE_INI_PI_REDDITI", "P_Iva"},   {"FILE_INI_CF_REDDITI", "C_Fiscale"},
        {"FILE_INI_AZ_REDDITI", "Cod_Azienda"},  {"FILE_INI_AN_REDDITI", "Anno"},    {"FILE_INI_RS_REDDITI", "Ragione_Sociale"},
        {"FILE_INI_EXP", "Nome_File_Xml"},       {"FILE_INI_FLG", "Flag"},           {"FILE_INI_MSG_ERR", "Msg_Errore"},
        {"FILE_INI_CHIAMANTE", "Chiamante"}};
    for (auto [nome, valore] : nomi) EXPECT_EQ(vb::CStr(getProperty(formVar_, nome)), "") << nome << " before InizializzaCost";
    run("InizializzaCost");
    for (auto [nome, valore] : nomi) EXPECT_EQ(vb::CStr(getProperty(formVar_, nome)), valore) << nome;
    letProperty(formVar_, "FILE_INI_EXP", Variant("Altro_File"));
    EXPECT_EQ(vb::CStr(getProperty(formVar_, "FILE_INI_EXP")), "Altro_File");

    // A hand-over read by name: the controls bag and the bag passed take its values, the year box locks.
    const auto ini = std::filesystem::path(std::getenv("ORV_REGISTRY")).parent_path() / "membri.ini";
    std::ofstream(ini) << "[Redditi]\nP_Iva=01234567890\nNome_File_Xml=/srv/out.xml\n";
    Variant consegna(CreateObject("ORVObjectParam.clsParametriManager"));
    for (auto [k, v] : {std::pair{"FILE_INI", ini.string()}, std::pair{"AZIENDA", std::string("C3")},
                        std::pair{"ANNO_REDDITI", std::string("2020")}})
        callWith(consegna, "ImpostaValore", {Variant(k), Variant(v)});
    run("LeggiDatiFileIni", {Variant::byRef(consegna)});
    EXPECT_EQ(vb::CStr(bagValue("INI_PI")), "01234567890");
    EXPECT_EQ(vb::CStr(bagValue("cod_azienda_da")), "C3");
    EXPECT_EQ(vb::CStr(bagValue("periodo_anno")), "2019");
    EXPECT_EQ(vb::CStr(callWith(consegna, "Valore", {Variant("FILE_XML_EXP")})), "/srv/out.xml");
    EXPECT_FALSE(ctl("txtperiodo_anno").enabled());
    EXPECT_EQ(vb::CStr(getProperty(formVar_, "FILE_INI_EXP")), "Nome_File_Xml") << "the read sets the names again";
    Variant nessuno = Variant::nothing();
    EXPECT_THROW(run("LeggiDatiFileIni", {Variant::byRef(nessuno)}), ComError);

    // The export rule by name: without a hand-over and without the export, the frame hides again.
    ctl("frmSole").setVisible(true);
    ctl("chkflg_valida_xml").setEnabled(true);
    run("AggiornaRedditiSole");
    EXPECT_FALSE(ctl("frmSole").visible());
    EXPECT_FALSE(ctl("chkflg_valida_xml").enabled());

    // No list yet: nothing to take. Then the range's list, ticked none, all.
    Variant aziende = Variant::nothing();
    EXPECT_FALSE(vb::CBool(run("TornaAziendeSelezionate", {Variant::byRef(aziende)})));
    type("txtcod_azienda_da", "A1");
    type("txtcod_azienda_a", "C3");
    run("CaricaListaAziende");
    const auto& grid = form()->control<grids::clsGridDettWeb>("cvdetMultiAzi");
    ASSERT_TRUE(grid.dataSource);
    auto spunte = [&] {
        std::vector<std::string> out;
        for (grid.dataSource->MoveFirst(); !grid.dataSource->Eof(); grid.dataSource->MoveNext())
            out.push_back(vb::CStr(grid.dataSource->Fields(Variant("flg_flag")).Value()));
        return out;
    };
    run("SelezionaAziende", {Variant(false)});
    EXPECT_THAT(spunte(), ElementsAre("0", "0", "0"));
    run("SelezionaAziende", {Variant(true)});
    EXPECT_THAT(spunte(), ElementsAre("1", "1", "1"));
    aziende = Variant::nothing();
    ASSERT_TRUE(vb::CBool(run("TornaAziendeSelezionate", {Variant::byRef(aziende)})));
    ASSERT_TRUE(aziende.isObject());
    EXPECT_EQ(aziende.asObject<ado::Recordset>()->RecordCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(Engines, IncomeTransferForm, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
