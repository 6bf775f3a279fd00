// The fields of the VAT-code form on both engines: the registration arrays,
// the rules between fields (rates, operation types, the agricultural regime,
// San Marino, travel agencies), decoding failures by number, validation with
// the user's answers, lookups with bound filters, and the faults mended on the
// way (warnings appended once and cleared with the record, a Null flag shown
// unticked, an empty optional code accepted, a returned code checked, the
// currency data's reference date restored however a load ends).
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/com/vb.h"
#include "platform/com/events.h"
#include "platform/forms/control.h"
#include "platform/forms/field_wrapper.h"
#include "platform/forms/tab_control.h"
#include "tests/forms/maintenance_fixture.h"

namespace orv::test {
namespace {

using forms::mb::No;
using forms::mb::Yes;

// Drives the VAT-code form as a user would, typing, choosing, ticking and leaving fields, then
// reads back the controls, the message boxes and the table. A test stores the codes it needs,
// opens the form with startNew or startOn, and acts through helpers that turn actions into JSON
// inputs. Leaving a field commits its value, so the rules under test run on the focus change and
// not on the typing. Dialogs are answered by the shared forms::answers() object, which also
// records them for messages(). Tests that open the form repeatedly unload it between passes.
class VatFields : public MaintenanceTest {
protected:
    // The module list goes into the environment before the base set-up runs, so that whatever the
    // base builds already finds the modules on.
    void SetUp() override {
        ::setenv("ORV_MODULI_ATTIVI", "REGIVA|RSM|REGIVAMARG|REGIVAVIAG|GEVE|COM3000", 1);
        MaintenanceTest::SetUp();
        // An ASSERT that fails in the base set-up only returns from that function, so the failure
        // has to be tested here to stop this one too.
        if (HasFatalFailure()) return;
        // Message boxes answer OK, questions Yes, unless a test scripts otherwise.
        forms::answers().setResponder([](const forms::Question& q) {
            // The low three bits carry the button set and the icon lies above them. In VB's
            // numbering a Yes/No box with the exclamation icon is 4 + 48 = 52, and 52 & 7 gives 4
            // again. A box that also offers Cancel gets No.
            const int32_t b = q.buttons & 7;
            return Variant(b == forms::mb::YesNo ? Yes : b == forms::mb::YesNoCancel ? No : forms::mb::OK);
        });
    }
    // The base closes down first, while the responder is still in place to answer a box shown on
    // the way out. The responder is then emptied because forms::answers() is shared beyond this
    // fixture.
    void TearDown() override {
        MaintenanceTest::TearDown();
        forms::answers().setResponder({});
        ::unsetenv("ORV_MODULI_ATTIVI");
    }
    // Dereferences the form unchecked, so startNew or startOn must have run before this or a
    // helper built on it is used.
    forms::Form& f() { return *form(); }
    bool enabled(const char* c) { return f().control(c).enabled(); }
    int16_t ticked(const char* c) { return f().control<forms::CheckBox>(c).value(); }
    std::string combo(const char* c) { return f().control<forms::ComboBox>(c).text(); }
    // Looks the text up in the list as it stands now and sends its position, so a text the current
    // list lacks fails here. The ASSERT leaves only this helper: the calling test goes on after
    // the failure.
    void choose(const char* c, const std::string& text) {
        auto& cb = f().control<forms::ComboBox>(c);
        const int32_t i = cb.find(text);
        ASSERT_GE(i, 0) << c << " has no item " << text;
        callInput(R"({"input":"choose","control":")" + std::string(c) + R"(","value":)" + std::to_string(i) + "}");
    }
    // Brings the page of the tab control that holds the field to the front.
    void page(int p) { callInput(R"({"input":"tab","control":"tabCodiciIVA","value":)" + std::to_string(p) + "}"); }
    void tick(const char* c, int v) { callInput(R"({"input":"tick","control":")" + std::string(c) + R"(","value":)" + std::to_string(v) + "}"); }
    // Names and values are spliced into the JSON text without escaping, so callers must pass only
    // names that need none. An error raised by the form passes through to the test.
    void callInput(const std::string& json) { forms::apply(f(), forms::Input::fromJson(forms::Json::parse(json))); }
    // Types a value and leaves the field, which commits it.
    void enter(const char* c, const std::string& v, const char* next = "txtdes_iva_agg") {
        // A refused value makes the focus change throw, so this helper suits accepted values.
        // Tests of refusals call type and focus separately, to pin the error to the leaving of the
        // field.
        type(c, v);
        focus(next);
    }
    // The texts of the message service's boxes shown since the last clear, each
    // titled with the window's caption (the message service's boxes carry the exclamation icon).
    std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (const auto& q : forms::answers().asked()) {
            // The icon is compared under its whole mask because VB's exclamation value 48 is made
            // of two bits, 32 and 16. A plain non-zero test would also let through the question
            // icon (32) and the critical one (16).
            if (q.kind != "msgbox" || (q.buttons & forms::mb::Exclamation) != forms::mb::Exclamation) continue;
            EXPECT_EQ(q.title, f().caption()) << q.text;
            out.push_back(q.text);
        }
        return out;
    }
    // Counts along the second dimension, the last one, which is the only one VB can grow while
    // keeping the contents. Bounds 0 to 1 give 1 - 0 + 1 = 2. A value that is no array, or an
    // array not yet allocated, has no bounds to read and counts as 0.
    int32_t maintenance_warnings() const {
        const Variant w = prop("i_avntWarning");
        if (!w.isArray() || !w.asArray().allocated()) return 0;
        return w.asArray().ubound(2) - w.asArray().lbound(2) + 1;
    }
    // Both extra and values must begin with a comma and name the same number of columns, since
    // they are pasted into the statement as they are. For example ", prc_indetraibile" with ", 50"
    // adds a fifth column holding 50. Only the code, description and rate are bound, so the pasted
    // parts must be SQL literals.
    void addFull(const std::string& code, double prc, const std::string& extra = {}, const std::string& values = {}) {
        raw().execute("INSERT INTO CA_IVA (cod_iva, des_iva, prc_iva, prg_net" + extra + ") VALUES (?, ?, ?, 1" + values + ")",
                      std::vector<Variant>{Variant(code), Variant("Iva " + code), Variant(prc)});
    }
};

TEST_P(VatFields, TheRegistrationArraysHoldTheFortyOneColumnsAndAnEmptyLastElement) {
    startNew();
    const Variant names = prop("i_avntCampiClassiVisuali"), wrappers = prop("i_aobjClassiVisuali");
    EXPECT_EQ(vb::CInt(prop("i_intNumClassiVisuali")), 41);
    ASSERT_TRUE(names.isArray());
    // The upper bound equals the count, so the arrays hold 42 elements: 0 to 40 are the fields and
    // 41 is the spare one.
    EXPECT_EQ(names.asArray().ubound(), 41);
    EXPECT_EQ(wrappers.asArray().ubound(), 41);
    EXPECT_EQ(vb::CStr(names.asArray().at(0)), "CA_IVA.cod_iva");
    EXPECT_EQ(vb::CStr(names.asArray().at(7)), "CA_IVA.cod_iva_detr");
    EXPECT_EQ(vb::CStr(names.asArray().at(11)), "CA_IVA.ind_74ter");
    EXPECT_EQ(vb::CStr(names.asArray().at(40)), "CA_IVA.des_annot_fatt");
    // The spare element differs by array: the array of names leaves it Empty, the array of objects
    // leaves it Nothing.
    EXPECT_TRUE(names.asArray().at(41).isEmpty());
    EXPECT_TRUE(wrappers.asArray().at(41).isNothing());
    EXPECT_EQ(vb::CStr(getProperty(wrappers.asArray().at(7), "Name")), "txtcod_iva_detr");
    // Stops at 40 because the spare element has no object whose Name could be read.
    for (int32_t i = 0; i <= 40; ++i) {
        const std::string n = vb::CStr(names.asArray().at(i));
        EXPECT_NE(n, "CA_IVA.des_iva_detr");
        EXPECT_FALSE(vb::CStr(getProperty(wrappers.asArray().at(i), "Name")).starts_with("lbl")) << n;
    }
    // The description boxes start disabled, the other fields enabled; page 3 is hidden, page 4 without free indicators.
    EXPECT_FALSE(enabled("txtdes_iva_detr"));
    EXPECT_FALSE(enabled("txtdes_tipo_merce"));
    auto& tab = f().control<forms::TabControl>("tabCodiciIVA");
    EXPECT_FALSE(tab.page(3).visible);
    EXPECT_FALSE(tab.page(4).visible);
    // With REGIVAVIAG the travel-agency page shows and the art. 74 ter list stays hidden.
    EXPECT_TRUE(tab.page(2).visible);
    EXPECT_FALSE(f().control("cboind_74ter").visible());
}

// The window as designed: the header frame holds the header rows and the tab
// control, each label stands in its container with its caption left of its
// box, the code boxes are as wide as a code.
TEST_P(VatFields, TheControlsStandInTheirContainersAtTheirDesignPlaces) {
    startNew();
    auto at = [&](const char* c) { return f().control(c).geometry(); };
    // A control may have no container, and the empty name then makes the comparison fail instead
    // of dereferencing a null pointer.
    auto in = [&](const char* c) { return f().control(c).container() ? f().control(c).container()->name() : std::string(); };
    EXPECT_EQ(at("fraGestione"), (forms::Geometry{60, 0, 8295, 6975}));
    EXPECT_EQ(in("tabCodiciIVA"), "fraGestione");
    EXPECT_EQ(at("tabCodiciIVA"), (forms::Geometry{60, 3480, 8175, 3315}));
    struct Case {
        const char *label, *caption, *field, *container;
    };
    for (const Case& c : {Case{"lblcod_iva", "Codice", "txtcod_iva", "fraGestione"},
                          Case{"lbldes_annot_fatt", "Annot. su fattura", "txtdes_annot_fatt", "fraGestione"},
                          Case{"lblprc_scorp_autom", "Al.scorporo autom. in liq.", "txtprc_scorp_autom", "fraGestione"},
                          Case{"lblcod_iva_revcha", "C.I. ciclo attivo altern. reverse charge", "txtcod_iva_revcha", "fraGestione"},
                          Case{"lbldat_obsoleto", "Obsoleto dal", "txtdat_obsoleto", "fraGestione"},
                          Case{"lblind_tipo_3000", "Tipo Comunicazione 3000 Euro", "cboind_tipo_3000", "FrametabCodiciIVA_0"},
                          Case{"lblprc_agricola_comp", "% compensazione", "txtprc_agricola_comp", "FrameVen"},
                          Case{"lblind_74ter", "Ind. IVA art. 74 ter", "cboind_74ter", "FrametabCodiciIVA_2"},
                          Case{"lblcod_tipo_merce_rsm", "Tipo merce", "txtcod_tipo_merce_rsm", "FrametabCodiciIVA_5"},
                          Case{"lblcod_iva_imp_marg", "Cod. IVA Margine", "txtcod_iva_imp_marg", "FrametabCodiciIVA_6"}}) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(f().control<forms::Label>(c.label).caption(), c.caption);
        EXPECT_EQ(in(c.label), c.container);
        EXPECT_EQ(in(c.field), c.container);
        const forms::Geometry l = at(c.label), b = at(c.field);
        EXPECT_LE(l.left + l.width, b.left);  // the caption ends before its box
        // This check and the next together ask that the two vertical ranges overlap, not that the
        // tops agree. A label from 100 to 300 and a box from 50 to 335 pass, since 50 < 300 and
        // 335 > 100.
        EXPECT_LT(b.top, l.top + l.height);   // on the box's line
        EXPECT_GT(b.top + b.height, l.top);
    }
    for (const char* code : {"txtcod_iva", "txtcod_iva_detr", "txtcod_iva_vent", "txtcod_iva_revcha", "txtcod_iva_imp_marg"})
        EXPECT_EQ(at(code).width, 630) << code;
    EXPECT_EQ(at("txtcod_tipo_merce_rsm").width, 930);
    for (const char* header : {"lblcod_iva", "lbldes_iva_reg", "lblcod_iva_detr", "lblcod_iva_revcha", "lblcod_iva_vent"})
        EXPECT_EQ(at(header).left, 60) << header;
    for (const char* box : {"txtcod_iva", "txtdes_iva_reg", "txtdes_annot_fatt", "txtprc_iva", "txtcod_iva_detr", "txtcod_iva_vent"})
        EXPECT_EQ(at(box).left, 1440) << box;
}

