// orvhost form ORVURIva.clsUrIva over the company database on both engines,
// driven by input lines on standard input as a person or a front end sends
// them: a VAT code created on a new record, changed on its key and deleted,
// each step read back from the database; the field rules; a field's lookup
// opened by its input line, a row picked from it, and the lookups refused;
// bad values refused with a message while the form goes on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "tests/forms/vat_host.h"

namespace orv::test {
namespace {

class VatHost : public MaintenanceTest {
protected:
    // Runs orvhost form with `args` after the component's ProgID, `lines` on its standard input.
    Outcome form(std::vector<std::string> args, const std::vector<std::string>& lines) { return runVatForm(std::move(args), lines); }
    static std::string text(const char* control, const char* value) { return textLine(control, value); }
    static std::string click(const char* tool) { return toolLine(tool); }
};

TEST_P(VatHost, AScriptCreatesChangesAndDeletesAVatCode) {
    Outcome r = form({}, {text("txtcod_iva", "22"), text("txtdes_iva", "Iva 22%"), text("txtprc_iva", "22"), click("mnuSalva"),
                          click("mnuChiudi")});
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_EQ(des("22"), "Iva 22%");
    EXPECT_DOUBLE_EQ(vb::CDbl(scalar("SELECT prc_iva FROM CA_IVA WHERE cod_iva = '22'")), 22.0);
    EXPECT_NE(r.out.find(R"("form":"frmURIva")"), std::string::npos);  // the description comes first

    r = form({"CAGSIVA", "22"}, {text("txtdes_iva", "Aliquota ordinaria"), click("mnuSalva"), click("mnuChiudi")});
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_EQ(des("22"), "Aliquota ordinaria");

    r = form({"CAGSIVA", "22"}, {click("mnuElimina"), R"({"input":"answer","value":6})", click("mnuChiudi")});
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(R"({"messageBox":)"), std::string::npos);
    EXPECT_EQ(count("CA_IVA", "cod_iva = '22'"), 0);
}

TEST_P(VatHost, AStartTheUserMayNotMakeIsRefusedWithNothingWritten) {
    grant(kSubVoce, "L");
    Outcome r = form({}, {text("txtcod_iva", "22"), click("mnuSalva")});
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(count("CA_IVA"), 0);
}

TEST_P(VatHost, TheFieldRulesAnswerInputLinesAndARefusedCodeIsOneMessageByItsNumber) {
    auto focus = [](const char* c) { return std::string(R"({"input":"focus","control":")") + c + "\"}"; };
    Outcome r = form({}, {text("txtcod_iva", "22"), text("txtdes_iva", "Iva 22%"), text("txtprc_iva", "22"), focus("txtdes_iva_agg"),
                          text("txtcod_iva_vent", "22"), focus("txtdes_iva_agg"), R"({"input":"answer","value":1})",
                          text("txtcod_iva_vent", ""), focus("txtdes_iva_agg"), click("mnuSalva"), click("mnuChiudi")});
    ASSERT_EQ(r.rc, 0) << r.out << r.err;  // closed as asked, after the refused code's line
    // The refusal's box is titled with the window's caption, never with its number.
    EXPECT_NE(r.out.find(R"({"messageBox":{"kind":"msgbox","title":"Codici IVA","text":"Il codice IVA di ventilazione non può essere uguale al codice IVA")"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("Messaggio 0x"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(R"({"ok":false,"number":380)"), std::string::npos) << r.out;
    EXPECT_EQ(des("22"), "Iva 22%");
    // The register description followed the description; the ventilation code stayed empty.
    EXPECT_EQ(vb::textOf(scalar("SELECT des_iva_reg FROM CA_IVA WHERE cod_iva = '22'")), "Iva 22%");
    EXPECT_EQ(vb::textOf(scalar("SELECT cod_iva_vent FROM CA_IVA WHERE cod_iva = '22'")), "");

    // A rate of 0 empties the non-deductible percentage and disables it and the ventilation code.
    r = form({"CAGSIVA", "22"}, {text("txtprc_iva", "0"), focus("txtdes_iva_agg"), click("mnuSalva"), click("mnuChiudi")});
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_DOUBLE_EQ(vb::CDbl(scalar("SELECT prc_iva FROM CA_IVA WHERE cod_iva = '22'")), 0.0);
    EXPECT_DOUBLE_EQ(vb::CDbl(scalar("SELECT prc_indetraibile FROM CA_IVA WHERE cod_iva = '22'")), 0.0);
}

TEST_P(VatHost, ALookupLineOpensTheFieldsListAndThePickedRowGoesThroughTheFieldsChecks) {
    addCode("10", "Iva 10%", 10);
    addCode("22", "Iva 22%", 22);
    auto lookup = [](const char* c) { return std::string(R"({"input":"lookup","control":")") + c + "\"}"; };
    auto answer = [](int n) { return std::string(R"({"input":"answer","value":)") + std::to_string(n) + "}"; };
    auto focus = [](const char* c) { return std::string(R"({"input":"focus","control":")") + c + "\"}"; };
    // The typed text filters the list (codes beginning with it); row 1 is picked and decoded.
    Outcome r = form({}, {text("txtcod_iva", "4"), text("txtdes_iva", "Iva 4%"), text("txtprc_iva", "4"), focus("txtdes_iva_agg"),
                          text("txtcod_iva_vent", "2"), lookup("txtcod_iva_vent"), answer(1), click("mnuSalva"), click("mnuChiudi")});
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    // The list is titled with the table's caption and gives each code its description.
    EXPECT_NE(r.out.find(R"({"messageBox":{"kind":"lookup","title":"Codici IVA","text":"1: 22 - Iva 22%"}})"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(R"({"control":"txtdes_iva_vent","set":{"text":"Iva 22%"}})"), std::string::npos) << r.out;
    EXPECT_EQ(vb::textOf(scalar("SELECT cod_iva_vent FROM CA_IVA WHERE cod_iva = '4'")), "22");

    // No row picked: the field stays as it was. A filter with an operator outside
    // the fixed set is one message, then the list of every row; the record is unchanged.
    r = form({"CAGSIVA", "4"}, {lookup("txtcod_iva_vent"), answer(0), text("txtcod_iva_vent", "!2"), lookup("txtcod_iva_vent"), answer(0)});
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(R"("text":"Il filtro \"!2\" ha un operatore diverso da =, <>, <, >, <=, >=")"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(R"("text":"1: 10 - Iva 10%\n2: 22 - Iva 22%\n3: 4 - Iva 4%"})"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("operatore diverso"), r.out.rfind("operatore diverso")) << r.out;  // told once
    EXPECT_EQ(vb::textOf(scalar("SELECT cod_iva_vent FROM CA_IVA WHERE cod_iva = '4'")), "22");
}

TEST_P(VatHost, ALookupLineIsRefusedWhereTheFieldHasNoneAndNothingChanges) {
    struct Case {
        const char* line;
        const char* why;  // as the refusal's JSON text spells it
    };
    const Case cases[] = {
        {R"({"input":"lookup","control":"txtdes_iva"})", "txtdes_iva has no lookup"},
        {R"({"input":"lookup","control":"txtcod_iva"})", "txtcod_iva has no lookup"},
        {R"({"input":"lookup","control":"txtnessuno"})", R"(no control named \"txtnessuno\")"},
        {R"({"input":"lookup","control":"chkflg_agricola"})", "chkflg_agricola is not a text box"},
        {R"({"input":"lookup","control":"txtcod_iva_vent"})", "txtcod_iva_vent is disabled"},  // no rate yet
        {R"({"input":"lookup","control":"txtcod_iva_vent","value":1})", R"(a lookup takes only its \"control\")"},
    };
    std::vector<std::string> lines{text("txtcod_iva", "5")};
    for (const Case& c : cases) lines.push_back(c.line);
    Outcome r = form({}, lines);
    EXPECT_EQ(r.rc, 1) << r.out << r.err;
    for (const Case& c : cases)
        EXPECT_NE(r.out.find(std::string(R"({"ok":false,"number":5,"error":")") + c.why + "\"}"), std::string::npos) << c.line << r.out;
    EXPECT_EQ(r.out.find(R"("kind":"lookup")"), std::string::npos) << r.out;
    EXPECT_EQ(count("CA_IVA"), 0);
}

TEST_P(VatHost, BadInputIsRefusedWithAMessageAndTheFormGoesOnToSaveTheGoodValue) {
    auto focus = [](const char* c) { return std::string(R"({"input":"focus","control":")") + c + "\"}"; };
    const std::string ok = R"({"input":"answer","value":1})";
    struct Case {
        const char* name;
        std::vector<std::string> bad;
        const char* refusal;
    };
    const Case cases[] = {
        {"RateNotANumber", {text("txtprc_iva", "abc"), focus("txtdes_iva_agg"), ok}, R"("error":"Il valore indicato non e' valido: correggerlo oppure svuotare il campo prima di proseguire")"},
        {"RateOutOfRange", {text("txtprc_iva", "1000"), focus("txtdes_iva_agg"), ok}, R"("error":"Il valore indicato non e' valido: correggerlo oppure svuotare il campo prima di proseguire")"},
        // "." groups thousands as an Italian writes them: 1.234 is a rate of 1234, out of range.
        {"RateWithThousands", {text("txtprc_iva", "1.234"), focus("txtdes_iva_agg"), ok}, R"("error":"Il valore indicato non e' valido: correggerlo oppure svuotare il campo prima di proseguire")"},
        {"CodeTooLong", {text("txtcod_iva", "123456789")}, "is longer than"},
    };
    for (const Case& c : cases) {
        raw().execute("DELETE FROM CA_IVA", std::vector<Variant>{});
        std::vector<std::string> lines{text("txtcod_iva", "22"), text("txtdes_iva", "Iva 22%")};
        lines.insert(lines.end(), c.bad.begin(), c.bad.end());
        for (const std::string& l : {text("txtprc_iva", "22"), focus("txtdes_iva_agg"), click("mnuSalva"), click("mnuChiudi")})
            lines.push_back(l);
        Outcome r = form({}, lines);
        EXPECT_EQ(r.rc, 0) << c.name << r.out << r.err;  // closed as asked, after the refused bad line
        EXPECT_NE(r.out.find(c.refusal), std::string::npos) << c.name << r.out;
        ASSERT_EQ(count("CA_IVA"), 1) << c.name << r.out;
        EXPECT_DOUBLE_EQ(vb::CDbl(scalar("SELECT prc_iva FROM CA_IVA WHERE cod_iva = '22'")), 22.0) << c.name;
    }
}

// A rate is typed, stored and shown again as an Italian writes it.
TEST_P(VatHost, ARateIsTypedAndShownWithTheDecimalComma) {
    auto focus = [](const char* c) { return std::string(R"({"input":"focus","control":")") + c + "\"}"; };
    struct Case {
        const char* code;
        const char* typed;
        double stored;
        const char* shown;
    } cases[] = {{"A1", "22,5", 22.5, "22,5"}, {"A2", "0,5", 0.5, "0,5"}, {"A3", "12,50", 12.5, "12,5"}, {"A4", "7", 7, "7"}};
    for (const Case& c : cases) {
        Outcome r = form({}, {text("txtcod_iva", c.code), text("txtdes_iva", "Iva"), text("txtprc_iva", c.typed),
                              focus("txtdes_iva_agg"), click("mnuSalva"), click("mnuChiudi")});
        ASSERT_EQ(r.rc, 0) << c.typed << r.out << r.err;
        const std::string key = std::string("SELECT prc_iva FROM CA_IVA WHERE cod_iva = '") + c.code + "'";
        EXPECT_DOUBLE_EQ(vb::CDbl(scalar(key)), c.stored) << c.typed;
        r = form({"CAGSIVA", c.code}, {click("mnuChiudi")});
        ASSERT_EQ(r.rc, 0) << r.out << r.err;
        const std::regex shown(std::string(R"re("name":"txtprc_iva"[^}]*"text":")re") + c.shown + "\"");
        EXPECT_TRUE(std::regex_search(r.out, shown)) << c.typed << ": " << r.out.substr(0, 4000);
    }
}

TEST_P(VatHost, TheSubItemsRelatedProgramsStandInTheToolbarAndFollowTheRecord) {
    addCode("22", "Iva 22%", 22);
    raw().execute("INSERT INTO SY_SUBVOCE (cod_subvoce, cod_voce, des_subvoce, cod_userservice, ind_tipo_elab) "
                  "VALUES ('CAGSIVAPLAF', 'CAGSIVAPLAF', 'Plafond', 'ORVURPlafond.clsUrPlafond', 'G')",
                  std::vector<Variant>{});
    raw().execute("INSERT INTO SY_SUBVOCE_CORR (cod_subvoce, cod_subvoce_corr, des_campi_chiave, flg_sincrona) "
                  "VALUES ('CAGSIVA', 'CAGSIVAPLAF', 'cod_iva', '1')",
                  std::vector<Variant>{});
    const std::string band = R"({"name":"tlbProgCorrelati","tools":[{"name":"CorCAGSIVAPLAF","kind":"button","caption":"Plafond",)";
    // A stored record offers the program; a new one does not; no macro tool without macros.
    const std::initializer_list<std::pair<std::vector<std::string>, bool>> starts{{{"CAGSIVA", "22"}, true}, {{}, false}};
    for (const auto& [args, enabled] : starts) {
        Outcome r = form(args, {click("mnuChiudi")});
        ASSERT_EQ(r.rc, 0) << r.out << r.err;
        const std::string first = r.out.substr(0, r.out.find('\n'));
        EXPECT_NE(first.find(band + R"("toolTipText":"","enabled":)" + (enabled ? "true" : "false")), std::string::npos) << first;
        EXPECT_EQ(first.find("mnu_VBA_MACRO"), std::string::npos);
    }
}

// A related program whose class is no program of the menu (it offers no
// IUserObject) starts nothing: the message names its ProgID, the tool stays
// usable and the form goes on.
TEST_P(VatHost, ARelatedProgramThatIsNoProgramIsNamedAndItsToolStaysUsable) {
    addCode("22", "Iva 22%", 22);
    raw().execute("INSERT INTO SY_SUBVOCE (cod_subvoce, cod_voce, des_subvoce, cod_userservice, ind_tipo_elab) "
                  "VALUES ('CAGSIVACR', 'CAGSIVACR', 'Correlazione', 'ORVBGIva.clsCrIva', 'G')",
                  std::vector<Variant>{});
    raw().execute("INSERT INTO SY_SUBVOCE_CORR (cod_subvoce, cod_subvoce_corr, des_campi_chiave, flg_sincrona) "
                  "VALUES ('CAGSIVA', 'CAGSIVACR', 'cod_iva', '0')",
                  std::vector<Variant>{});
    const std::string related = R"({"input":"tool","band":"tlbProgCorrelati","tool":"CorCAGSIVACR"})";
    Outcome r = form({"CAGSIVA", "22"}, {related, R"({"input":"answer","value":1})", text("txtdes_iva", "Ancora qui"),
                                         click("mnuSalva"), click("mnuChiudi")});
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    const std::string shown = r.out.substr(r.out.find('\n') + 1);  // after the form's description
    EXPECT_NE(shown.find(R"({"messageBox":{"kind":"msgbox","title":"Codici IVA","text":"Il componente non e' un programma del menu: ORVBGIva.clsCrIva")"),
              std::string::npos) << shown;    const std::string last = r.out.substr(r.out.rfind(R"("name":"CorCAGSIVACR")"), 200);
    EXPECT_NE(last.find(R"("enabled":true)"), std::string::npos) << last;
    EXPECT_EQ(des("22"), "Ancora qui");
}

// A stored code keeps its key: the key field is closed, so a typed code is
// refused and the save writes the record under its own code. A new record
// given a code already stored is refused by the save with the suite's message
// for a code in use, in Italian, not with the database's text.
TEST_P(VatHost, AStoredCodeKeepsItsKeyAndANewRecordCannotTakeAStoredCode) {
    addCode("22", "Iva 22%", 22);
    Outcome r = form({"CAGSIVA", "22"}, {text("txtcod_iva", "23"), text("txtdes_iva", "Aliquota ordinaria"), click("mnuSalva"), click("mnuChiudi")});
    EXPECT_EQ(r.rc, 0) << r.out << r.err;  // closed as asked, after the refused key line
    EXPECT_NE(r.out.find(R"("error":"txtcod_iva is disabled")"), std::string::npos) << r.out;
    EXPECT_EQ(count("CA_IVA"), 1);
    EXPECT_EQ(des("22"), "Aliquota ordinaria");

    const std::string ok = R"({"input":"answer","value":1})", no = R"({"input":"answer","value":7})";
    r = form({}, {text("txtcod_iva", "22"), text("txtdes_iva", "Doppione"), text("txtprc_iva", "10"), click("mnuSalva"), ok,
                  click("mnuChiudi"), no});
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Codice IVA gia' esistente"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("UNIQUE"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("duplicate key"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("INSERT"), std::string::npos) << r.out;
    EXPECT_EQ(count("CA_IVA"), 1);
    EXPECT_EQ(des("22"), "Aliquota ordinaria");
}

// The agricultural VAT page is shown only where the application parameters say
// the company manages agricultural VAT: here, where its module is active.
TEST_P(VatHost, TheAgriculturalPageFollowsTheApplicationParametersAnswer) {
    struct Case {
        const char* moduli;
        bool shown;
    };
    const Case cases[] = {{"REGIVA|RSM", true}, {"RSM", false}, {"", false}};
    const char* before = std::getenv("ORV_MODULI_ATTIVI");
    const std::string saved = before ? before : "";
    struct Restore {
        bool had;
        const std::string& value;
        ~Restore() { had ? ::setenv("ORV_MODULI_ATTIVI", value.c_str(), 1) : ::unsetenv("ORV_MODULI_ATTIVI"); }
    } restore{before != nullptr, saved};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moduli);
        ::setenv("ORV_MODULI_ATTIVI", c.moduli, 1);
        Outcome r = form({}, {click("mnuChiudi")});
        ASSERT_EQ(r.rc, 0) << r.out << r.err;
        const std::string page = std::string(R"({"caption":"IVA agricola","enabled":true,"visible":)") + (c.shown ? "true" : "false");
        EXPECT_NE(r.out.find(page), std::string::npos) << r.out.substr(0, 4000);
    }
}

// The stored codes are reached as a person reaches them on a fresh install:
// codes saved on new records, then the navigation tools (the shell moves over
// the codes in key order), and a changed new record left with "No" to the
// save question is left, unsaved.
TEST_P(VatHost, TheNavigationToolsMoveOverTheStoredCodesInKeyOrder) {
    ASSERT_EQ(orvhost({"init"}).rc, 0);
    const std::string no = R"({"input":"answer","value":7})";
    auto shows = [](const std::string& line, const char* code) {
        return std::regex_search(line, std::regex(std::string(R"re("control":"txtcod_iva","set":\{[^}]*"text":")re") + code + "\""));
    };
    Outcome r = form({}, {text("txtcod_iva", "R5"), text("txtdes_iva", "Reverse charge"), click("mnuSalva"), click("mnuNuovo"),
                          text("txtcod_iva", "10"), text("txtdes_iva", "Iva 10%"), text("txtprc_iva", "10"), click("mnuSalva"),
                          click("mnuNuovo"), click("mnuVaiAPrimo"), click("mnuSuccessivo"), click("mnuSuccessivo"),
                          click("mnuPrecedente"), click("mnuVaiAUltimo"), click("mnuNuovo"), text("txtcod_iva", "22"),
                          click("mnuPrecedente"), no, click("mnuChiudi")});
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1) lines.push_back(r.out.substr(at, end - at));
    // The description, then one line each; the navigation begins after the two saves (description + 10 lines).
    ASSERT_GE(lines.size(), 20u) << r.out;
    EXPECT_TRUE(shows(lines[10], "10")) << lines[10];  // Primo: the first code in key order
    EXPECT_TRUE(shows(lines[11], "R5")) << lines[11];  // Successivo
    EXPECT_EQ(lines[12], R"({"ok":true,"changes":[]})");  // Successivo on the last code stays there
    EXPECT_TRUE(shows(lines[13], "10")) << lines[13];  // Precedente
    EXPECT_TRUE(shows(lines[14], "R5")) << lines[14];  // Ultimo
    // Precedente from a changed new record: the question, No, and the record before the shell's row.
    EXPECT_NE(lines[17].find(R"({"messageBox":)"), std::string::npos) << lines[17];
    EXPECT_TRUE(shows(lines[18], "10")) << lines[18];
    EXPECT_EQ(count("CA_IVA"), 2);
    EXPECT_EQ(count("CA_IVA", "cod_iva = '22'"), 0);
}

// The menu item's sample query stands in the toolbar's combo on a fresh
// install; "Esegui query" lists its rows, and the chosen one is opened,
// changed and deleted, after which the shell's next code is shown.
TEST_P(VatHost, TheSampleQueryOfTheMenuItemOpensAStoredCodeToChangeAndDelete) {
    ASSERT_EQ(orvhost({"init"}).rc, 0);
    addCode("10", "Iva 10%", 10);
    addCode("22", "Iva 22%", 22);
    const std::string yes = R"({"input":"answer","value":6})";
    Outcome r = form({}, {click("mnuEseguiQuery"), R"({"input":"answer","value":1})", text("txtdes_iva", "Aliquota ridotta"),
                          click("mnuSalva"), click("mnuEseguiQuery"), R"({"input":"answer","value":0})", click("mnuElimina"), yes,
                          click("mnuChiudi")});
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    const std::string first = r.out.substr(0, r.out.find('\n'));
    EXPECT_NE(first.find(R"("name":"mnuQueryDisponibili","kind":"combo")"), std::string::npos) << first;
    EXPECT_NE(first.find(R"("Codici IVA")"), std::string::npos) << first;
    EXPECT_NE(r.out.find(R"({"messageBox":{"kind":"lookup","title":"Codici IVA","text":"1: 10 - Iva 10% - 10\n2: 22 - Iva 22% - 22"}})"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("Query non disponibile"), std::string::npos) << r.out;
    EXPECT_EQ(count("CA_IVA", "cod_iva = '10'"), 0);  // changed, then deleted
    EXPECT_EQ(des("22"), "Iva 22%");
    // After the delete the shell's next code is on show.
    const std::string last = r.out.substr(r.out.rfind(R"({"control":"txtcod_iva","set":{"text":")"), 60);
    EXPECT_NE(last.find(R"("text":"22")"), std::string::npos) << last;
}

// On a fresh install the VAT code's record prints as the menu item's report:
// "Ultime impostazioni" before any print says that none was made; the print
// writes the report of the record's key under a run number of its own and
// tells the person where; from then on the last settings can be switched on,
// in this window and in the next one.
TEST_P(VatHost, APrintOfTheRecordCountsForTheLastPrintSettings) {
    ASSERT_EQ(orvhost({"init"}).rc, 0);
    const std::string ok = R"({"input":"answer","value":1})";
    const auto checked = [](const Outcome& r, bool on) {
        return r.out.find(std::string(R"("name":"mnuUsaUltimeImpoStampa")")) != std::string::npos &&
               std::regex_search(r.out, std::regex(std::string(R"re("name":"mnuUsaUltimeImpoStampa"[^}]*"checked":)re") +
                                                   (on ? "true" : "false")));
    };
    Outcome r = form({}, {click("mnuUsaUltimeImpoStampa"), ok, text("txtcod_iva", "22"), text("txtdes_iva", "Iva 22%"),
                          click("mnuSalva"), click("mnuStampa"), click("mnuUsaUltimeImpoStampa"), click("mnuChiudi")});
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("Nessuna stampa eseguita"), r.out.rfind("Nessuna stampa eseguita")) << "asked once, before the print";
    EXPECT_NE(r.out.find("Nessuna stampa eseguita"), std::string::npos) << r.out;
    const std::filesystem::path reports(std::getenv("ORV_REPORT_DIR"));
    EXPECT_NE(r.out.find("Stampa salvata in " + (reports / "CodiciIva-1.pdf").string()), std::string::npos) << r.out;
    EXPECT_TRUE(checked(r, true)) << r.out;
    EXPECT_NE(slurp(reports / "CodiciIva-1.txt").find("Where: cod_iva = '22'"), std::string::npos);

    // The next window knows a print was made: the tool unchecks and checks without a word.
    r = form({"CAGSIVA", "22"}, {click("mnuUsaUltimeImpoStampa"), click("mnuUsaUltimeImpoStampa"), click("mnuStampa"),
                                 click("mnuChiudi")});
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("Nessuna stampa eseguita"), std::string::npos) << r.out;
    EXPECT_TRUE(checked(r, false) && checked(r, true)) << r.out;
    EXPECT_TRUE(std::filesystem::exists(reports / "CodiciIva-2.pdf"));
}

// A related program of the band is a window of its own above its caller: a
// synchronous one holds the caller (modal) while input goes to it; the VAT
// code saved there is read again by its caller when it closes, and the caller
// takes input again.
TEST_P(VatHost, ARelatedProgramIsAWindowAboveItsCallerAndItsSaveIsReadAgainByTheCaller) {
    ASSERT_EQ(orvhost({"init"}).rc, 0);
    addCode("22", "Iva 22%", 22);
    raw().execute("INSERT INTO SY_SUBVOCE (cod_subvoce, cod_voce, des_subvoce, cod_userservice, ind_tipo_elab) "
                  "VALUES ('CAGSIVACOL', 'CAGSIVACOL', 'Codici IVA collegati', 'ORVURIva.clsUrIva', 'V')",
                  std::vector<Variant>{});
    raw().execute("INSERT INTO SY_SUBVOCE_CORR (cod_subvoce, cod_subvoce_corr, des_campi_chiave, flg_sincrona) "
                  "VALUES ('CAGSIVA', 'CAGSIVACOL', 'cod_iva', '1')",
                  std::vector<Variant>{});
    grant("CAGSIVACOL", "LMIC");
    const std::string related = R"({"input":"tool","band":"tlbProgCorrelati","tool":"CorCAGSIVACOL"})";
    Outcome r = form({"CAGSIVA", "22"},
                     {related, R"({"input":"describe","form":"frmNessuna"})", text("txtdes_iva", "Aliquota ordinaria"), click("mnuSalva"),
                      R"({"input":"text","form":"frmURIva","control":"txtdes_iva","value":"Dal chiamante"})", R"({"input":"close"})",
                      text("txtdes_iva", "Di nuovo mia"), click("mnuSalva"), click("mnuChiudi")});
    EXPECT_EQ(r.rc, 0) << r.out << r.err;  // closed as asked, after the caller's refused line
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1) lines.push_back(r.out.substr(at, end - at));
    ASSERT_GE(lines.size(), 9u) << r.out;
    // The band's tool: its answer, then the program's own window, modal, on the caller's code.
    EXPECT_EQ(lines[1].rfind(R"({"ok":true)", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind(R"({"windowOpened":{"window":"frmURIva:2","form":"frmURIva",)", 0), 0u) << lines[2];
    EXPECT_NE(lines[2].find(R"("caller":"frmURIva","modal":true})"), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find(R"("name":"txtcod_iva")"), std::string::npos);
    EXPECT_NE(lines[2].find(R"("text":"22")"), std::string::npos) << lines[2];
    // A line for a window that is not open is refused; the program's input goes to it; the caller, held, refuses its own.
    EXPECT_EQ(lines[3], R"({"ok":false,"number":5,"error":"no window \"frmNessuna\" is open"})");
    EXPECT_NE(r.out.find(R"("error":"the form frmURIva is disabled")"), std::string::npos) << r.out;
    // Closed, it is gone; the caller reads the saved code again and takes input.
    const size_t closedAt = r.out.find(R"({"windowClosed":"frmURIva:2"})");
    ASSERT_NE(closedAt, std::string::npos) << r.out;
    const size_t changedAt = r.out.find(R"({"windowChanges":{"window":"frmURIva","changes":[)", closedAt);
    ASSERT_NE(changedAt, std::string::npos) << r.out;
    EXPECT_NE(r.out.substr(changedAt, r.out.find('\n', changedAt) - changedAt).find(R"("text":"Aliquota ordinaria")"), std::string::npos)
        << r.out.substr(changedAt, 2000);
    EXPECT_EQ(des("22"), "Di nuovo mia");
}

INSTANTIATE_TEST_SUITE_P(Engines, VatHost, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
