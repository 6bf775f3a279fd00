// The validation objects, created by ProgID as the table objects and
// correlations take them: defaults from the catalogue, the catalogue's own
// row checks and the rule table's rows as error or warning entries, rules
// refused when their condition does not parse, the table and column lists of
// a correlation's validator, its new bag, the site numbers and the stateless
// entry points' operations; typed and late-bound.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"
#include "suite/interfaces/validators.h"
#include "suite/params/parameter_bag.h"
#include "suite/schema/catalogue.h"
#include "tests/support/components.h"
#include "tests/support/db_fixture.h"
#include "tests/support/error_of.h"

namespace orv::test {
namespace {

// An error or warning list read as the layout says: attributes along the first
// dimension (0 number, 1 text, 2 source, 3 field, 4 and 5 the last two), entries along the second.
using ListEntry = std::array<Variant, 6>;
enum Attribute { kNumber, kText, kSource, kField, kSixth, kSeventh };
std::vector<ListEntry> entriesOf(const Variant& list) {
    std::vector<ListEntry> out;
    if (!list.isArray() || !list.asArray().allocated()) return out;
    const SafeArray& a = list.asArray();
    EXPECT_EQ(a.dims(), 2);
    EXPECT_EQ(a.lbound(1), 0);
    EXPECT_EQ(a.ubound(1), 5);
    for (int32_t j = a.lbound(2); j <= a.ubound(2); ++j) {
        ListEntry e;
        for (int32_t i = 0; i < 6; ++i) e[static_cast<size_t>(i)] = a.at(i, j);
        out.push_back(std::move(e));
    }
    return out;
}
bool hasEntries(const Variant& list) { return !entriesOf(list).empty(); }
using validation::IclsVaTabella;
using validation::IclsVcCorrelazione;

constexpr int32_t kKeyMissing = static_cast<int32_t>(0x8004FA01);
constexpr int32_t kTooWide = static_cast<int32_t>(0x8004FA02);
constexpr int32_t kBadFlag = static_cast<int32_t>(0x8004FA03);
constexpr int32_t kRuleError = static_cast<int32_t>(0x80042710);
constexpr int32_t kRuleWarning = static_cast<int32_t>(0x80042711);

// Every validator ProgID the components ask for, with the correlation's tables in array order.
struct Named {
    const char* progId;
    std::vector<std::string> tables;
};
const std::vector<Named> kTableValidators = {
    {"ORVVAAnag.clsVaCO_VETTORI", {"CO_VETTORI"}}, {"ORVVAAnag.clsVaCO_VETTORI_MEZ", {"CO_VETTORI_MEZ"}},
    {"ORVVAAnag.clsVaCO_GRUCLIFOR", {"CO_GRUCLIFOR"}}, {"ORVVAAnag.clsVaCO_GRUCLIFOR_PDC", {"CO_GRUCLIFOR_PDC"}},
    {"ORVVAAnag.clsVaCO_SEDI_AGE", {"CO_SEDI_AGE"}}, {"ORVVAAnag.clsVaCA_PRIVACY_CONS", {"CA_PRIVACY_CONS"}},
    {"ORVVAAnag.clsVaCA_DELEG_INTRA", {"CA_DELEG_INTRA"}}, {"ORVVAAnag.clsVaCA_ANAGRAFICHE", {"CA_ANAGRAFICHE"}},
    {"ORVVAAnag.clsVaCA_ANAGRAFICHE_STO", {"CA_ANAGRAFICHE_STO"}}, {"ORVVAAnag.clsVaCA_SEDI", {"CA_SEDI"}},
    {"ORVVAAnag.clsVaCO_CLIFOR", {"CO_CLIFOR"}}, {"ORVVAAnag.clsVaCO_CLIFOR_PIACONT", {"CO_CLIFOR_PIACONT"}},
    {"ORVVAAnag.clsVaCO_CLIFOR_SALDI_V", {"CO_CLIFOR_SALDI_V"}}, {"ORVVAAnag.clsVaCO_CLIFOR_ESER", {"CO_CLIFOR_ESER"}},
    {"ORVVAAnag.clsVaCO_CLIFOR_PROG", {"CO_CLIFOR_PROG"}}, {"ORVVAAnag.clsVaCO_DICH_INT", {"CO_DICH_INT"}},
    {"ORVVAAnag.clsVaCO_CLIFOR_BANCHE", {"CO_CLIFOR_BANCHE"}}, {"ORVVAAnag.clsVaCO_CLIFOR_TESTI", {"CO_CLIFOR_TESTI"}},
    {"ORVVAAnag.clsVaCO_CLIFOR_TESTI_LN", {"CO_CLIFOR_TESTI_LN"}},
    {"ORVVAAnag.clsVaDT_CLIFOR_CORR", {"DT_CLIFOR_CORR"}}, {"ORVVAAnag.clsVaCO_CLIFOR_EMAIL", {"CO_CLIFOR_EMAIL"}},
    {"ORVVACrm.clsVaCA_PROSPECT", {"CA_PROSPECT"}}, {"ORVVACrm.clsVaCO_PROSPECT", {"CO_PROSPECT"}},
};
const std::vector<Named> kCorrelationValidators = {
    {"ORVVAAnag.clsVcAnagrafiche", {"CA_ANAGRAFICHE", "CA_ANAGRAFICHE_STO", "CA_CONTATTI", "CA_DELEG_INTRA"}},
    {"ORVVAAnag.clsVcSedi", {"CA_SEDI", "CO_SEDI_AGE"}},
    {"ORVVAAnag.clsVcSediDiverse", {"CA_ANAGRAFICHE", "CA_SEDI", "CO_SEDI_AGE"}},
    {"ORVVAAnag.clsVcCliFor",
     {"CO_CLIFOR", "CO_CLIFOR_PIACONT", "CO_CLIFOR_SALDI_V", "CO_CLIFOR_ESER", "CO_CLIFOR_PROG", "CO_DICH_INT",
      "CO_CLIFOR_BANCHE"}},
    {"ORVVAAnag.clsVcCliForDett", {"CO_CLIFOR", "DT_CLIFOR_CORR"}},
    {"ORVVAAnag.clsVcCliForBanca", {"CO_CLIFOR_BANCHE"}},
    {"ORVVAAnag.clsVcCliForTesti", {"CO_CLIFOR_TESTI", "CO_CLIFOR_TESTI_LN"}},
    {"ORVVAAnag.clsVcCliforMail", {"CO_CLIFOR", "CO_CLIFOR_EMAIL"}},
    {"ORVVAAnag.clsVcVettori", {"CO_VETTORI", "CO_VETTORI_MEZ"}},
    {"ORVVAAnag.clsVcGruCliFor", {"CO_GRUCLIFOR", "CO_GRUCLIFOR_PDC"}},
    {"ORVVAAnag.clsVcConsPrivacy", {"CA_PRIVACY_CONS"}},
};

std::vector<std::string> strings(const Variant& v) {
    std::vector<std::string> out;
    for (const Variant& e : v.asArray().data()) out.push_back(e.asString());
    return out;
}

class ValidatorClasses : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerBuiltComponents(); }
};

