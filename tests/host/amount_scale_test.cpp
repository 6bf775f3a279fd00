// An amount is stored at its column's scale, rounded half away from zero the
// same way on both engines: a subject imported with val_campo_libero7
// (NUMERIC(15,4)) holds the rounded number in the subject and in its history
// period, compared by the database itself, and exports it so.
#include <gtest/gtest.h>

#include <string>

#include "platform/com/vb.h"
#include "tests/host/sample_import.h"

namespace orv::test {
namespace {

class AmountScale : public HostSamples {};

TEST_P(AmountScale, AnAmountIsStoredAtItsColumnsScaleOnBothEngines) {
    struct Case {
        const char* code;
        const char* given;
        const char* stored;  // as the export writes it, and as a literal the database compares with
    } cases[] = {
        {"S00001", "12.34567", "12.3457"}, {"S00002", "0.00001", "0"},      {"S00003", "-1e-320", "0"},
        {"S00004", "2.00005", "2.0001"},   {"S00005", "-2.00005", "-2.0001"}, {"S00006", "7.12344999", "7.1234"},
    };
    std::vector<std::string> args{"import"};
    for (const Case& c : cases)
        args.push_back(write(std::string(c.code) + ".xml",
                             std::string("<Record operation=\"Insert\"><CA_ANAGRAFICHE><cod_anagra>") + c.code +
                                 "</cod_anagra><des_ragsoc>Importi</des_ragsoc><cod_naz>IT</cod_naz>"
                                 "<flg_pers_fis>0</flg_pers_fis><val_campo_libero7>" + c.given +
                                 "</val_campo_libero7></CA_ANAGRAFICHE></Record>"));
    Outcome in = orvhost(args);
    ASSERT_EQ(in.rc, 0) << in.out;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        for (const char* table : {"CA_ANAGRAFICHE", "CA_ANAGRAFICHE_STO"})
            EXPECT_EQ(rows(table, std::string("cod_anagra = '") + c.code + "' AND val_campo_libero7 = " + c.stored), 1)
                << table;
        Outcome e = orvhost({"export", "ORVBGAnag.clsCrAnagrafiche", c.code});
        ASSERT_EQ(e.rc, 0) << e.err;
        EXPECT_NE(e.out.find(std::string("<val_campo_libero7>") + c.stored + "</val_campo_libero7>"), std::string::npos)
            << e.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, AmountScale, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
