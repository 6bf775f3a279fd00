// The carrier, privacy-consent and group correlations' answers on both
// engines, through the classes created by ProgID: a read refused for want of
// the right hands back one entry per table, each Nothing, and an error entry
// whose row is the number -1; the typed Salva answers the error list of the
// save, empty after a good one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/framework/correlation/refused_read.h"
#include "tests/masterdata/groups/groups_fixture.h"

namespace orv::test {
namespace {

class GroupsErrorRoad : public GroupsTest {
protected:
    struct Case {
        const char* progId;
        const char* function;
        int32_t tables;
        const char* row;     // one stored record, read back and saved unchanged
        const char* key[2];  // its key values
    };
    static constexpr Case kCases[] = {
        {kCarriers, "COGSVETT", 2,
         "INSERT INTO CO_VETTORI (cod_vettore, sig_targa, sig_iscr_auto, prg_net) VALUES ('000201', NULL, 'TO-1', 1)",
         {"000201", nullptr}},
        {kPrivacy, "CAGSPRIV", 1,
         "INSERT INTO CA_PRIVACY_CONS (cod_privacy_cons, des_privacy_cons, flg_agg_release, prg_net) "
         "VALUES ('P1', 'Marketing', '0', 1)",
         {"P1", nullptr}},
        {kGroups, "COGSGRCF", 2,
         "INSERT INTO CO_GRUCLIFOR (ind_gruclifor, cod_gruclifor, des_gruclifor, prg_net) "
         "VALUES ('C', 'G01', 'Grossisti', 1)",
         {"C", "G01"}},
    };
    static Variant keysOf(const Case& c) {
        return c.key[1] ? Variant(SafeArray::of({Variant(c.key[0]), Variant(c.key[1])}))
                        : Variant(SafeArray::of({Variant(c.key[0])}));
    }
};

TEST_P(GroupsErrorRoad, ARefusedReadHandsBackEveryTableAndTheRowAsMinusOne) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.progId);
        use(c.progId, c.function);
        grant(c.function, "I");  // no read right
        renew();
        Variant errori;
        Variant result = readKeys(keysOf(c), errori);
        expectRefusedRead(result, c.tables, errori, kNoRead);
    }
}

TEST_P(GroupsErrorRoad, TheTypedSaveAnswersTheSavesErrorList) {
    addSubject("000201", "Trasporti Rapidi");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.progId);
        use(c.progId, c.function);
        exec(c.row);
        Variant errori;
        Variant array = readKeys(keysOf(c), errori);
        ASSERT_EQ(entryCount(errori), 0) << firstError(errori);
        std::vector<Variant> recs(static_cast<size_t>(c.tables));
        std::vector<Variant> args{Variant::byRef(tx_)};
        for (int32_t i = 0; i < c.tables; ++i) {
            recs[static_cast<size_t>(i)] = Variant(rs(array, i));
            args.push_back(Variant::byRef(recs[static_cast<size_t>(i)]));
        }
        Variant warning;
        args.insert(args.end(), {Variant(false), Variant(kSaveAll), Variant::byRef(warning), Variant::nothing(),
                                 info_, Variant(true), Variant::byRef(bag_)});
        const Variant answer = member("Salva", args);
        ASSERT_TRUE(answer.deref().isArray()) << "the typed save answers its error list";
        EXPECT_EQ(entryCount(answer), 0) << firstError(answer);
        EXPECT_EQ(ownVotes().back(), "SetComplete");
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, GroupsErrorRoad, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