TEST_F(ValidatorClasses, EveryProgIdIsCreatableAndAnswersItsKindsInterface) {
    for (const Named& n : kTableValidators) {
        SCOPED_TRACE(n.progId);
        Ref<IUnknown> o = CreateObject(n.progId);
        EXPECT_TRUE(query<IclsVaTabella>(o));
        EXPECT_FALSE(query<IclsVcCorrelazione>(o));
        EXPECT_EQ(classInfoOf(n.progId).progId(), n.progId);
    }
    for (const Named& n : kCorrelationValidators) {
        SCOPED_TRACE(n.progId);
        Ref<IUnknown> o = CreateObject(n.progId);
        EXPECT_TRUE(query<IclsVcCorrelazione>(o));
        EXPECT_FALSE(query<IclsVaTabella>(o));
    }
    // ProgIDs are compared without regard to case: callers spell some of them in other cases.
    EXPECT_TRUE(query<IclsVcCorrelazione>(CreateObject("orvvaanag.CLSVCCLIFORMAIL")));
}

TEST_F(ValidatorClasses, AClassWithAFixedInterfaceIdentityAnswersItToo) {
    Ref<IUnknown> o = CreateObject("ORVVAAnag.clsVaCO_CLIFOR");
    void* own = o->queryInterface(guid("{40687333-9AFF-44ED-BFCA-054A0482CA1B}"));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own, static_cast<void*>(query<IclsVaTabella>(o).get()));
    static_cast<IUnknown*>(own)->release();
    // Another class's identity is not answered.
    EXPECT_EQ(o->queryInterface(guid("{590C5F99-5F46-43AE-845D-ED84FA450E99}")), nullptr);
    EXPECT_EQ(classInfoOf("ORVVAAnag.clsVaCO_CLIFOR").dispIid(), guid("{40687333-9AFF-44ED-BFCA-054A0482CA1B}"));
}