TEST_P(VatFields, TheRateSplitsTheCodesAndFlagsItGoverns) {
    struct Case {
        const char* rate;
        bool codes, esente, soggRit, indetraibile, margine;
    };
    // The sign of the rate decides. Above zero the other codes and the non-deductible percentage
    // open, at zero the exempt flag and the margin fields open, and below zero only the
    // withholding flag of those checked here stays open.
    const Case cases[] = {
        {"22", true, false, false, true, false},
        {"0", false, true, true, false, true},
        {"-5", false, false, true, false, false},
    };
    addFull("10", 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        startNew();
        // A positive rate comes first so that the ventilation code is open and can be filled with
        // 10. Only then does an empty field after the rate under test show that the rule cleared
        // it, and for 22 the code must still be there.
        enter("txtprc_iva", "22");
        enter("txtcod_iva_vent", "10");
        enter("txtprc_iva", c.rate);
        EXPECT_EQ(enabled("txtcod_iva_vent"), c.codes);
        EXPECT_EQ(enabled("txtcod_iva_revcha"), c.codes);
        EXPECT_EQ(textOf("txtcod_iva_vent").empty(), !c.codes);
        EXPECT_EQ(enabled("chkflg_iva_esente"), c.esente);
        EXPECT_EQ(enabled("chkflg_sogg_rit"), c.soggRit);
        EXPECT_EQ(enabled("txtprc_indetraibile"), c.indetraibile);
        EXPECT_EQ(enabled("txtcod_iva_imp_marg"), c.margine);
        EXPECT_EQ(enabled("chkflg_stp_dich_int"), c.margine);
        if (!c.indetraibile) { EXPECT_EQ(textOf("txtprc_indetraibile"), "0"); }
        // The form is unloaded before the next pass calls startNew, so that the values of one case
        // do not carry into the next.
        callWith(formVar(), "Lancia_Form_Unload", {Variant(true)});
    }
}

