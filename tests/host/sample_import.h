// The fixture of the host tests that import the sample documents of
// examples/: a fresh database on each engine, the components registered,
// orvhost init run for the importing user, and an import of one folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/com/vb.h"
#include "tests/host/host_run.h"
#include "tests/support/components.h"
#include "tests/support/db_fixture.h"

namespace orv::test {

// The sample documents of examples/<folder>, in name order.
inline std::vector<std::string> samples(const char* folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(fs::path(ORV_SOURCE_DIR) / "examples" / folder))
        if (e.path().extension() == ".xml") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

class HostSamples : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure()) return;
        registerBuiltComponents();
        ::setenv("ORV_UTENTE", "importer", 1);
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
};

}  // namespace orv::test