TEST_F(ValidatorClasses, DefaultsAreTheCatalogueDefaultsOfTheTableObjectsColumns) {
    for (const Named& n : kTableValidators) {
        SCOPED_TRACE(n.progId);
        const schema::Table& t = schema::table(n.tables[0]);
        Variant tx = Variant::nothing(), info = Variant::nothing(), bag = Variant::nothing();
        Variant d = CreateObjectAs<IclsVaTabella>(n.progId)->ValoriDefault(tx, info, bag);
        std::vector<std::string> listed = t.listedColumns();
        size_t expected = 0;
        for (const auto& c : t.columns) expected += c.listed && c.def;
        const SafeArray& a = d.asArray();
        if (expected == 0) {
            EXPECT_FALSE(a.allocated());
            continue;
        }
        ASSERT_EQ(a.dims(), 2);
        EXPECT_EQ(a.ubound(1), 1);
        EXPECT_EQ(a.ubound(2) + 1, static_cast<int32_t>(expected));
        for (int32_t j = 0; j <= a.ubound(2); ++j) {
            const std::string name = a.at(0, j).asString();
            const schema::Column* c = t.column(name);
            ASSERT_NE(c, nullptr) << name;
            EXPECT_TRUE(c->listed) << name;  // a field of the table object's recordset
            EXPECT_EQ(vb::CStr(a.at(1, j)), *c->def) << name;
        }
    }
    // The values the rest of the system relies on.
    Variant tx, info, bag;
    Variant d = CreateObjectAs<IclsVaTabella>("ORVVAAnag.clsVaCO_CLIFOR")->ValoriDefault(tx, info, bag);
    const SafeArray& a = d.asArray();
    auto valueOf = [&](std::string_view name) {
        for (int32_t j = 0; j <= a.ubound(2); ++j)
            if (a.at(0, j).asString() == name) return a.at(1, j);
        return Variant::missing();
    };
    EXPECT_EQ(valueOf("ind_stato_onoff"), Variant("1"));
    EXPECT_EQ(valueOf("flg_fittizio_ecom"), Variant("0"));
    EXPECT_TRUE(valueOf("prg_net").isMissing());  // the database service keeps the row version
}

// The defaults and the table list are made once per validator: each call still
// answers an array of its own, which the caller may change without changing the next answer.
TEST_F(ValidatorClasses, AnswersMadeOnceAreNotChangedByTheLastCaller) {
    auto va = CreateObjectAs<IclsVaTabella>("ORVVAAnag.clsVaCO_VETTORI");
    Variant tx, info, bag;
    Variant first = va->ValoriDefault(tx, info, bag);
    ASSERT_TRUE(first.asArray().allocated());
    const Variant name = first.asArray().at(0, 0), value = first.asArray().at(1, 0);
    first.asArray().set(0, 0, Variant("changed"));
    first.asArray().set(1, 0, Variant("changed"));
    Variant second = va->ValoriDefault(tx, info, bag);
    EXPECT_EQ(second.asArray().at(0, 0), name);
    EXPECT_EQ(second.asArray().at(1, 0), value);

    auto vc = CreateObjectAs<IclsVcCorrelazione>("ORVVAAnag.clsVcVettori");
    Variant tables = vc->ElencoTabelle(tx, bag);
    tables.asArray().set(0, Variant("changed"));
    EXPECT_EQ(strings(vc->ElencoTabelle(tx, bag)), (std::vector<std::string>{"CO_VETTORI", "CO_VETTORI_MEZ"}));
}

// ---- On a database -------------------------------------------------------------

class Validators : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure()) return;
        createTables({"CA_PRIVACY_CONS", "CO_VETTORI", "CO_VETTORI_MEZ", "SY_REGOLE_VALIDAZIONE", "SY_MESSAGGI"});
        raw().execute("INSERT INTO SY_MESSAGGI (num_messaggio, des_messaggio) VALUES (?, ?)",
                      std::vector<Variant>{Variant(kRuleError), Variant("Descrizione riservata")});
        db_ = newService();
        tx_ = newTransaction();
        va_ = Variant(CreateObject("ORVVAAnag.clsVaCA_PRIVACY_CONS"));
    }

    // A new row of the table object's kind, as LeggiRecordsetVuoto hands it out.
    Ref<ado::Recordset> newRow(const std::string& table) {
        std::vector<Variant> args{Variant::byRef(tx_), Variant("SELECT * FROM " + table + " WHERE 1 = 2"),
                                  Variant::missing()};
        auto rs = call(db_, "ApriRecordset", args).asObject<ado::Recordset>();
        rs->AddNew();
        return rs;
    }
    Ref<ado::Recordset> consent(Variant code, Variant description, Variant flag) {
        auto rs = newRow("CA_PRIVACY_CONS");
        rs->Fields(Variant("cod_privacy_cons")).setValue(code);
        rs->Fields(Variant("des_privacy_cons")).setValue(description);
        rs->Fields(Variant("flg_agg_release")).setValue(flag);
        rs->Update();
        return rs;
    }
    // The first-pass row check, late-bound as a table object makes it; warnings by reference.
    Variant checkRow(const Ref<ado::Recordset>& rs, Variant& warning) {
        Variant clone(rs), bookmark = rs->Bookmark(), bag = Variant::nothing();
        std::vector<Variant> args{Variant::byRef(clone), Variant::byRef(warning), Variant::nothing(),
                                  Variant::nothing(), Variant::byRef(tx_), Variant::byRef(bookmark),
                                  Variant::byRef(bag)};
        return call(va_, "ValidaRigaPrima", args);
    }
    void addRule(Variant validator, const char* table, const char* column, const char* condition, int32_t number,
                 bool warning) {
        std::vector<Variant> args{Variant::byRef(tx_), Variant(table),  Variant(column),
                                  Variant(condition),  Variant(number), Variant(warning)};
        call(validator, "AggiungiRegola", args);
    }
    int32_t ruleCount() { return vb::CLng(scalar("SELECT COUNT(*) FROM SY_REGOLE_VALIDAZIONE")); }

    Variant db_, tx_, va_;
};