TEST_P(VatFields, APositiveRateMovesTheFocusIntoTheNonDeductiblePercentageOnce) {
    startNew();
    type("txtprc_iva", "22");
    focus("txtdes_iva");
    EXPECT_EQ(f().activeControl()->name(), "txtprc_indetraibile");
    // The second visit leaves the rate as it was, so the move is not armed again and the focus
    // goes where it was sent.
    focus("txtprc_iva");
    focus("txtdes_iva");
    EXPECT_EQ(f().activeControl()->name(), "txtdes_iva");
}

// A stored record's rate arms the same move: leaving the rate field the first
// time after the record is shown goes into the percentage when the rate is positive.
TEST_P(VatFields, AStoredPositiveRateMovesTheFocusOnTheFirstLeaveOfTheRate) {
    struct Case {
        const char* code;
        double prc;
        const char* after;
    };
    // Rate 22 diverts the first leave into the percentage, while rate 0 lets it go to the
    // requested field. The second leave must reach txtdes_iva in both cases.
    const Case cases[] = {{"22", 22, "txtprc_indetraibile"}, {"00", 0, "txtdes_iva"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        addCode(c.code, "Iva " + std::string(c.code), c.prc);
        startOn(c.code);
        focus("txtprc_iva");
        focus("txtdes_iva");
        EXPECT_EQ(f().activeControl()->name(), c.after);
        focus("txtprc_iva");
        focus("txtdes_iva");
        EXPECT_EQ(f().activeControl()->name(), "txtdes_iva");
        callWith(formVar(), "Lancia_Form_Unload", {Variant(true)});
    }
}

TEST_P(VatFields, TheOperationTypeGovernsTheExtractionRateAndTheIntraType) {
    struct Case {
        const char* tipo;
        bool scorporo, intra;
        const char* intraText;
    };
    const Case cases[] = {{"Esente", true, false, ""}, {"Imponibile", true, false, ""},
                          {"Cessioni intracomunitarie", false, true, "Beni"}, {"Non soggetta", false, false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tipo);
        startNew();
        // Esente opens the extraction rate so that it can take 10. A type that closes the field
        // must then bring it back to 0, which could not be told apart had the field started at 0.
        choose("cboind_tipo_iva", "Esente");
        enter("txtprc_scorp_autom", "10");
        choose("cboind_tipo_iva", c.tipo);
        EXPECT_EQ(enabled("txtprc_scorp_autom"), c.scorporo);
        if (!c.scorporo) { EXPECT_EQ(textOf("txtprc_scorp_autom"), "0"); }
        EXPECT_EQ(enabled("cboind_opeintra"), c.intra);
        EXPECT_EQ(combo("cboind_opeintra"), c.intraText);
        callWith(formVar(), "Lancia_Form_Unload", {Variant(true)});
    }
}

TEST_P(VatFields, TheAgriculturalRegimeOpensAndClosesItsFramesAndTypes) {
    startNew();
    page(1);
    // The frames take their captions from their rows of the field table.
    EXPECT_EQ(f().control<forms::Frame>("FrameVen").caption(), "Vendite");
    EXPECT_EQ(f().control<forms::Frame>("FrameAcq").caption(), "Acquisti");
    EXPECT_FALSE(enabled("txtprc_forf_agr_con"));  // no percentage and the box unticked
    tick("chkflg_agricola", 1);
    EXPECT_TRUE(enabled("FrameVen"));
    EXPECT_TRUE(enabled("FrameAcq"));
    EXPECT_EQ(combo("cboind_agricola_ven"), "Normale");
    EXPECT_EQ(combo("cboind_agricola_acq"), "Normale");
    EXPECT_EQ(f().control<forms::ComboBox>("cboind_agricola_ven").find("Nessuno"), -1);  // the short list
    EXPECT_TRUE(enabled("txtprc_forf_agr_con"));
    // The compensation sale type opens the compensation percentage; another type closes it at 0.
    choose("cboind_agricola_ven", "Compensazione");
    EXPECT_TRUE(enabled("txtprc_agricola_comp"));
    choose("cboind_agricola_ven", "Forfettaria");
    // Closing the percentage also resets it, so a value that belongs to the compensation type
    // cannot stay behind under another one.
    EXPECT_FALSE(enabled("txtprc_agricola_comp"));
    EXPECT_EQ(textOf("txtprc_agricola_comp"), "0");

    tick("chkflg_agricola", 0);
    EXPECT_FALSE(enabled("FrameVen"));
    EXPECT_FALSE(enabled("cboind_agricola_acq"));
    // Unticking empties the sale type besides disabling it. The list itself changes with the tick,
    // which is why a position found in one list must not be reused in the other.
    EXPECT_EQ(combo("cboind_agricola_ven"), "");
    EXPECT_GE(f().control<forms::ComboBox>("cboind_agricola_ven").find("Nessuno"), 0);  // the full list
    EXPECT_FALSE(enabled("txtprc_forf_agr_con"));
    EXPECT_EQ(textOf("txtprc_forf_agr_con"), "0");
}

TEST_P(VatFields, TheSanMarinoModelAndTheTravelAgencyRegimeEnableTheirFields) {
    startNew();
    page(5);
    struct Rsm {
        const char* model;
        bool goods, refundable;
    };
    // The three models run on one form, so their order matters. Export must close the refund flag
    // that import opened and keep the goods fields open, and Nessuno must then close those as
    // well.
    for (const Rsm& c : {Rsm{"Importazione", true, true}, Rsm{"Esportazione", true, false}, Rsm{"Nessuno", false, false}}) {
        SCOPED_TRACE(c.model);
        choose("cboind_operazione_rsm", c.model);
        EXPECT_EQ(enabled("txtcod_tipo_merce_rsm"), c.goods);
        EXPECT_EQ(enabled("txtval_imp_fissa_rsm"), c.goods);
        EXPECT_EQ(enabled("chkflg_rimbors_rsm"), c.refundable);
        if (!c.goods) { EXPECT_EQ(textOf("txtval_imp_fissa_rsm"), "0"); }
    }
    page(2);
    struct Agv {
        const char* regime;
        bool normale, speciale;
    };
    // Going straight from the normal to the special regime checks that one list is emptied and
    // closed in the same step that opens the other.
    for (const Agv& c : {Agv{"Regime normale", true, false}, Agv{"Regime speciale", false, true}, Agv{"Nessuno", false, false}}) {
        SCOPED_TRACE(c.regime);
        choose("cboind_agvia", c.regime);
        EXPECT_EQ(enabled("cboind_regnor_agv"), c.normale);
        EXPECT_EQ(enabled("cboind_regspec_agv"), c.speciale);
        if (!c.normale) { EXPECT_EQ(combo("cboind_regnor_agv"), ""); }
        if (!c.speciale) { EXPECT_EQ(combo("cboind_regspec_agv"), ""); }
    }
}

TEST_P(VatFields, ARefusedReferencedCodeIsOneMessageByItsNumber) {
    addFull("10", 10);
    addFull("50", 22, ", prc_indetraibile", ", 50");
    addFull("OB", 0, ", dat_obsoleto", ", '2000-01-01 00:00:00'");
    addFull("RC", 0);
    struct Case {
        const char* field;
        const char* code;
        const char* message;  // "" when none
        bool emptied;
    };
    // Code 99 is the record being entered and is not stored, yet the expected message is about
    // equal codes and not about a missing one, so the equality check must win. Code 50 exists but
    // carries a non-deductible percentage of 50, and 10 fails the reverse-charge rule because its
    // rate is not 0. The obsolete code shows no exclamation box and is the one case where the
    // field is emptied.
    const Case cases[] = {
        {"txtcod_iva_detr", "99", "C.I. detr./autof. non può essere uguale al Codice IVA", false},
        {"txtcod_iva_detr", "50", "Il codice IVA detraibile deve avere percentuale di indetraibilità pari a 0", false},
        {"txtcod_iva_detr", "XX", "C.I. detr./autof.: codice IVA inesistente", false},
        {"txtcod_iva_detr", "OB", "", true},
        {"txtcod_iva_vent", "99", "Il codice IVA di ventilazione non può essere uguale al codice IVA", false},
        {"txtcod_iva_vent", "50", "Il codice IVA di ventilazione deve avere percentuale di indetraibilità pari a 0", false},
        {"txtcod_iva_revcha", "10", "C.I. ciclo attivo altern. reverse charge: il codice IVA deve avere aliquota pari a 0", false},
        {"txtcod_tipo_merce_rsm", "ZZ", "Tipo merce RSM: tipo merce inesistente", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.code);
        startNew();
        enter("txtcod_iva", "99");
        // A positive rate is needed here because the ventilation and reverse-charge codes are
        // closed at zero or below.
        enter("txtprc_iva", "22");
        page(5);
        choose("cboind_operazione_rsm", "Importazione");
        page(0);
        if (std::string(c.field) == "txtcod_tipo_merce_rsm") page(5);
        // Boxes shown while the record was being prepared are dropped, so that the list compared
        // below holds only those caused by the code under test.
        forms::answers().clear();
        type(c.field, c.code);
        const bool goods = std::string(c.field) == "txtcod_tipo_merce_rsm";
        EXPECT_THROW(focus(goods ? "txtval_imp_fissa_rsm" : "txtdes_iva_agg"), ComError);  // refused: the focus stays
        // The whole list is compared, so a second box fails the test just as a wrong text does.
        EXPECT_EQ(messages(), c.message[0] ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        EXPECT_EQ(textOf(c.field), c.emptied ? "" : c.code);
        callWith(formVar(), "Lancia_Form_Unload", {Variant(true)});
    }
    // Accepted codes show their descriptions; an empty optional code is no "same code" and needs no decoding.
    startNew();
    enter("txtprc_iva", "22");
    enter("txtcod_iva_revcha", "RC");
    EXPECT_EQ(textOf("txtdes_iva_revcha"), "Iva RC");
    enter("txtcod_iva_detr", "10");
    EXPECT_EQ(textOf("txtdes_iva_detr"), "Iva 10");
    forms::answers().clear();
    enter("txtcod_iva_detr", "");
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(textOf("txtdes_iva_detr"), "");
}

TEST_P(VatFields, AcceptedFindingsReachTheSaveOnceAndARefusedValueNone) {
    addRule("CA_IVA", "prc_iva", "prc_iva > 30", static_cast<int32_t>(0x8004FB01), true);
    addRule("CA_IVA", "prc_iva", "prc_iva > 40", static_cast<int32_t>(0x8004FB02), true);
    startNew();
    enter("txtcod_iva", "45");
    enter("txtdes_iva", "Quarantacinque");
    // The value 45 exceeds both 30 and 40, so both rules fire, and the default responder answers
    // Yes to their questions.
    enter("txtprc_iva", "45");  // two findings, both accepted
    EXPECT_EQ(maintenance_warnings(), 2);
    // A refused second finding keeps neither and refuses the value.
    forms::answers().script(Variant(Yes));
    // The default responder would accept this finding too, so the refusal has to be scripted. The
    // value 50 breaks both rules again: the first is accepted, the second refused, and the count
    // must stay at the 2 left by 45, not rise to 3.
    forms::answers().script(Variant(No));
    type("txtprc_iva", "50");
    EXPECT_THROW(focus("txtdes_iva_agg"), ComError);
    EXPECT_EQ(maintenance_warnings(), 2);
    const auto q = asked();
    ASSERT_GE(q.size(), 2u);
    EXPECT_TRUE(q[q.size() - 1].ends_with(" proseguo ugualmente ?"));
    // Showing another record empties the list.
    addFull("10", 10);
    callWith(formVar(), "Lancia_Form_Unload", {Variant(true)});
    startOn("10");
    EXPECT_EQ(maintenance_warnings(), 0);
}

TEST_P(VatFields, BadValuesAreRefusedWithAMessageAndTheRecordUnchanged) {
    addFull("10", 10);
    startOn("10");
    struct Case {
        const char* field;
        const char* value;
        const char* message;  // the number and its text, the field's name in it
    };
    for (const Case& c : {Case{"txtprc_iva", "abc", "Aliquota IVA: il valore non e' un numero. Indicare un numero, ad esempio 22 oppure 22,5"},
                          Case{"txtprc_iva", "150", "Aliquota IVA: valore fuori dall'intervallo ammesso. Indicare un valore minore: una percentuale va da -100 a 100"},
                          Case{"txtdat_obsoleto", "31/02/2020x", "Obsoleto dal: data non valida. Indicare una data nella forma gg/mm/aaaa"}}) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value);
        forms::answers().clear();
        type(c.field, c.value);
        EXPECT_THROW(focus("txtdes_iva_agg"), ComError);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0], c.message);
        // The field needs an acceptable value again before the focus can leave it, otherwise the
        // next case would start inside a refused field. The std::string makes this a comparison of
        // text, since two const char pointers would compare by address.
        type(c.field, c.field == std::string("txtprc_iva") ? "10" : "");
        focus("txtdes_iva_agg");
    }
    // Nothing has been saved yet, so the table must still hold the rate inserted at the start.
    EXPECT_DOUBLE_EQ(vb::CDbl(scalar("SELECT prc_iva FROM CA_IVA WHERE cod_iva = '10'")), 10.0);
    // The decimal comma, as Italian users type it, is a number like the point.
    forms::answers().clear();
    enter("txtprc_iva", "22,5");
    // The streamed text is evaluated only when the check fails, that is when the list has a first
    // item, so front() is not called on an empty vector.
    EXPECT_TRUE(messages().empty()) << messages().front();
    tool("mnuSalva");
    EXPECT_DOUBLE_EQ(vb::CDbl(scalar("SELECT prc_iva FROM CA_IVA WHERE cod_iva = '10'")), 22.5);
    // A code longer than its column is refused by the input itself.
    EXPECT_THROW(type("txtcod_iva_detr", "1234"), ComError);
}

