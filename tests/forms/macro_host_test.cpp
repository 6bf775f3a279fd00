// orvhost form ORVURIva.clsUrIva with a macro project registered in the macro
// descriptor (ORV_MACRO_LIBRARY), on both engines, driven by input lines: the
// project follows the save and vetoes it, a macro that raises is reported
// as a message box and the record stays as it was, and a library that does
// not load or is no macro project fails the start with its reason and writes
// nothing.
#include <gtest/gtest.h>

#include "tests/forms/macro_fixture.h"
#include "tests/forms/vat_host.h"

namespace orv::test {
namespace {

class MacroHost : public MaintenanceTest {
protected:
    Outcome form(const std::string& library, const std::string& rules, const std::vector<std::string>& lines) {
        macroRules(rules);
        return runVatForm({}, lines, library);
    }
    static std::string text(const char* control, const char* value) { return textLine(control, value); }
    static std::string click(const char* tool) { return toolLine(tool); }
    static std::vector<std::string> newCode(std::vector<std::string> tail) {
        std::vector<std::string> l{text("txtcod_iva", "22"), text("txtdes_iva", "Iva 22%"), text("txtprc_iva", "22"), click("mnuSalva")};
        l.insert(l.end(), tail.begin(), tail.end());
        return l;
    }
};

TEST_P(MacroHost, TheProjectFollowsTheSaveAndItsPreEventVetoesIt) {
    Outcome r = form(macroLibrary().string(), "", newCode({click("mnuChiudi")}));
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_EQ(des("22"), "Iva 22%");
    const auto names = macroEventNames();
    for (const char* e : {"Attach", "VBAAvviaNuovo", "CtlVBAValidazioneCampoPre", "VBASalvaPre", "VBASalvaPost", "Detach"})
        EXPECT_NE(std::find(names.begin(), names.end(), e), names.end()) << e;

    raw().execute("DELETE FROM CA_IVA", std::vector<Variant>{});
    r = form(macroLibrary().string(), "VBASalvaPre set 12 true", newCode({}));
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_EQ(count("CA_IVA"), 0);
}

TEST_P(MacroHost, AMacroThatRaisesIsAMessageBoxAndTheRecordStaysAsItWas) {
    Outcome r = form(macroLibrary().string(), "VBASalvaPre raise il salvataggio non piace", newCode({R"({"input":"answer","value":1})"}));
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("il salvataggio non piace"), std::string::npos) << r.out;
    EXPECT_EQ(count("CA_IVA"), 0);
}

TEST_P(MacroHost, ALibraryThatDoesNotLoadOrIsNoMacroProjectFailsTheStartWithItsReason) {
    struct Case {
        std::string library, reason;
    };
    const Case cases[] = {
        {macroLibrary("no_entry").string(), "orv_macro_entry"},
        {(macroLibrary().parent_path() / "liborv_test_missing_macro.so").string(), "liborv_test_missing_macro.so"},
    };
    for (const Case& c : cases) {
        Outcome r = form(c.library, "", {R"({"input":"answer","value":1})", text("txtcod_iva", "22"), click("mnuSalva")});
        EXPECT_EQ(r.rc, 1) << c.library << r.out << r.err;
        EXPECT_NE((r.out + r.err).find(c.reason), std::string::npos) << c.library << r.out << r.err;
        EXPECT_EQ(count("CA_IVA"), 0);
    }
}

TEST_P(MacroHost, TheToolbarOffersTheMacroListWhileMacrosAreOn) {
    Outcome r = form(macroLibrary().string(), "", {click("mnuChiudi")});
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    const std::string first = r.out.substr(0, r.out.find('\n'));
    EXPECT_NE(first.find(R"({"name":"mnu_VBA_MACRO","kind":"button","caption":"Macro",)"), std::string::npos) << first;
    // The debugger and the editor belong to the development mode only.
    EXPECT_EQ(first.find("mnu_VBA_DEBUG"), std::string::npos);
    EXPECT_EQ(first.find("mnuVBA_IDE"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Engines, MacroHost, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