TEST_P(Validators, CatalogueDefaultsFillANewRowThatTheDatabaseAccepts) {
    Variant tx = tx_, info = Variant::nothing(), bag = Variant::nothing();
    Variant d = CreateObjectAs<IclsVaTabella>("ORVVAAnag.clsVaCO_VETTORI")->ValoriDefault(tx, info, bag);
    auto rs = newRow("CO_VETTORI");
    const SafeArray& a = d.asArray();
    for (int32_t j = 0; j <= a.ubound(2); ++j) rs->Fields(a.at(0, j)).setValue(a.at(1, j));
    rs->Fields(Variant("cod_vettore")).setValue(Variant("V1"));
    rs->Update();
    rs->setProperty("Unique Table", Variant("CO_VETTORI"));
    std::vector<Variant> args{Variant::byRef(tx_), Variant(rs), Variant("utente"), Variant(int16_t{26})};
    call(db_, "AggiornaBatch", args);
    EXPECT_EQ(vb::CStr(scalar("SELECT ind_stato_onoff FROM CO_VETTORI WHERE cod_vettore = ?", {Variant("V1")})), "1");
}

TEST_P(Validators, CatalogueChecksRefuseMissingKeysOverlongTextsAndBadFlags) {
    struct Case {
        const char* what;
        Variant code, description, flag;
        int32_t number;  // 0: accepted
        const char* field;
    } cases[] = {
        {"a sound row", Variant("P1"), Variant("Consenso"), Variant("1"), 0, ""},
        {"a flag left Null", Variant("P1"), Variant("Consenso"), Variant(Null{}), 0, ""},
        {"key Null", Variant(Null{}), Variant("Consenso"), Variant("0"), kKeyMissing, "CA_PRIVACY_CONS.cod_privacy_cons"},
        {"key empty", Variant(""), Variant("Consenso"), Variant("0"), kKeyMissing, "CA_PRIVACY_CONS.cod_privacy_cons"},
        {"key too wide", Variant(std::string(21, 'K')), Variant("Consenso"), Variant("0"), kTooWide,
         "CA_PRIVACY_CONS.cod_privacy_cons"},
        {"text too wide", Variant("P1"), Variant(std::string(256, 'd')), Variant("0"), kTooWide,
         "CA_PRIVACY_CONS.des_privacy_cons"},
        {"width counts characters", Variant("P1"), Variant(std::string(254, 'a') + "\xc3\xa0"),
         Variant("0"), 0, ""},
        {"flag neither 0 nor 1", Variant("P1"), Variant("Consenso"), Variant("S"), kBadFlag,
         "CA_PRIVACY_CONS.flg_agg_release"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Variant warning;
        Variant errors = checkRow(consent(c.code, c.description, c.flag), warning);
        ASSERT_TRUE(errors.isArray());  // an array even when empty
        std::vector<ListEntry> entries = entriesOf(errors);
        EXPECT_FALSE(hasEntries(warning));
        if (c.number == 0) {
            EXPECT_TRUE(entries.empty());
            continue;
        }
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0][kNumber], Variant(c.number));
        EXPECT_EQ(entries[0][kSource], Variant("ORVVAAnag.clsVaCA_PRIVACY_CONS"));
        EXPECT_EQ(entries[0][kField], Variant(c.field));
        EXPECT_EQ(entries[0][kSixth], Variant(int16_t{-1}));
        EXPECT_EQ(entries[0][kSeventh], Variant(0.0));
        EXPECT_FALSE(entries[0][kText].asString().empty());
    }
}