TEST_P(VatFields, ANullFlagShowsUntickedAndTheLoadGoesOn) {
    addFull("10", 10);
    raw().execute("UPDATE CA_IVA SET flg_agricola = NULL, flg_plafond = '1', des_annot_fatt = 'Nota' WHERE cod_iva = '10'", std::vector<Variant>{});
    startOn("10");
    EXPECT_EQ(ticked("chkflg_agricola"), 0);
    EXPECT_EQ(ticked("chkflg_plafond"), 1);
    // The note belongs to the last registered column, index 40, so its text shows that the Null
    // flag did not cut the load short.
    EXPECT_EQ(textOf("txtdes_annot_fatt"), "Nota");
    // The load's flag ended with it: a type chosen now gets its default.
    choose("cboind_tipo_iva", "Cessioni intracomunitarie");
    EXPECT_EQ(combo("cboind_opeintra"), "Beni");
}

TEST_P(VatFields, TheCurrencyReferenceDateIsTheEarliestWhileARecordLoadsAndTodayHoweverTheLoadEnds) {
    addFull("10", 10);
    startOn("10");
    const Variant valuta = prop("i_clsDatiValuta");
    ASSERT_TRUE(valuta.isObject());
    const double today = vb::Today().serial;
    EXPECT_DOUBLE_EQ(getProperty(valuta, "DataRiferimento").asDate().serial, today);

    // The rate's after-change event runs inside the load: it sees the date of
    // the load, and then makes the load fail.
    std::vector<Variant> name{Variant("txtprc_iva")};
    auto rate = query<forms::FieldWrapper>(getProperty(formVar(), "FieldWrapper", name).asUnknown());
    ASSERT_TRUE(rate);
    std::vector<double> seen;
    bool fail = false;
    auto sink = make<HandlerSink>();
    // The handler reads fail when the event fires, so one connection serves both the load that
    // succeeds and the one that is made to fail.
    sink->on(rate->numbers(forms::WrapperEvent::DopoModificato).own, "DopoModificato", [&](std::span<Variant>) {
        seen.push_back(getProperty(valuta, "DataRiferimento").asDate().serial);
        if (fail) throw ComError(vberr::InvalidCall, "the load fails here", "test");
    });
    const uint32_t cookie = rate->events().connect(query<IUnknown>(sink));
    for (bool failing : {false, true}) {
        fail = failing;
        seen.clear();
        // The error may or may not reach the caller, and either is accepted here. What counts is
        // the state checked after the load.
        try {
            callWith(formVar(), "Ripristina", {});
        } catch (const ComError&) {
        }
        ASSERT_FALSE(seen.empty()) << failing;
        // VB dates count days from 30 December 1899. From 1 January 1800 to 1 January 1900 there
        // are 36524 days, two of them past that origin, which leaves -36522.
        EXPECT_DOUBLE_EQ(seen.front(), -36522.0) << failing;  // 1 January 1800
        EXPECT_DOUBLE_EQ(getProperty(valuta, "DataRiferimento").asDate().serial, today) << failing;
    }
    // The handler holds references to local variables of this test, so it must be disconnected
    // before they go out of scope.
    rate->events().disconnect(cookie);
    // The failed load's flag ended with it: a type chosen now gets its default.
    choose("cboind_tipo_iva", "Cessioni intracomunitarie");
    EXPECT_EQ(combo("cboind_opeintra"), "Beni");
}

