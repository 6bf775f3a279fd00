// The income-data transfer job ORVBGTfRedditi on both engines, created by
// ProgID and run through its frame: its controls bag holds the 45 keys of the
// form, a run traces one line per company it transfers (the range's first
// subject, or the ticked rows of the company list), and a run without its
// controls bag fails.
#include <gmock/gmock.h>

#include "platform/ado/recordset.h"
#include "tests/batch/job_fixture.h"

namespace orv::test {
namespace {

using ::testing::ElementsAre;

constexpr const char* kFrame = "ORVBGTfRedditi.clsElabora";
constexpr const char* kJob = "ORVBGTfRedditi.clsCrTfRedditi";

class IncomeTransferJob : public JobTest {
protected:
    // The job object created here only supplies the controls bag; the runs below go through the
    // frame class. TornaControlli takes the transaction by reference, so the local variable has to
    // outlive that call.
    Variant bag(std::initializer_list<std::pair<const char*, const char*>> valori) {
        Variant job = create(kJob);
        Variant tr = newTransaction();
        std::array<Variant, 2> a{Variant::byRef(tr), Variant::nothing()};
        Variant b = call(job, "TornaControlli", a);
        for (auto [k, v] : valori) {
            std::array<Variant, 2> set{Variant(k), Variant(v)};
            call(b, "ImpostaValore", set);
        }
        return b;
    }
};

// Nothing is set in the bag, so the keys found are those TornaControlli itself puts there. The
// test samples six of them.
TEST_P(IncomeTransferJob, ControlsBagHoldsTheFormsKeys) {
    Variant b = bag({});
    for (const char* k : {"cod_azienda_da", "periodo_anno", "flg_tf_tesmo", "IndDatiTrasfPaghe", "cod_attivita",
                          "flg_cu_inps"}) {
        std::array<Variant, 1> a{Variant(k)};
        EXPECT_TRUE(vb::CBool(call(b, "Esiste", a))) << k;
    }
}

TEST_P(IncomeTransferJob, RunTracesEachCompanyItTransfers) {
    JobCall c = newCall(0x12, bag({{"cod_azienda_da", "000001"},
                                   {"periodo_anno", "2016"},
                                   {"flg_iva", "1"},
                                   {"flg_cu", "1"},
                                   {"ind_mod_presiva", "4"},
                                   {"flg_redditi_sole", "1"}}));
    ASSERT_TRUE(run(kFrame, c)) << ::testing::PrintToString(entries(c.errori));
    // ElementsAre demands exactly one line. The two ticked declarations appear joined as iva,cu,
    // and the chosen mode 4 appears as presentazione 4.
    EXPECT_THAT(traces("ORVBGTfRedditi%"),
                ElementsAre("ORVBGTfRedditi | trasferisce | azienda 000001 | periodo 2016 | dichiarazioni iva,cu | "
                            "presentazione 4 | 770 0/0 | export 100 | cartella 0"));

    // The first run's line must go, or the count below would be three instead of two.
    raw().execute("DELETE FROM SY_TRACE", {});
    auto list = ado::Recordset::create();
    list->Fields().Append("cod_azienda", ado::DataType::VarWChar, 10);
    list->Fields().Append("flg_flag", ado::DataType::VarWChar, 1);
    list->Open();
    for (auto [azienda, flag] : {std::pair{"000001", "0"}, {"000002", "1"}, {"000003", "1"}})
        list->appendRow({Variant(azienda), Variant(flag)});
    // The range starts at 000001, but that row is not ticked in the list. Two lines, for 000002
    // and 000003, show that the list decides which companies are transferred.
    Variant b = bag({{"cod_azienda_da", "000001"}, {"periodo_anno", "2016"}, {"flg_ritenute", "1"}});
    std::array<Variant, 2> set{Variant("detMultiAzi"), Variant(list)};
    call(b, "ImpostaValore", set);
    JobCall m = newCall(0x12, b);
    ASSERT_TRUE(run(kFrame, m)) << ::testing::PrintToString(entries(m.errori));
    const auto righe = traces("ORVBGTfRedditi%");
    // An assertion, because the lines below index both elements.
    ASSERT_EQ(righe.size(), 2u);
    EXPECT_THAT(righe[0], ::testing::StartsWith("ORVBGTfRedditi | trasferisce | azienda 000002 | periodo 2016 | dichiarazioni ritenute"));
    EXPECT_THAT(righe[1], ::testing::StartsWith("ORVBGTfRedditi | trasferisce | azienda 000003 |"));

    // Emptied again so that the last check can show that the failed run traced nothing, not even a
    // first company.
    raw().execute("DELETE FROM SY_TRACE", {});
    JobCall senza = newCall(0x12);
    EXPECT_FALSE(run(kFrame, senza));
    EXPECT_TRUE(traces("ORVBGTfRedditi%").empty());
}

// Every test of the suite runs once per engine, so trace texts must come out identical on both.
INSTANTIATE_TEST_SUITE_P(Engines, IncomeTransferJob, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
