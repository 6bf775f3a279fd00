// The customer/supplier group correlation on both engines: the read with the
// group's lookup descriptions (dangling codes give Null ones), a new group
// whose accounts take its key, the accounting module following the save and
// the delete while the company has module "COGES" (kind 6 for a customer
// group, 7 for any other indicator) and not otherwise, and a failing
// statement anywhere in a save that calls the module.
#include <gtest/gtest.h>

#include <string>

#include "tests/masterdata/groups/groups_fixture.h"
#include "tests/support/statement_faults.h"

namespace orv::test {
namespace {

// Runs the group correlation against a real database and judges it by the rows left behind. The
// setup stores group C/G01 with two accounts, and tests that need a new group build G02 in memory
// and save it. Calls go through the base fixture's read, save and remove, which share the
// connection, the info object and the current correlation object. Calls to the accounting module
// are observed as text lines in SY_TRACE, so a test can count them beside the group's own rows.
class GroupTest : public GroupsTest {
protected:
    void SetUp() override {
        GroupsTest::SetUp();
        // A fatal assertion in the base setup returns only from that function, so without this
        // check the inserts below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        use(kGroups, "COGSGRCF");
        addSubject("000301", "Bianchi Agente");
        exec("INSERT INTO CA_PAGAMT (cod_pag, des_pag) VALUES ('P30', '30 giorni')");
        // C01 has no variant description and C02 has one, which gives the read test both sides of
        // the choice between the two texts.
        exec("INSERT INTO CO_PIACONT (cod_piacont, des_piacont, des_piacont_var) VALUES ('C01', 'Clienti', NULL), "
             "('C02', 'Clienti esteri', 'Esteri')");
        // The carrier code NESSUNO matches no subject and the zone column is left out, so the read
        // meets both a dangling code and an absent one.
        exec("INSERT INTO CO_GRUCLIFOR (ind_gruclifor, cod_gruclifor, des_gruclifor, cod_agente, cod_vettore, "
             "cod_pag, cod_sottoconto, cod_contropartita, prg_net) VALUES ('C', 'G01', 'Grossisti', '000301', "
             "'NESSUNO', 'P30', 'C01', 'C02', 1)");
        exec("INSERT INTO CO_GRUCLIFOR_PDC (ind_gruclifor, cod_gruclifor, cod_piacont, flg_default, prg_net) "
             "VALUES ('C', 'G01', 'C01', '1', 1), ('C', 'G01', 'C02', '0', 1)");
    }
    static Variant group(const char* kind, const char* code) {
        return Variant(SafeArray::of({Variant(kind), Variant(code)}));
    }
    // Header and account rows are added together, whatever their indicator: G01 as set up counts 1
    // + 2 = 3, and a saved G02 counts 1 + 1 = 2.
    int64_t groupRows(const char* code) {
        const std::string where = std::string("cod_gruclifor = '") + code + "'";
        return count("CO_GRUCLIFOR", where) + count("CO_GRUCLIFOR_PDC", where);
    }
    int64_t traces(const std::string& line) { return count("SY_TRACE", "des_trace = '" + line + "'"); }
    // A new group of `kind` and code G02 with one account that names no group.
    Variant newGroup(const char* kind) {
        // The check below is an EXPECT because gtest's ASSERT macros need a function returning
        // void, and this one returns the array.
        Variant errori;
        Variant array = fresh(errori);
        EXPECT_EQ(entryCount(errori), 0) << firstError(errori);
        set(rs(array, 0), "ind_gruclifor", Variant(kind));
        set(rs(array, 0), "cod_gruclifor", Variant("G02"));
        set(rs(array, 0), "des_gruclifor", Variant("Dettaglianti"));
        addRow(rs(array, 1), {{"cod_piacont", Variant("C01")}, {"flg_default", Variant("1")}});
        return array;
    }
};

TEST_P(GroupTest, TheReadGivesTheGroupsLookupDescriptionsAndEveryAccount) {
    Variant errori;
    Variant array = readKeys(group("C", "G01"), errori);
    ASSERT_EQ(entryCount(errori), 0) << firstError(errori);
    Ref<ado::Recordset> g = rs(array, 0);
    ASSERT_EQ(g->RecordCount(), 1);
    EXPECT_EQ(str(g, "des_agente"), "Bianchi Agente");
    EXPECT_EQ(str(g, "des_pag"), "30 giorni");
    EXPECT_EQ(str(g, "des_piacont"), "Clienti") << "no variant description: the account's own";
    EXPECT_EQ(str(g, "des_controparti"), "Esteri") << "the variant description first";
    EXPECT_TRUE(g->Fields(Variant("des_vettore")).Value().isNull()) << "a carrier code of no subject";
    // Null because the stored group names no zone at all, unlike the carrier, whose code is
    // present but unmatched.
    EXPECT_TRUE(g->Fields(Variant("des_zona")).Value().isNull());
    Ref<ado::Recordset> accounts = rs(array, 1);
    ASSERT_EQ(accounts->RecordCount(), 2);
    // The filter makes C02 the current row. Its account row shows the plain description, while the
    // header's des_controparti for the same code shows the variant.
    accounts->setFilter(Variant("cod_piacont = 'C02'"));
    EXPECT_EQ(str(accounts, "des_piacont"), "Clienti esteri");
}

TEST_P(GroupTest, TheAccountingModuleFollowsASaveOfAGroupOfItsKind) {
    letProperty(info_, "ModuliAttivi", Variant("COGES"));
    struct Case {
        const char* kind;
        int32_t expected;
    } cases[] = {{"C", 6}, {"c", 7}, {"F", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Each pass saves the same code G02, so the previous pass's rows must go first. The trace
        // lines can stay, since each names its own kind.
        exec("DELETE FROM CO_GRUCLIFOR WHERE cod_gruclifor = 'G02'");
        exec("DELETE FROM CO_GRUCLIFOR_PDC WHERE cod_gruclifor = 'G02'");
        Variant array = newGroup(c.kind), errori;
        save(array, kSaveAll, errori);
        ASSERT_EQ(entryCount(errori), 0) << firstError(errori);
        EXPECT_EQ(count("CO_GRUCLIFOR_PDC", std::string("ind_gruclifor = '") + c.kind +
                                                "' AND cod_gruclifor = 'G02' AND cod_piacont = 'C01'"),
                  1)
            << "the account took the group's key";
        // For kind F the line sought is "clsCoGesCliFor.AllineaDopoSalva F G02 7", and exactly one
        // such row must exist.
        EXPECT_EQ(traces(std::string("clsCoGesCliFor.AllineaDopoSalva ") + c.kind + " G02 " +
                         std::to_string(c.expected)),
                  1);
    }
}

TEST_P(GroupTest, WithoutTheModuleNeitherSaveNorDeleteCallsIt) {
    Variant array = newGroup("C"), errori;
    save(array, kSaveAll, errori);
    ASSERT_EQ(entryCount(errori), 0) << firstError(errori);
    Variant read = readKeys(group("C", "G02"), errori);
    remove(read, errori);
    ASSERT_EQ(entryCount(errori), 0) << firstError(errori);
    EXPECT_EQ(groupRows("G02"), 0);
    // The pattern matches any method of the module, so one count covers the save and the delete.
    EXPECT_EQ(count("SY_TRACE", "des_trace LIKE 'clsCoGesCliFor.%'"), 0);
}

TEST_P(GroupTest, TheAccountingModuleHearsOfTheDeleteBeforeIt) {
    letProperty(info_, "ModuliAttivi", Variant("COGES"));
    Variant errori;
    Variant array = readKeys(group("C", "G01"), errori);
    remove(array, errori);
    ASSERT_EQ(entryCount(errori), 0) << firstError(errori);
    EXPECT_EQ(groupRows("G01"), 0);
    EXPECT_EQ(traces("clsCoGesCliFor.AllineaPrimaCancella C G01 6"), 1);
}

// The module's call is one of the statements of the save: whichever fails,
// the group and its accounts are written with the module's line, or nothing is.
TEST_P(GroupTest, EveryFailingStatementOfASaveWithTheModuleLeavesNothingWritten) {
    letProperty(info_, "ModuliAttivi", Variant("COGES"));
    Variant array, errori;
    int failed = 0;
    FaultedWrite w;
    // Restores the same starting point: no G02 rows, and no trace lines, so that a count of
    // exactly one stays meaningful. The renewal precedes newGroup, which calls the current
    // correlation object.
    w.prepare = [&] {
        exec("DELETE FROM CO_GRUCLIFOR WHERE cod_gruclifor = 'G02'");
        exec("DELETE FROM CO_GRUCLIFOR_PDC WHERE cod_gruclifor = 'G02'");
        exec("DELETE FROM SY_TRACE");
        renew();
        array = newGroup("C");
    };
    w.write = [&] {
        // Cleared so that an entry left by an earlier attempt cannot pass for a failure of this
        // one.
        errori = Variant();
        save(array, kSaveAll, errori);
        return entryCount(errori) > 0;
    };
    w.check = [&](bool hadError) {
        const int64_t line = traces("clsCoGesCliFor.AllineaDopoSalva C G02 6");
        if (!hadError) {
            EXPECT_EQ(groupRows("G02"), 2);
            EXPECT_EQ(line, 1);
            return;
        }
        ++failed;
        EXPECT_EQ(groupRows("G02"), 0);
        // The module's line must vanish with the group's rows, which shows that its write is
        // undone together with the save.
        EXPECT_EQ(line, 0);
    };
    failEachStatement(tx_, w);
    // Guards against an empty pass: if no fault reached the save, every check would take the
    // success branch and prove nothing.
    EXPECT_GT(failed, 3);
}

// The module hears of the delete first: whichever statement fails, from its
// call on, the group and its accounts stay and the caller gets them back.
TEST_P(GroupTest, EveryFailingStatementOfADeleteWithTheModuleLeavesTheGroup) {
    letProperty(info_, "ModuliAttivi", Variant("COGES"));
    Variant array, errori;
    int failed = 0;
    FaultedWrite w;
    // An attempt that succeeds really deletes G01, so the header and both accounts are stored
    // again and read into a new array each time.
    w.prepare = [&] {
        exec("DELETE FROM CO_GRUCLIFOR WHERE cod_gruclifor = 'G01'");
        exec("DELETE FROM CO_GRUCLIFOR_PDC WHERE cod_gruclifor = 'G01'");
        exec("INSERT INTO CO_GRUCLIFOR (ind_gruclifor, cod_gruclifor, des_gruclifor, prg_net) "
             "VALUES ('C', 'G01', 'Grossisti', 1)");
        exec("INSERT INTO CO_GRUCLIFOR_PDC (ind_gruclifor, cod_gruclifor, cod_piacont, flg_default, prg_net) "
             "VALUES ('C', 'G01', 'C01', '1', 1), ('C', 'G01', 'C02', '0', 1)");
        exec("DELETE FROM SY_TRACE");
        renew();
        // The read has its own error list, leaving the shared one to the delete alone.
        Variant e;
        array = readKeys(group("C", "G01"), e);
    };
    w.write = [&] {
        errori = Variant();
        remove(array, errori);
        return entryCount(errori) > 0;
    };
    w.check = [&](bool hadError) {
        if (!hadError) {
            EXPECT_EQ(groupRows("G01"), 0);
            return;
        }
        ++failed;
        // One header and two accounts, so a partly undone delete would give a smaller count.
        EXPECT_EQ(groupRows("G01"), 3);
        EXPECT_EQ(traces("clsCoGesCliFor.AllineaPrimaCancella C G01 6"), 0);
        EXPECT_EQ(rs(array, 1)->RecordCount(), 2) << "the caller's array holds the copies";
    };
    failEachStatement(tx_, w);
    EXPECT_GT(failed, 3);
}

// Runs every test of the suite once per engine, with engineName supplying the suffix that tells
// the runs apart.
INSTANTIATE_TEST_SUITE_P(Engines, GroupTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