TEST_P(VatFields, ALookupBindsItsFiltersAndTheChosenCodeGoesThroughTheFieldsChecks) {
    addFull("10", 10);
    addFull("RC", 0);
    addFull("R2", 0);
    startNew();
    // The reverse-charge code is open only under a positive rate, so the rate is entered before
    // the lookup is started on that field.
    enter("txtprc_iva", "22");
    const Variant revcha = prop("i_aobjClassiVisuali").asArray().at(39);
    ASSERT_EQ(vb::CStr(getProperty(revcha, "Name")), "txtcod_iva_revcha");
    std::string listed;
    // The answer is the number of the listed row: 2 picks the second line, RC. The text is kept so
    // that the list itself can be checked afterwards.
    forms::answers().script([&](const forms::Question& q) {
        listed = q.text;
        return Variant(int32_t{2});
    });
    EXPECT_EQ(vb::CInt(callWith(revcha, "LookUp", {})), 1);
    // Code 10 is absent because its rate fails the filter, and R2 comes before RC although it was
    // inserted after it.
    EXPECT_EQ(listed, "1: R2 - Iva R2 - 0\n2: RC - Iva RC - 0");  // only the codes with prc_iva "= 0", described
    EXPECT_EQ(textOf("txtcod_iva_revcha"), "RC");
    EXPECT_EQ(textOf("txtdes_iva_revcha"), "Iva RC");
    EXPECT_EQ(f().activeControl()->name(), "txtcod_iva_revcha");
}

