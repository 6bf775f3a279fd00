// The subjects table object on both engines with the real number service and
// validation class: the automatic code from the point-of-sale prefix, the
// cod_tabella marking, the re-read by the saved code, zero-filled codes, the
// fiscal-subject test and the hand-over to the second system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "suite/interfaces/business_object.h"
#include "tests/masterdata/tables/save_actions.h"
#include "tests/support/db_fixture.h"
#include "tests/support/error_lists.h"

namespace orv::test {
namespace {

// The value has its top bit set, so as a signed 32-bit number it is negative. The cast gives it
// the form in which asLong() returns the number of an error entry.
constexpr int32_t kCodeDoesNotFit = static_cast<int32_t>(0x80042349);

// The fixture reaches one table object in two ways: through bo_ for the members of
// IBusinessObject, and through obj_ for members called by name. Tests build an unsaved row with
// newSubject(), choose the point of sale and the counter, call save() and then look at the
// recordset, the error list and the table.
class Subjects : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A fatal assertion in the base SetUp() leaves only that function, so without this check
        // the lines below would run on a fixture that is not ready.
        if (HasFatalFailure()) return;
        createTables({"CA_ANAGRAFICHE", "DT_PUNTO_VENDITA", "CA_PROGNUM", "SY_MESSAGGI", "SY_METASCHEMA",
                      "SY_DOMINIO", "CA_SOGG_FISCALI", "ZI_SOGGETTI_RICEVUTI"});
        // The prefixes are one, two and three characters long, which leaves five, four and three
        // digits of a six-character code. P4 has a row but a null prefix, and the doubled quote
        // stores the code O'K.
        raw().execute("INSERT INTO DT_PUNTO_VENDITA (cod_punto_vendita, des_prefisso_num) VALUES ('P1', 'A'), "
                      "('P2', 'AB'), ('P3', 'ABC'), ('P4', NULL), ('O''K', 'Q')",
                      {});
        tx_ = newTransaction();
        obj_ = Variant(CreateObject("ORVBGAnag.clsBtCA_ANAGRAFICHE"));
        bo_ = obj_.asObject<IBusinessObject>();
        info_ = Variant(CreateObject("ORVSystem.clsInfoSystem"));
    }

    // num_ultimo is the last number already given, so a counter set to 41 makes the next code end
    // in 42.
    void setCounter(const std::string& name, int32_t last) {
        raw().execute("INSERT INTO CA_PROGNUM (cod_prognum, cod_campo, num_ultimo) VALUES (?, 'cod_anagra', ?)",
                      std::vector<Variant>{Variant(name), Variant(last)});
    }
    // The row goes in by plain SQL and not through Salva, so it is neither numbered nor marked,
    // and its cod_tabella stays null.
    void addSubject(const std::string& code, const std::string& name = "Rossi") {
        raw().execute("INSERT INTO CA_ANAGRAFICHE (cod_anagra, des_ragsoc, prg_net) VALUES (?, ?, 1)",
                      std::vector<Variant>{Variant(code), Variant(name)});
    }
    // A recordset of the table holding one new row with this code.
    Ref<ado::Recordset> newSubject(const std::string& code, const char* status = nullptr) {
        // The condition 1 = 2 matches no row, so the recordset has the table's columns and nothing
        // else until AddNew. A null status leaves cod_stato_lib untouched.
        Variant none = Variant::missing(), errori = Variant::missing(), warning = Variant::missing(), bag;
        auto rs = bo_->LeggiRecords(tx_, bo_->SQLDefault(bag) + " WHERE 1 = 2", info_, none, errori, warning, true,
                                    bag);
        rs->AddNew();
        rs->Fields(Variant("cod_anagra")).setValue(Variant(code));
        rs->Fields(Variant("des_ragsoc")).setValue(Variant("Rossi"));
        rs->Fields(Variant("prg_net")).setValue(Variant(int32_t{1}));
        if (status) rs->Fields(Variant("cod_stato_lib")).setValue(Variant(status));
        return rs;
    }
    // The result is the re-read recordset, which matters only when the action includes kRequery.
    // The row passed in is changed in place, so most tests look at rs instead.
    Ref<ado::Recordset> save(const Ref<ado::Recordset>& rs, int32_t action, Variant& errori,
                             Variant filtro = Variant::missing()) {
        Variant warning, gestVal = Variant::missing(), bag = Variant::nothing();
        return bo_->Salva(tx_, rs, errori, action, warning, gestVal, info_, true, filtro, "", bag);
    }
    void pointOfSale(const std::string& code) { letProperty(info_, "CodPuntoVendita", Variant(code)); }
    Variant own(std::string_view member, std::vector<Variant> args) { return call(obj_, member, args); }

