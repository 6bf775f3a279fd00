// The fixture of the host tests that import documents: a fresh database on
// each engine, the components registered, orvhost init run for the importing
// user, a folder for the test's own documents, and an import of one folder of
// the sample documents of examples/.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/com/vb.h"
#include "tests/host/host_run.h"
#include "tests/support/components.h"
#include "tests/support/db_fixture.h"
#include "tests/support/paths.h"

namespace orv::test {

// The sample documents of examples/<folder>, in name order.
inline std::vector<std::string> samples(const char* folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(test::sourceDir() / "examples" / folder))
        if (e.path().extension() == ".xml") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

class HostSamples : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure()) return;
        registerBuiltComponents();  // other tests of a program may rewrite the registry file
        ::setenv("ORV_UTENTE", "importer", 1);
        dir_ = std::filesystem::path(std::getenv("ORV_REGISTRY")).parent_path() / "documents";
        std::filesystem::create_directories(dir_);
        Outcome r = orvhost({"init"});
        ASSERT_EQ(r.rc, 0) << r.err;
    }
    void TearDown() override {
        ::unsetenv("ORV_UTENTE");
        DbTest::TearDown();
    }
    Outcome import(const char* folder) {
        std::vector<std::string> args{"import"};
        for (const std::string& f : samples(folder)) args.push_back(f);
        return orvhost(args);
    }
    int64_t rows(const std::string& table, const std::string& where = "1 = 1") {
        return vb::CLng(scalar("SELECT COUNT(*) FROM " + table + " WHERE " + where));
    }
    // A document of the test's own, as its bytes stand; its path.
    std::string write(const std::string& name, const std::string& text) {
        const std::filesystem::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    std::filesystem::path dir_;
};

}  // namespace orv::test