TEST_P(VatFields, LookupFiltersAreBoundAndOnlyAFixedSetOfLeadingOperatorsIsRecognised) {
    addFull("10", 10);
    addFull("RC", 0);
    addFull("R2", 0);
    addFull("a_", 5);
    struct Case {
        const char* column;
        const char* value;
        const char* rows;  // the codes listed, "-" for a refused filter
    };
    // A text without an operator matches from the start of the code, so R finds R2 and RC.
    // Wildcards and quotes count as plain characters: % as a wildcard would list all four codes,
    // but it finds none. An operator may stand without a space, as in >=10, while an unknown one,
    // or one with no value after it, is refused.
    const Case cases[] = {
        {"prc_iva", "= 0", "R2 RC"}, {"prc_iva", "<> 0", "10 a_"}, {"prc_iva", ">=10", "10"}, {"prc_iva", "< 6", "R2 RC a_"},
        {"cod_iva", "R", "R2 RC"},   {"cod_iva", "a_", "a_"},     {"cod_iva", "x' OR '1'='1", ""}, {"cod_iva", "%", ""},
        {"prc_iva", "!= 0", "-"},    {"prc_iva", "=> 1", "-"},    {"prc_iva", "~ 1", "-"},        {"prc_iva", "=", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.value);
        Variant lookup(CreateObject("ORVLookUp.clsLookUpCampo"));
        letProperty(lookup, "Tabella", Variant("CA_IVA"));
        // The transaction is an object and is therefore assigned with Set, while the table name is
        // a plain value assigned with Let.
        setProperty(lookup, "Transazione", tx_);
        callWith(lookup, "ImpostaColRitorno", {Variant("cod_iva")});
        if (std::string(c.rows) == "-") {
            // The refusal comes when the filter is set, not when the search runs, so these cases
            // end here without calling Esegui.
            EXPECT_THROW(callWith(lookup, "ImpostaValoreColFiltro", {Variant(c.column), Variant(c.value)}), ComError);
            continue;
        }
        callWith(lookup, "ImpostaValoreColFiltro", {Variant(c.column), Variant(c.value)});
        std::string listed;
        forms::answers().script([&](const forms::Question& q) {
            if (q.text.starts_with("Nessuna riga corrisponde")) return Variant(int32_t{0});  // a search that finds nothing says so
            const SafeArray lines = vb::Split(q.text, "\n");
            for (const auto& line : lines.data()) {
                // Cutting three characters removes "1: ", which holds for row numbers of one
                // digit. With four stored codes the list cannot grow beyond that.
                const std::string row = vb::CStr(line).substr(3);  // "N: code - description"
                listed += (listed.empty() ? "" : " ") + row.substr(0, row.find(" - "));
            }
            return Variant(int32_t{0});
        });
        EXPECT_EQ(vb::CInt(callWith(lookup, "Esegui", {})), 0);
        EXPECT_EQ(listed, c.rows);
        forms::answers().clear();
    }
    // A column the table lacks is refused before any SQL runs.
    Variant lookup(CreateObject("ORVLookUp.clsLookUpCampo"));
    letProperty(lookup, "Tabella", Variant("CA_IVA"));
    setProperty(lookup, "Transazione", tx_);
    // Setting the column raises nothing; the error is expected from Esegui. The final count of 4
    // matches the codes inserted above, so the table is still there and whole.
    callWith(lookup, "ImpostaColRitorno", {Variant("cod_iva; DROP TABLE CA_IVA")});
    EXPECT_THROW(callWith(lookup, "Esegui", {}), ComError);
    EXPECT_EQ(count("CA_IVA"), 4);
}

