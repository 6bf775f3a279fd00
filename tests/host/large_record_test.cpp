// A record larger than any fixed count of nodes, on both engines: a subject
// with 3,000 intra delegations, made by an import, is exported, deleted with
// the exported document and imported from it again, and comes back whole.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/com/vb.h"
#include "tests/host/sample_import.h"

namespace orv::test {
namespace {

constexpr int kDelegations = 3000;

// "YYYY-MM-DD" of the day `n` days after 2001-01-01.
std::string day(int n) {
    using namespace std::chrono;
    const year_month_day d{sys_days{year{2001} / January / 1} + days{n}};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                  static_cast<unsigned>(d.day()));
    return buf;
}

class LargeRecord : public HostSamples {};

TEST_P(LargeRecord, ASubjectWithThreeThousandDelegationsSurvivesExportDeleteAndImport) {
    std::string doc = "<Record operation=\"Insert\"><CA_ANAGRAFICHE><cod_anagra>000300</cod_anagra>"
                      "<des_ragsoc>Deleghe Numerose S.p.A.</des_ragsoc><cod_naz>IT</cod_naz>"
                      "<flg_pers_fis>0</flg_pers_fis><cod_piva>01234560157</cod_piva></CA_ANAGRAFICHE>";
    for (int i = 0; i < kDelegations; ++i)
        doc += "<CA_DELEG_INTRA><cod_anagra>000300</cod_anagra><data_invio>" + day(i) +
               "</data_invio><num_ult_invio>" + std::to_string(i + 1) + "</num_ult_invio></CA_DELEG_INTRA>";
    doc += "</Record>";
    Outcome in = orvhost({"import", write("many.xml", doc)});
    ASSERT_EQ(in.rc, 0) << in.out.substr(0, 2000);
    ASSERT_EQ(rows("CA_DELEG_INTRA", "cod_anagra = '000300'"), kDelegations);

    Outcome e = orvhost({"export", "ORVBGAnag.clsCrAnagrafiche", "000300"});
    ASSERT_EQ(e.rc, 0) << e.err;
    const std::string exported = write("000300.xml", e.out);
    Outcome d = orvhost({"delete", exported});
    ASSERT_EQ(d.rc, 0) << d.out;
    EXPECT_EQ(rows("CA_DELEG_INTRA", "cod_anagra = '000300'"), 0);

    Outcome again = orvhost({"import", exported});
    EXPECT_EQ(again.rc, 0) << again.out.substr(0, 2000);
    EXPECT_NE(again.out.find(" IMPORTATO cod_anagra=000300"), std::string::npos) << again.out.substr(0, 2000);
    EXPECT_EQ(rows("CA_DELEG_INTRA", "cod_anagra = '000300'"), kDelegations);
    EXPECT_EQ(vb::CLng(scalar("SELECT num_ult_invio FROM CA_DELEG_INTRA WHERE cod_anagra = '000300' AND "
                              "data_invio = '" + day(kDelegations - 1) + " 00:00:00'")),
              kDelegations);
    // What comes back exports as it went.
    Outcome e2 = orvhost({"export", "ORVBGAnag.clsCrAnagrafiche", "000300"});
    ASSERT_EQ(e2.rc, 0) << e2.err;
    EXPECT_EQ(e2.out.size(), e.out.size());
}

INSTANTIATE_TEST_SUITE_P(Engines, LargeRecord, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
