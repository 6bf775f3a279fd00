// The detail correlations' answers on both engines, through the classes
// created by ProgID: a read refused for want of the right hands back one
// entry per table, each Nothing, and an error entry whose row is the number
// -1; the typed Salva answers the error list of the save, empty after a good
// one.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/framework/correlation/refused_read.h"
#include "tests/masterdata/details/detail_fixture.h"
#include "tests/support/error_numbers.h"

namespace orv::test {
namespace {

constexpr int32_t kSaveAll = 8175;

struct Case {
    const char* progId;
    const char* function;
    int32_t tables;
    std::vector<const char*> key;  // a stored record of the customer fixture
};

const Case kCases[] = {
    {kTexts, "COGSTSCF", 2, {"T1"}},
    {kPointsOfSale, "DTGSCLIF", 2, {"C", "000001"}},
    {kMails, "COGSMAIL", 2, {"C", "000001"}},
};

class DetailsErrorRoad : public DetailTest {
protected:
    void SetUp() override {
        DetailTest::SetUp();
        if (HasFatalFailure()) return;
        addCustomer("000001");
        exec("INSERT INTO CO_CLIFOR_TESTI (cod_testo, txt_testo, flg_automatico, flg_evas_auto, prg_net) "
             "VALUES ('T1', 'Pagamento', '0', '0', 1)");
    }
    Variant read(const Case& c, Variant& errori) {
        Variant warning, result;
        SafeArray values(0, static_cast<int32_t>(c.key.size()) - 1);
        for (size_t i = 0; i < c.key.size(); ++i) values.set(static_cast<int32_t>(i), Variant(c.key[i]));
        Variant chiavi(std::move(values));
        activated([&] { result = corr_->Leggi(tx_, chiavi, info_, errori, warning, true, bag_, false); });
        return result;
    }
};

TEST_P(DetailsErrorRoad, ARefusedReadHandsBackEveryTableAndTheRowAsMinusOne) {
    const Case bank{kBanks, "COGSCLIF_BANCA", 1, {"{00000000-0000-0000-0000-000000000001}"}};
    std::vector<Case> cases(std::begin(kCases), std::end(kCases));
    cases.push_back(bank);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progId);
        grant(c.function, "I");  // no read right
        use(c.progId);
        Variant errori;
        Variant result = read(c, errori);
        expectRefusedRead(result, c.tables, errori, kNoRead);
        grant(c.function, "LMIC");
    }
}

TEST_P(DetailsErrorRoad, TheTypedSaveAnswersTheSavesErrorList) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.progId);
        use(c.progId);
        Variant errori;
        Variant array = read(c, errori);
        ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
        std::vector<Variant> recs(static_cast<size_t>(c.tables));
        std::vector<Variant> args{Variant::byRef(tx_)};
        for (size_t i = 0; i < recs.size(); ++i) {
            recs[i] = Variant(rs(array, static_cast<int32_t>(i)));
            args.push_back(Variant::byRef(recs[i]));
        }
        Variant warning;
        args.insert(args.end(), {Variant(false), Variant(kSaveAll), Variant::byRef(warning), Variant::nothing(),
                                 info_, Variant(true), Variant::byRef(bag_)});
        const Variant answer = callPublic("Salva", args);
        ASSERT_TRUE(answer.deref().isArray()) << "the typed save answers its error list";
        EXPECT_EQ(entryCount(answer), 0);
        EXPECT_EQ(ownVotes().back(), "SetComplete");
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DetailsErrorRoad, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

}  // namespace
}  // namespace orv::test
