// orvhost form ORVURIva.clsUrIva over the company database on both engines,
// driven by input lines on standard input as a person or a front end sends
// them: a VAT code created on a new record, changed on its key and deleted,
// each step read back from the database.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/forms/maintenance_fixture.h"
#include "tests/host/host_run.h"

namespace orv::test {
namespace {

class VatHost : public MaintenanceTest {
protected:
    // Runs orvhost form with `args` after the component's ProgID, `lines` on its standard input.
    Outcome form(std::vector<std::string> args, const std::vector<std::string>& lines) {
        const auto dir = std::filesystem::path(std::getenv("ORV_REGISTRY")).parent_path();
        const auto in = dir / "form.in", out = dir / "form.out", err = dir / "form.err";
        std::ofstream script(in);
        for (const auto& l : lines) script << l << "\n";
        script.close();
        args.insert(args.begin(), {"form", "ORVURIva.clsUrIva"});
        pid_t pid = startOrvhost(args, out, err, [&] {
            int fd = ::open(in.c_str(), O_RDONLY);
            ::dup2(fd, 0);
            ::setenv("ORV_UTENTE", kUser, 1);
        });
        int status = 0;
        ::waitpid(pid, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
    }
    static std::string text(const char* control, const char* value) {
        return std::string(R"({"input":"text","control":")") + control + R"(","value":")" + value + "\"}";
    }
    static std::string click(const char* tool) { return std::string(R"({"input":"tool","band":"tlbStandard","tool":")") + tool + "\"}"; }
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

INSTANTIATE_TEST_SUITE_P(Engines, VatHost, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
