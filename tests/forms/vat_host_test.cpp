// orvhost form ORVURIva.clsUrIva over the company database on both engines,
// driven by input lines on standard input as a person or a front end sends
// them: a VAT code created on a new record, changed on its key and deleted,
// each step read back from the database.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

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
    ASSERT_EQ(r.rc, 1) << r.out << r.err;  // the refused code's input line was refused
    EXPECT_NE(r.out.find(R"("title":"Messaggio 0x80042088")"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(R"({"ok":false,"number":380)"), std::string::npos) << r.out;
    EXPECT_EQ(des("22"), "Iva 22%");
    // The register description followed the description; the ventilation code stayed empty.
    EXPECT_EQ(CorrelationTest::text(scalar("SELECT des_iva_reg FROM CA_IVA WHERE cod_iva = '22'")), "Iva 22%");
    EXPECT_EQ(CorrelationTest::text(scalar("SELECT cod_iva_vent FROM CA_IVA WHERE cod_iva = '22'")), "");

    // A rate of 0 empties the non-deductible percentage and disables it and the ventilation code.
    r = form({"CAGSIVA", "22"}, {text("txtprc_iva", "0"), focus("txtdes_iva_agg"), click("mnuSalva"), click("mnuChiudi")});
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_DOUBLE_EQ(vb::CDbl(scalar("SELECT prc_iva FROM CA_IVA WHERE cod_iva = '22'")), 0.0);
    EXPECT_DOUBLE_EQ(vb::CDbl(scalar("SELECT prc_indetraibile FROM CA_IVA WHERE cod_iva = '22'")), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Engines, VatHost, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