    Variant tx_, obj_, info_;
    Ref<IBusinessObject> bo_;
};

// A zero numeric part after the prefix asks for a number; any other code is kept. With prefix AB
// and a counter at 41, the next number 42 is filled to four digits and gives AB0042. With ABC and
// 999, the next number 1000 needs four digits where three remain, so the save reports an error and
// the code stays ABC000.
TEST_P(Subjects, AutomaticCodesFollowThePrefixAndTheCounter) {
    struct Case {
        const char* what;
        const char* pointOfSale;
        const char* code;
        int32_t counterLast;  // -1: no counter row
        const char* expected;
        bool doesNotFit;
    } cases[] = {
        {"no prefix, zero code", "", "0", -1, "000001", false},
        {"prefix AB, zero part", "P2", "AB0000", 41, "AB0042", false},
        {"prefix A, the last number that fits", "P1", "A00000", 99998, "A99999", false},
        {"prefix AB, the last number that fits", "P2", "AB0000", 9998, "AB9999", false},
        {"prefix ABC, beyond its three digits", "P3", "ABC000", 999, "ABC000", true},
        {"prefix AB, a number already given", "P2", "AB0123", -1, "AB0123", false},
        {"prefix AB, part not numeric", "P2", "ABX12", -1, "ABX12", false},
        {"point of sale without a prefix", "P4", "000000", 6, "000007", false},
        {"point of sale unknown", "P9", "0", 2, "000003", false},
        {"a quote in the point-of-sale code", "O'K", "Q00000", 4, "Q00005", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both tables are emptied for each case, because a counter left behind would shift the
        // next number and the queries below have no WHERE and expect at most one subject.
        raw().execute("DELETE FROM CA_PROGNUM", {});
        raw().execute("DELETE FROM CA_ANAGRAFICHE", {});
        pointOfSale(c.pointOfSale);
        if (c.counterLast >= 0) {
            // The counter's name is the table name followed by the prefix, for example
            // CA_ANAGRAFICHEAB. P4 and P9 end in the empty string and so use the counter without a
            // prefix.
            std::string prefix = std::string(c.pointOfSale) == "P1"   ? "A"
                                 : std::string(c.pointOfSale) == "P2" ? "AB"
                                 : std::string(c.pointOfSale) == "P3" ? "ABC"
                                 : std::string(c.pointOfSale) == "O'K" ? "Q"
                                                                        : "";
            setCounter("CA_ANAGRAFICHE" + prefix, c.counterLast);
        }
        auto rs = newSubject(c.code);
        Variant errori;
        save(rs, kWrite, errori);
        EXPECT_EQ(rs->Fields(Variant("cod_anagra")).Value().asString(), c.expected);
        if (c.doesNotFit) {
            // This must be fatal, since the next checks read entry 0 of the list.
            ASSERT_EQ(entryCount(errori), 1);
            EXPECT_EQ(entryValue(errori, 0, 0).asLong(), kCodeDoesNotFit);
            EXPECT_EQ(entryValue(errori, 2, 0).asString(), "ORVBGAnag.clsBtCA_ANAGRAFICHE.Salva");
            EXPECT_EQ(vb::CLng(scalar("SELECT COUNT(*) FROM CA_ANAGRAFICHE")), 0);
        } else {
            // The streamed text is evaluated only if the check fails, so the message of entry 0 is
            // not read from an empty list.
            EXPECT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
            EXPECT_EQ(vb::CStr(scalar("SELECT cod_anagra FROM CA_ANAGRAFICHE")), c.expected);
        }
    }
}

// Two rows that must not get a number: an existing one that is changed, and a new one whose code
// is empty rather than zero.
TEST_P(Subjects, OnlyANewRowWithACodeIsNumbered) {
    addSubject("000005");
    Variant none = Variant::missing(), errori, warning = Variant::missing(), bag;
    auto rs = bo_->LeggiRecords(tx_, bo_->SQLDefault(bag), info_, none, errori, warning, true, bag);
    rs->Fields(Variant("des_ragsoc")).setValue(Variant("Bianchi"));  // a changed row keeps its code
    save(rs, kWrite, errori);
    EXPECT_EQ(vb::CStr(scalar("SELECT des_ragsoc FROM CA_ANAGRAFICHE WHERE cod_anagra = '000005'")), "Bianchi");

    auto empty = newSubject("");
    save(empty, 0, errori);  // no write: only the code step would have numbered it
    EXPECT_EQ(empty->Fields(Variant("cod_anagra")).Value().asString(), "");
    // There is no counter row at all, so neither of the two saves asked for a number.
    EXPECT_TRUE(scalar("SELECT num_ultimo FROM CA_PROGNUM").isNull());
}

// The recordset holds two rows and the new one is current. A save that worked on the first row
// instead would number, mark or return 000001.
TEST_P(Subjects, TheCurrentRowIsTheOneNumberedMarkedAndReRead) {
    addSubject("000001");
    Variant none = Variant::missing(), errori, warning = Variant::missing(), bag;
    auto rs = bo_->LeggiRecords(tx_, bo_->SQLDefault(bag), info_, none, errori, warning, true, bag);
    rs->AddNew();  // the current row is the second one
    rs->Fields(Variant("cod_anagra")).setValue(Variant("0"));
    rs->Fields(Variant("des_ragsoc")).setValue(Variant("Verdi"));
    rs->Fields(Variant("prg_net")).setValue(Variant(int32_t{1}));
    rs->Fields(Variant("cod_stato_lib")).setValue(Variant("S1"));
    setCounter("CA_ANAGRAFICHE", 1);
    // The filter names the existing subject 000001 on purpose. The counter stands at 1, so the new
    // row is saved as 000002, and the re-read has to return that one.
    auto result = save(rs, kWrite | kRequery, errori, Variant(SafeArray::of({Variant("000001")})));
    ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->RecordCount(), 1);  // re-read by the saved code, not the caller's value
    EXPECT_EQ(result->Fields(Variant("cod_anagra")).Value().asString(), "000002");
    EXPECT_EQ(result->Fields(Variant("cod_tabella")).Value().asString(), "CA_ANAGRAFICHE");
    EXPECT_TRUE(scalar("SELECT cod_tabella FROM CA_ANAGRAFICHE WHERE cod_anagra = '000001'").isNull());
}