// One validator object meets rows of several field layouts for one table (its
// empty shape, a read in another column order, a recordset lacking columns):
// each row is judged on its own fields, whatever layout came before.
TEST_P(Validators, EachFieldLayoutIsJudgedOnItsOwnFields) {
    auto fabricated = [](std::vector<std::string> names, std::vector<Variant> values) {
        auto rs = ado::Recordset::create();
        for (const std::string& n : names)
            rs->appendField({n, ado::DataType::VarWChar, 300, 0, 0, ado::adFldUpdatable | ado::adFldIsNullable,
                             "CA_PRIVACY_CONS", n});
        rs->Open();
        rs->AddNew();
        for (size_t i = 0; i < values.size(); ++i) rs->Fields(Variant(int32_t(i))).setValue(values[i]);
        rs->Update();
        return rs;
    };
    struct Case {
        const char* what;
        Ref<ado::Recordset> rs;
        std::vector<std::string> fields;  // of the findings, in order
    } cases[] = {
        {"the table's own order", consent(Variant("P1"), Variant("Consenso"), Variant("S")),
         {"CA_PRIVACY_CONS.flg_agg_release"}},
        {"another order", fabricated({"flg_agg_release", "des_privacy_cons", "cod_privacy_cons"},
                                     {Variant("1"), Variant(std::string(256, 'd')), Variant(Null{})}),
         {"CA_PRIVACY_CONS.cod_privacy_cons", "CA_PRIVACY_CONS.des_privacy_cons"}},
        {"names in another case, a column lacking", fabricated({"DES_PRIVACY_CONS", "COD_PRIVACY_CONS"},
                                                               {Variant("S"), Variant("P1")}),
         {}},
        {"the lacking column only", fabricated({"flg_agg_release"}, {Variant("X")}),
         {"CA_PRIVACY_CONS.flg_agg_release"}},
        {"the table's own order again", consent(Variant(""), Variant("Consenso"), Variant("0")),
         {"CA_PRIVACY_CONS.cod_privacy_cons"}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Variant warning;
        std::vector<std::string> found;
        for (const ListEntry& e : entriesOf(checkRow(c.rs, warning))) found.push_back(e[kField].asString());
        EXPECT_EQ(found, c.fields);
    }
}

TEST_P(Validators, OnlyNewAndChangedRowsAreChecked) {
    raw().execute("INSERT INTO CA_PRIVACY_CONS (cod_privacy_cons, flg_agg_release, prg_net) VALUES ('P1', '1', 1)", {});
    std::vector<Variant> args{Variant::byRef(tx_), Variant("SELECT * FROM CA_PRIVACY_CONS"), Variant::missing()};
    auto rs = call(db_, "ApriRecordset", args).asObject<ado::Recordset>();
    addRule(va_, "CA_PRIVACY_CONS", "cod_privacy_cons", "cod_privacy_cons = 'P1'", kRuleError, false);
    Variant warning;
    EXPECT_FALSE(hasEntries(checkRow(rs, warning)));  // as read: not checked
    rs->Fields(Variant("des_privacy_cons")).setValue(Variant("cambiata"));
    rs->Update();
    EXPECT_TRUE(hasEntries(checkRow(rs, warning)));  // changed
    rs->Delete();
    EXPECT_FALSE(hasEntries(checkRow(rs, warning)));  // deleted: nothing to check
}

TEST_P(Validators, ARuleRowRefusesARowOrWarnsWithTheMessageText) {
    addRule(va_, "CA_PRIVACY_CONS", "des_privacy_cons", "des_privacy_cons LIKE 'riservat*'", kRuleError, false);
    addRule(va_, "ca_privacy_cons", "FLG_AGG_RELEASE", "flg_agg_release = '0' AND cod_privacy_cons <> 'P0'",
            kRuleWarning, true);
    EXPECT_EQ(ruleCount(), 2);

    Variant warning;
    std::vector<ListEntry> errors = entriesOf(checkRow(consent(Variant("P1"), Variant("riservato"), Variant("1")), warning));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0][kNumber], Variant(kRuleError));
    EXPECT_EQ(errors[0][kText], Variant("Descrizione riservata"));  // SY_MESSAGGI's text
    EXPECT_EQ(errors[0][kField], Variant("CA_PRIVACY_CONS.des_privacy_cons"));
    EXPECT_FALSE(hasEntries(warning));

    std::vector<ListEntry> none = entriesOf(checkRow(consent(Variant("P1"), Variant("pubblico"), Variant("0")), warning));
    EXPECT_TRUE(none.empty());
    std::vector<ListEntry> warnings = entriesOf(warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0][kNumber], Variant(kRuleWarning));
    EXPECT_EQ(warnings[0][kField], Variant("CA_PRIVACY_CONS.flg_agg_release"));
    EXPECT_FALSE(warnings[0][kText].asString().empty());  // no catalogue text: the default one

    // The key of the exempted row keeps the warning away; a second warning appends.
    EXPECT_TRUE(entriesOf(checkRow(consent(Variant("P0"), Variant("x"), Variant("0")), warning)).empty());
    checkRow(consent(Variant("P2"), Variant("x"), Variant("0")), warning);
    EXPECT_EQ(entriesOf(warning).size(), 2u);
}