TEST_P(VatFields, ACodeReturnedByACalledProgramIsCheckedAndDecoded) {
    addFull("50", 22, ", prc_indetraibile", ", 50");
    addFull("10", 10);
    startNew();
    enter("txtcod_iva", "99");
    enter("txtprc_iva", "22");
    // Builds what a called program hands back: a recordset of one row, placed on that row, inside
    // an array with the single index 0. It goes to the form's callback with wrapper 7, the
    // detraction code, so the value arrives without being typed.
    auto returned = [&](const char* code) {
        auto rs = ado::Recordset::create();
        rs->Fields().Append("cod_iva", ado::DataType::VarWChar, 3);
        rs->Open();
        rs->appendRow({Variant(code)});
        rs->MoveFirst();
        SafeArray a(0, 0);
        a.set(0, Variant(rs));
        const Variant detr = prop("i_aobjClassiVisuali").asArray().at(7);
        callWith(formVar(), "IUserCallback_RitornaCampoChiamante", {detr, Variant(std::move(a)), Variant(int32_t{0}), Variant::nothing()});
    };
    forms::answers().clear();
    returned("10");
    EXPECT_EQ(textOf("txtdes_iva_detr"), "Iva 10");
    EXPECT_TRUE(messages().empty());
    // Code 50 has a non-deductible percentage of 50, so it must meet the same rule as a typed
    // code. Only the start of the message is compared here.
    returned("50");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(messages()[0].starts_with("Il codice IVA detraibile deve avere percentuale di indetraibilità pari a 0"));
}

// Runs the whole suite once on SQLite and once on PostgreSQL, with engineName supplying the suffix
// of the test names. A test added above therefore has to hold on both engines.
INSTANTIATE_TEST_SUITE_P(Engines, VatFields, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