// The mark needs both a status code and a write; the second and third cases each take one of the
// two away.
TEST_P(Subjects, CodTabellaFollowsTheStatusCodeOnlyWhenTheSaveWrites) {
    struct Case {
        const char* status;
        int32_t action;
        bool marked;
    } cases[] = {{"S1", kWrite, true}, {nullptr, kWrite, false}, {"S1", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.action) + (c.status ? " with status" : " without"));
        // Each case gets its own code, as written rows stay in the table. The leading X makes the
        // code non-numeric, so the save keeps it as it is.
        auto rs = newSubject("X" + std::to_string(c.action) + (c.status ? "S" : "N"), c.status);
        Variant errori;
        save(rs, c.action, errori);
        const Variant mark = rs->Fields(Variant("cod_tabella")).Value();
        if (c.marked) {
            EXPECT_EQ(mark.asString(), "CA_ANAGRAFICHE");
        } else {
            // A field that was not set may read as null or as empty, and both count as unmarked.
            EXPECT_TRUE(mark.isNull() || mark.isEmpty());
        }
    }
}

// One error list is shared by all the calls, so the count at the end also proves that the earlier
// codes raised nothing.
TEST_P(Subjects, FormattaCodAnagraFillsNumericCodesToTheDomainWidth) {
    Variant errori;
    auto format = [&](const std::string& code) {
        return own("FormattaCodAnagra", {Variant(code), Variant::byRef(tx_), Variant::byRef(errori)}).asString();
    };
    EXPECT_EQ(format("45"), "45");  // no domain row: unchanged
    // The width is found in two steps: the column leads to the domain D_ANAG, and the domain's
    // num_zerofilled gives 6.
    raw().execute("INSERT INTO SY_METASCHEMA (cod_tabella, cod_campo, cod_dominio) VALUES "
                  "('CA_ANAGRAFICHE', 'cod_anagra', 'D_ANAG')",
                  {});
    raw().execute("INSERT INTO SY_DOMINIO (cod_dominio, num_zerofilled) VALUES ('D_ANAG', 6)", {});
    // The comma is read as a decimal separator, so 12,6 rounds to 13 and becomes 000013. Codes
    // longer than the width or with letters come back unchanged. 99999999999 is above 2147483647,
    // which gives an empty result and one error.
    struct Case {
        const char* code;
        const char* expected;
    } cases[] = {{"45", "000045"},     {"000045", "000045"}, {"1234567", "1234567"},
                 {"12,6", "000013"},   {"AB45", "AB45"},     {"99999999999", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(format(c.code), c.expected);
    }
    ASSERT_EQ(entryCount(errori), 1);  // the code beyond the 32-bit range
    EXPECT_EQ(entryValue(errori, 2, 0).asString(), "ORVBGAnag.clsBtCA_ANAGRAFICHE.FormattaCodAnagra");
    // The last case is the failing one, so this also shows that no connection stays open after an
    // error.
    EXPECT_FALSE(getProperty(tx_, "ConnessioneAperta").asBool());
}

TEST_P(Subjects, VerificaSoggettoFiscaleAnswersFromTheFiscalSubjects) {
    raw().execute("INSERT INTO CA_SOGG_FISCALI (cod_anagra) VALUES ('F1')", {});
    Variant errori;
    auto fiscal = [&](const std::string& code) {
        return own("VerificaSoggettoFiscale", {Variant(code), Variant::byRef(tx_), Variant::byRef(errori)}).asBool();
    };
    EXPECT_TRUE(fiscal("F1"));
    EXPECT_FALSE(fiscal("F2"));
    // Joined into the SQL text, this code would close the quote and make the condition true for
    // every row. The answer is false because it is compared as one plain value.
    EXPECT_FALSE(fiscal("F1' OR '1' = '1"));
    EXPECT_EQ(entryCount(errori), 0);
    EXPECT_FALSE(getProperty(tx_, "ConnessioneAperta").asBool());
}

// The member can still be called by name, but it leaves the zero code and the error list as they
// were. Numbering takes place in Salva.
TEST_P(Subjects, CalcolaAutomaticoCodAnagraDoesNothing) {
    auto rs = newSubject("0");
    Variant rsArg(rs), errori;
    own("CalcolaAutomaticoCodAnagra", {Variant::byRef(tx_), Variant::byRef(rsArg), Variant::byRef(errori)});
    EXPECT_EQ(rs->Fields(Variant("cod_anagra")).Value().asString(), "0");
    EXPECT_EQ(entryCount(errori), 0);
}

// Every test above runs once for each engine, and engineName supplies the suffix that tells the
// runs apart.
INSTANTIATE_TEST_SUITE_P(Engines, Subjects, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