TEST_P(Validators, ARuleThatDoesNotParseOrFitIsRefusedWhenAdded) {
    struct Case {
        const char* what;
        const char* table;
        const char* column;
        const char* condition;
    } cases[] = {
        {"no value", "CA_PRIVACY_CONS", "des_privacy_cons", "des_privacy_cons ="},
        {"unclosed text", "CA_PRIVACY_CONS", "des_privacy_cons", "des_privacy_cons = 'x"},
        {"no operator", "CA_PRIVACY_CONS", "des_privacy_cons", "des_privacy_cons 'x'"},
        {"empty", "CA_PRIVACY_CONS", "des_privacy_cons", ""},
        {"unknown column in the condition", "CA_PRIVACY_CONS", "des_privacy_cons", "des_altro = 'x'"},
        {"text against a number", "CA_PRIVACY_CONS", "prg_net", "prg_net = 'uno'"},
        {"unknown column named", "CA_PRIVACY_CONS", "des_altro", "des_privacy_cons = 'x'"},
        {"another validator's table", "CO_VETTORI", "cod_vettore", "cod_vettore = 'x'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorOf([&] { addRule(va_, c.table, c.column, c.condition, kRuleError, false); }), vberr::InvalidCall);
    }
    EXPECT_EQ(ruleCount(), 0);

    // A row written around the add operation is not taken silently: the check raises.
    raw().execute("INSERT INTO SY_REGOLE_VALIDAZIONE (cod_tabella, cod_campo, des_condizione, num_messaggio, "
                  "flg_warning) VALUES ('CA_PRIVACY_CONS', 'des_privacy_cons', 'des_privacy_cons = ', 1, '0')",
                  {});
    Variant warning;
    EXPECT_EQ(errorOf([&] { checkRow(consent(Variant("P1"), Variant("x"), Variant("1")), warning); }),
              vberr::InvalidCall);
}

TEST_P(Validators, CorrelationValidatorListsItsTablesAndColumns) {
    Variant bag = Variant::nothing();
    for (const Named& n : kCorrelationValidators) {
        SCOPED_TRACE(n.progId);
        Variant vc(CreateObject(n.progId));
        Variant out;
        std::vector<Variant> args{Variant::byRef(tx_), Variant::byRef(bag), Variant::byRef(out)};
        EXPECT_EQ(strings(call(vc, "ElencoTabelle", args)), n.tables);
        EXPECT_EQ(strings(out), n.tables);  // the by-reference form some correlations use
        for (const std::string& t : n.tables) {
            std::vector<Variant> cols{Variant::byRef(tx_), Variant(t), Variant::nothing(), Variant::byRef(bag)};
            EXPECT_EQ(strings(call(vc, "ElencoCampi", cols)), schema::table(t).listedColumns()) << t;
        }
    }
    auto typed = CreateObjectAs<IclsVcCorrelazione>("ORVVAAnag.clsVcVettori");
    Variant tables = typed->ElencoTabelle(tx_, bag);
    EXPECT_EQ(strings(tables), (std::vector<std::string>{"CO_VETTORI", "CO_VETTORI_MEZ"}));
    EXPECT_EQ(errorOf([&] { typed->ElencoCampi(tx_, "CA_SEDI", Variant::nothing(), bag); }), vberr::InvalidCall);
}

TEST_P(Validators, CorrelationValidatorMakesANewBagEachTime) {
    auto vc = CreateObjectAs<IclsVcCorrelazione>("ORVVAAnag.clsVcAnagrafiche");
    Variant first = vc->NuovoObjectParam(tx_, Variant::nothing());
    Variant second = vc->NuovoObjectParam(tx_, Variant::nothing());
    auto bag = first.asObject<IclsParametriManager>();
    ASSERT_TRUE(bag);
    EXPECT_EQ(bag->Conta(), 0);
    EXPECT_NE(identity(bag.get()), identity(second.asUnknown().get()));
    std::vector<Variant> late{Variant::byRef(tx_), Variant::nothing()};
    EXPECT_TRUE(call(Variant(vc), "NuovoObjectParam", late).asObject<IclsParametriManager>());
}

TEST_P(Validators, CorrelationChecksRunTheTablesRulesTypedAndLateBound) {
    auto vc = CreateObjectAs<IclsVcCorrelazione>("ORVVAAnag.clsVcVettori");
    vc->AggiungiRegola(tx_, "CO_VETTORI_MEZ", "cod_propr", "cod_propr = 'X'", kRuleError, false);

    auto rs = newRow("CO_VETTORI_MEZ");
    rs->Fields(Variant("cod_vettore")).setValue(Variant("V1"));
    rs->Fields(Variant("sig_targa")).setValue(Variant(Null{}));
    rs->Fields(Variant("cod_propr")).setValue(Variant("X"));
    rs->Update();

    Variant warning, clone(rs), bookmark = rs->Bookmark(), bag = Variant::nothing(), none = Variant::nothing();
    std::vector<ListEntry> typed =
        entriesOf(vc->ValidaRigaPrima("CO_VETTORI_MEZ", clone, warning, none, none, tx_, bookmark, bag));
    ASSERT_EQ(typed.size(), 2u);  // the missing plate, then the rule
    EXPECT_EQ(typed[0][kNumber], Variant(kKeyMissing));
    EXPECT_EQ(typed[0][kField], Variant("CO_VETTORI_MEZ.sig_targa"));
    EXPECT_EQ(typed[1][kNumber], Variant(kRuleError));
    EXPECT_EQ(typed[1][kSource], Variant("ORVVAAnag.clsVcVettori"));

    std::vector<Variant> args{Variant("CO_VETTORI_MEZ"), Variant::byRef(clone), Variant::byRef(warning),
                              Variant::nothing(), Variant::nothing(), Variant::byRef(tx_),
                              Variant::byRef(bookmark), Variant::byRef(bag)};
    EXPECT_EQ(entriesOf(call(Variant(vc), "ValidaRigaPrima", args)).size(), 2u);
    // The other phases find nothing, and a table the correlation lacks is refused.
    EXPECT_FALSE(hasEntries(vc->ValidaRiga("CO_VETTORI_MEZ", clone, warning, none, none, tx_, bag)));
    EXPECT_EQ(errorOf([&] { vc->ValidaRiga("CA_SEDI", clone, warning, none, none, tx_, bag); }), vberr::InvalidCall);
    // The rule belongs to its table: the table validator of CO_VETTORI_MEZ applies it as well.
    auto va = CreateObjectAs<IclsVaTabella>("ORVVAAnag.clsVaCO_VETTORI_MEZ");
    EXPECT_EQ(entriesOf(va->ValidaRigaPrima(clone, warning, none, none, tx_, bookmark, bag)).size(), 2u);
    EXPECT_FALSE(hasEntries(warning));
}

TEST_P(Validators, TableValidatorsOtherPhasesAnswerAnEmptyList) {
    auto va = CreateObjectAs<IclsVaTabella>("ORVVAAnag.clsVaCA_PRIVACY_CONS");
    auto rs = consent(Variant(Null{}), Variant("x"), Variant("S"));  // faulty, but only the first pass looks
    Variant clone(rs), warning, bookmark = rs->Bookmark(), bag = Variant::nothing(), none = Variant::nothing();
    Variant unset = Variant::nothing();
    for (Variant result : {va->ValidaRigaBookmark(clone, warning, none, none, tx_, bookmark, bag),
                           va->ValidaRiga(clone, warning, none, none, tx_, bookmark, bag),
                           va->ValidaTabellaPrima(clone, warning, none, none, tx_, bag),
                           va->ValidaTabellaDopo(clone, warning, none, none, tx_, bag),
                           va->ValidaRecord(tx_, none, bag, unset)}) {
        ASSERT_TRUE(result.isArray());
        EXPECT_FALSE(hasEntries(result));
    }
    EXPECT_EQ(entriesOf(va->ValidaRigaPrima(clone, warning, none, none, tx_, bookmark, bag)).size(), 2u);
    // Without the caller's transaction the rule table cannot be read.
    Variant noTx = Variant::nothing();
    EXPECT_EQ(errorOf([&] { va->ValidaRigaPrima(clone, warning, none, none, noTx, bookmark, bag); }),
              vberr::ObjectVariableNotSet);
}

TEST_P(Validators, SiteValidatorNumbersNewSitesAboveTheSubjectsSites) {
    createTables({"CA_SEDI", "CO_PROGNUM"});
    for (int32_t n : {1, 5})
        raw().execute("INSERT INTO CA_SEDI (cod_anagra_sede, ind_sede, cdn_sede, prg_net) VALUES ('000001', 'D', ?, 1)",
                      std::vector<Variant>{Variant(n)});
    Ref<IUnknown> sedi = CreateObject("ORVVAAnag.clsVcSedi");
    auto typed = require<validation::IclsVcSedi>(sedi);
    EXPECT_EQ(typed->NumeroSede(tx_, "000001"), 6);
    EXPECT_EQ(typed->NumeroSede(tx_, "000001"), 7);  // never the same number twice
    EXPECT_EQ(typed->NumeroSede(tx_, "000002"), 1);  // each subject counts on its own
    std::vector<Variant> args{Variant::byRef(tx_), Variant("000001")};
    EXPECT_EQ(call(Variant(sedi), "NumeroSede", args).asLong(), 8);
    EXPECT_EQ(errorOf([&] { typed->NumeroSede(tx_, " "); }), vberr::InvalidCall);

    // Only the site validator has the operation.
    Variant other(CreateObject("ORVVAAnag.clsVcSediDiverse"));
    EXPECT_FALSE(query<validation::IclsVcSedi>(other.asUnknown()));
    EXPECT_EQ(errorOf([&] { call(other, "NumeroSede", args); }), vberr::MemberNotSupported);
}

TEST_P(Validators, StatelessEntryPointsGetASpecializerDefaultsAndChecksOfEveryTable) {
    createTables({"CA_SEDI", "CO_SEDI_AGE"});
    Ref<IUnknown> sedi = CreateObject("ORVVAAnag.clsVcSedi");
    auto sdk = require<validation::IclsVcSdk>(sedi);
    EXPECT_FALSE(query<validation::IclsVcSdk>(CreateObject("ORVVAAnag.clsVcConsPrivacy")));

    // The specializer keeps the bag it was given, or gets a new one; its hook lets the save go on.
    Variant bag(CreateObject("ORVObjectParam.clsParametriManager")), none = Variant::nothing();
    Variant specializer = sdk->CreaSpecializer(tx_, none, bag);
    call(specializer, "PrimaDiSalvaSdk");
    EXPECT_EQ(identity(getProperty(specializer, "ObjectParam").asUnknown().get()), identity(bag.asUnknown().get()));
    Variant fresh = sdk->CreaSpecializer(tx_, none, none);
    EXPECT_TRUE(getProperty(fresh, "ObjectParam").asObject<IclsParametriManager>());

    // SDK defaults: "TABLE.column" keys over the correlation's tables.
    Variant defaults = sdk->ValoriDefaultSdk(tx_, none, none);
    std::vector<Variant> key{Variant("CA_SEDI.flg_predefinita")};
    EXPECT_EQ(getProperty(defaults, "Item", key), Variant("0"));
    EXPECT_EQ(strings(call(defaults, "Keys")).size(), static_cast<size_t>(getProperty(defaults, "Count").asLong()));

    // The SDK check walks every row of every recordset, each against its own table.
    addRule(Variant(sedi), "CO_SEDI_AGE", "cod_zona", "cod_zona = 'Z9'", kRuleWarning, true);
    auto site = newRow("CA_SEDI");
    site->Fields(Variant("cod_anagra_sede")).setValue(Variant("000001"));
    site->Fields(Variant("ind_sede")).setValue(Variant("D"));
    site->Update();  // no site number yet: the site save numbers it, so the check leaves it
    site->AddNew();
    site->Fields(Variant("cod_anagra_sede")).setValue(Variant("000001"));
    site->Fields(Variant("ind_sede")).setValue(Variant("D"));
    site->Fields(Variant("cdn_sede")).setValue(Variant(int32_t{2}));
    site->Fields(Variant("flg_predefinita")).setValue(Variant("x"));
    site->Update();
    auto agent = newRow("CO_SEDI_AGE");
    agent->Fields(Variant("cod_anagra_sede")).setValue(Variant("000001"));
    agent->Fields(Variant("ind_sede")).setValue(Variant("D"));
    agent->Fields(Variant("cdn_sede")).setValue(Variant(int32_t{2}));
    agent->Fields(Variant("cod_zona")).setValue(Variant("Z9"));
    agent->Update();
    Variant array(SafeArray::of({Variant(site), Variant(agent)})), warning;
    std::vector<ListEntry> errors = entriesOf(sdk->ValidaSdk(array, warning, none, none, tx_, specializer, bag));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0][kField], Variant("CA_SEDI.flg_predefinita"));
    std::vector<ListEntry> warnings = entriesOf(warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0][kField], Variant("CO_SEDI_AGE.cod_zona"));
    EXPECT_EQ(site->AbsolutePosition(), 2);  // the caller's position stays
}

INSTANTIATE_TEST_SUITE_P(Engines, Validators, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
