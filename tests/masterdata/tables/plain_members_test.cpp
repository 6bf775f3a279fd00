// Every member of the customer/supplier family on both engines, created by
// ProgID: an empty row with its defaults, written with the key values, re-read
// by the default key filter, read by key with every select column, deleted.
// The members' texts and the catalogue's tables must agree for this to pass.
#include <gtest/gtest.h>

#include "suite/schema/catalogue.h"
#include "tests/masterdata/tables/clifor_fixture.h"

namespace orv::test {
namespace {

class Family : public CliForTest {
protected:
    void SetUp() override {
        CliForTest::SetUp();
        if (HasFatalFailure()) return;
        createTables({"SY_MESSAGGI", "SY_REGOLE_VALIDAZIONE", "CO_PROGNUM"});
    }
};

// A key value of the column's kind, different per column.
Variant keyValue(const schema::Column& c, int i) {
    switch (c.kind) {
        case schema::Kind::Integer: return Variant(int32_t{10 + i});
        case schema::Kind::Decimal: return Variant(double(10 + i));
        case schema::Kind::Date: return dateOf(2024, 1, 1 + i);
        case schema::Kind::Text: break;
    }
    if (c.name == "ind_clifor") return Variant("C");
    if (c.width == 1) return Variant(std::string(1, static_cast<char>('A' + i)));
    return Variant("K" + std::to_string(i));
}

TEST_P(Family, EveryMemberWritesReReadsReadsByKeyAndDeletes) {
    const char* tables[] = {"CO_CLIFOR",      "CO_CLIFOR_PIACONT", "CO_CLIFOR_SALDI_V",  "CO_CLIFOR_ESER",
                            "CO_CLIFOR_PROG", "CO_DICH_INT",       "CO_CLIFOR_BANCHE",   "CO_CLIFOR_TESTI",
                            "CO_CLIFOR_TESTI_LN", "DT_CLIFOR_CORR", "CO_CLIFOR_EMAIL"};
    for (const char* table : tables) {
        SCOPED_TRACE(table);
        createTables({table});
        auto bo = CreateObjectAs<IBusinessObject>("ORVBGAnag.clsBt" + std::string(table));
        Variant errori, warning, none = Variant::missing();
        Ref<ado::Recordset> rs = bo->LeggiRecordsetVuoto(tx_, info_, "", errori, warning, true, bag_);
        ASSERT_TRUE(rs);
        const SafeArray keys = bo->CampiChiave(bag_).asArray();
        std::vector<Variant> values;
        for (int32_t i = keys.lbound(); i <= keys.ubound(); ++i) {
            const std::string key = keys.at(i).asString();
            values.push_back(keyValue(*schema::table(table).column(key), i));
            rs->Fields(key).setValue(values.back());
        }
        rs->Update();
        rs->setProperty("Unique Table", Variant(table));
        SafeArray a(0, static_cast<int32_t>(values.size()) - 1);
        for (size_t i = 0; i < values.size(); ++i) a.at(static_cast<int32_t>(i)) = values[i];
        Variant filtro(std::move(a));
        Ref<ado::Recordset> again =
            bo->Salva(tx_, rs, errori, kWrite | kRequery, warning, none, info_, true, filtro, "", bag_);
        ASSERT_TRUE(entries(errori).empty()) << entries(errori)[0].text;
        ASSERT_TRUE(again);
        EXPECT_EQ(again->RecordCount(), 1);
        EXPECT_EQ(count(table), 1);

        Ref<ado::Recordset> byKey = bo->LeggiRecordPerChiave(tx_, filtro, info_, "", bag_);
        EXPECT_EQ(byKey->RecordCount(), 1);
        EXPECT_EQ(byKey->Fields().Count(), static_cast<int32_t>(schema::table(table).columns.size()));

        bo->Cancella(tx_, byKey, errori, warning, info_, true, bag_);
        EXPECT_TRUE(entries(errori).empty());
        EXPECT_EQ(count(table), 0);
        EXPECT_EQ(openLevel(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Family, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
