// The VAT-code correlation ORVBGIva.clsCrIva on both engines, loaded by
// ProgID: a VAT code saved, read back with the descriptions of its goods type
// and margin-scheme code, changed and deleted; a change another user made
// first reported as the record modified by others; and a failing statement
// anywhere in its save, change and delete leaving the database as it was.
#include <gtest/gtest.h>

#include "tests/masterdata/groups/groups_fixture.h"
#include "tests/support/statement_faults.h"

namespace orv::test {
namespace {

constexpr const char* kCrIva = "ORVBGIva.clsCrIva";

// The tests pass one Variant array through the fixture's calls: newCode or readKeys fills it, the
// tests edit its first recordset through rs0, and save or remove takes it back. A refusal shows up
// as entries in errori, so each step checks entryCount before the next one relies on the database.
class VatCorrelationTest : public GroupsTest {
protected:
    void SetUp() override {
        GroupsTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // inserts below would still run on a half-prepared fixture.
        if (HasFatalFailure()) return;
        use(kCrIva, "CAGSIVA");
        exec("INSERT INTO CA_TIPO_MERCE_RSM (cod_tipo_merce_rsm, des_tipo_merce, ind_acq_ces) VALUES ('M1', 'Merci varie', 'A')");
        // Code 10 is the margin-scheme code that newCode refers to, and the one row that remains
        // when a test leaves no code 22.
        exec("INSERT INTO CA_IVA (cod_iva, des_iva, prc_iva, prg_net) VALUES ('10', 'Iva 10%', 10, 1)");
    }
    // A new VAT code 22 of the given description, ready to save.
    Variant newCode(const char* des) {
        Variant errori;
        Variant array = fresh(errori);
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning
        // void.
        EXPECT_EQ(entryCount(errori), 0) << firstError(errori);
        set(rs0(array), "cod_iva", Variant("22"));
        set(rs0(array), "des_iva", Variant(des));
        set(rs0(array), "prc_iva", Variant(22.0));
        set(rs0(array), "cod_tipo_merce_rsm", Variant("M1"));
        set(rs0(array), "cod_iva_imp_marg", Variant("10"));
        return array;
    }
    static Ref<ado::Recordset> rs0(const Variant& a) { return rs(a, 0); }
};

TEST_P(VatCorrelationTest, AVatCodeIsSavedReadWithItsDescriptionsChangedAndDeleted) {
    Variant array = newCode("Iva 22%"), errori;
    Variant saved = save(array, 0x18EF, errori);
    ASSERT_EQ(entryCount(errori), 0) << firstError(errori);
    EXPECT_EQ(vb::textOf(scalar("SELECT des_iva FROM CA_IVA WHERE cod_iva = '22'")), "Iva 22%");

    Variant read = readKeys(keys("22"), errori);
    ASSERT_EQ(entryCount(errori), 0) << firstError(errori);
    // Both descriptions come from the rows seeded in SetUp: newCode stored only the codes M1 and
    // 10.
    EXPECT_EQ(str(rs0(read), "des_tipo_merce"), "Merci varie");
    EXPECT_EQ(str(rs0(read), "des_iva_imp_marg"), "Iva 10%");
    EXPECT_DOUBLE_EQ(vb::CDbl(rs0(read)->Fields(Variant("prc_iva")).Value()), 22.0);

    set(rs0(read), "des_iva", Variant("Aliquota ordinaria"));
    save(read, 0x18EF, errori);
    ASSERT_EQ(entryCount(errori), 0) << firstError(errori);
    EXPECT_EQ(vb::textOf(scalar("SELECT des_iva FROM CA_IVA WHERE cod_iva = '22'")), "Aliquota ordinaria");

    // The save above changed the row, so the delete works from a new read, not from the copy taken
    // before the change.
    Variant again = readKeys(keys("22"), errori);
    remove(again, errori);
    ASSERT_EQ(entryCount(errori), 0) << firstError(errori);
    EXPECT_EQ(count("CA_IVA", "cod_iva = '22'"), 0);
    // The row left is code 10: deleting 22 does not take along the code it referred to.
    EXPECT_EQ(count("CA_IVA"), 1);
}

TEST_P(VatCorrelationTest, AKeyTooLongIsRefusedWithNothingWritten) {
    Variant array = newCode("Troppo lungo"), errori;
    set(rs0(array), "cod_iva", Variant("1234"));
    save(array, 0x18EF, errori);
    EXPECT_GT(entryCount(errori), 0);
    // Still only the seeded code 10.
    EXPECT_EQ(count("CA_IVA"), 1);
}

TEST_P(VatCorrelationTest, ACodeAnotherUserChangedSinceItWasReadIsReportedAsModifiedByOthers) {
    Variant errori;
    // Both copies must be read before either is saved, so that mine still holds "Iva 10%" when
    // theirs has already written "Loro".
    Variant mine = readKeys(keys("10"), errori), theirs = readKeys(keys("10"), errori);
    ASSERT_EQ(entryCount(errori), 0) << firstError(errori);
    set(rs0(theirs), "des_iva", Variant("Loro"));
    save(theirs, 0x18EF, errori);
    ASSERT_EQ(entryCount(errori), 0) << firstError(errori);

    set(rs0(mine), "des_iva", Variant("Mia"));
    save(mine, 0x18EF, errori);
    ASSERT_EQ(entryCount(errori), 1) << firstError(errori);
    // The literal does not fit a signed 32-bit integer, so the cast gives the negative value
    // -2147219498 that CLng returns.
    EXPECT_EQ(vb::CLng(entryValue(errori, 0, 0)), static_cast<int32_t>(0x800407D6));
    EXPECT_EQ(vb::textOf(scalar("SELECT des_iva FROM CA_IVA WHERE cod_iva = '10'")), "Loro");
}

TEST_P(VatCorrelationTest, AFailingStatementAnywhereInTheSaveWritesNothing) {
    Variant array, result, errori;
    int failed = 0;
    FaultedWrite w;
    w.prepare = [&] {
        // A round that meets no error leaves code 22 saved, so each preparation removes it before
        // building the new one.
        exec("DELETE FROM CA_IVA WHERE cod_iva = '22'");
        renew();
        array = newCode("Iva 22%");
    };
    w.write = [&] {
        // Emptied first, so that entries of an earlier round cannot make this save look failed.
        errori = Variant();
        result = save(array, 0x18EF, errori);
        return entryCount(errori) > 0;
    };
    w.check = [&](bool hadError) {
        if (!hadError) {
            EXPECT_EQ(count("CA_IVA", "cod_iva = '22'"), 1);
            return;
        }
        ++failed;
        EXPECT_EQ(count("CA_IVA", "cod_iva = '22'"), 0);
    };
    failEachStatement(tx_, w);
    // At least two rounds must have ended in error; otherwise the test could pass without a fault
    // ever reaching the save.
    EXPECT_GT(failed, 1);
}

TEST_P(VatCorrelationTest, AFailingStatementAnywhereInAChangeKeepsTheCodeAsItWas) {
    Variant array, errori;
    int failed = 0;
    FaultedWrite w;
    w.prepare = [&] {
        // Puts back the description that a successful round turned into "Cambiata", the value the
        // check expects after a failure.
        exec("UPDATE CA_IVA SET des_iva = 'Iva 10%' WHERE cod_iva = '10'");
        renew();
        Variant e;
        array = readKeys(keys("10"), e);
        set(rs0(array), "des_iva", Variant("Cambiata"));
    };
    w.write = [&] {
        errori = Variant();
        save(array, 0x18EF, errori);
        return entryCount(errori) > 0;
    };
    w.check = [&](bool hadError) {
        if (hadError) ++failed;
        // One query covers both outcomes: the old text after an error, the new one without.
        EXPECT_EQ(vb::textOf(scalar("SELECT des_iva FROM CA_IVA WHERE cod_iva = '10'")), hadError ? "Iva 10%" : "Cambiata");
    };
    failEachStatement(tx_, w);
    EXPECT_GT(failed, 0);
}

TEST_P(VatCorrelationTest, AFailingStatementAnywhereInTheDeleteKeepsTheCode) {
    Variant array, errori;
    int failed = 0;
    FaultedWrite w;
    w.prepare = [&] {
        // A failed round keeps the row and a successful one removes it; deleting first lets the
        // insert work after either.
        exec("DELETE FROM CA_IVA WHERE cod_iva = '22'");
        exec("INSERT INTO CA_IVA (cod_iva, des_iva, prc_iva, prg_net) VALUES ('22', 'Iva 22%', 22, 1)");
        renew();
        Variant e;
        array = readKeys(keys("22"), e);
    };
    w.write = [&] {
        errori = Variant();
        remove(array, errori);
        return entryCount(errori) > 0;
    };
    w.check = [&](bool hadError) {
        if (!hadError) {
            EXPECT_EQ(count("CA_IVA", "cod_iva = '22'"), 0);
            return;
        }
        ++failed;
        EXPECT_EQ(count("CA_IVA", "cod_iva = '22'"), 1);
    };
    failEachStatement(tx_, w);
    EXPECT_GT(failed, 0);
}

// The six tests run once per engine, twelve runs in all, with engineName supplying the suffix of
// each name.
INSTANTIATE_TEST_SUITE_P(Engines, VatCorrelationTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
