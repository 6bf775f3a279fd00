// The reads the database service answers without the engine: the empty shape
// of a constant-false read for as long as the session lasts, and the
// configuration tables for one unit of work (a transaction, or outside one the
// open they were read under); and what makes it forget them. The statement-failure hook tells whether a read reached the
// engine: armed for the next statement, a kept read leaves it armed.
#include <gtest/gtest.h>

#include "platform/ado/recordset.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"
#include "suite/db/read_cache.h"
#include "suite/interfaces/database_service.h"
#include "tests/support/db_fixture.h"
#include "tests/support/expect_error.h"

namespace orv::test {
namespace {

using ::testing::HasSubstr;

TEST(ReadKinds, ConstantFalseReadsAndConfigurationReadsAreToldFromOthers) {
    struct Case {
        const char* sql;
        bool nothing;
        const char* configuration;
    };
    const Case cases[] = {
        {"SELECT a, b FROM CO_VETTORI WHERE 1 = 2", true, ""},
        {" select a FROM CO_VETTORI AS V LEFT JOIN CA_NAZIONI N ON N.cod_naz = V.cod_naz where 1=2 ", true, ""},
        {"SELECT a FROM CO_VETTORI WHERE 1 = 2 ORDER BY a, b DESC", true, ""},
        // The false condition is not the whole statement's condition.
        {"SELECT a FROM CO_VETTORI WHERE 1 = 2 OR a = 'x'", false, ""},
        {"SELECT a FROM CO_VETTORI WHERE a IN (SELECT b FROM CO_VETTORI_MEZ WHERE 1 = 2)", false, ""},
        {"SELECT a FROM CO_VETTORI UNION SELECT a FROM CO_VETTORI_MEZ WHERE 1 = 2", false, ""},
        {"SELECT a FROM CO_VETTORI WHERE a = 'WHERE 1 = 2'", false, ""},
        {"SELECT a FROM CO_VETTORI WHERE 1 = 2 GROUP BY a", false, ""},
        {"INSERT INTO CO_VETTORI (a) SELECT a FROM CO_VETTORI_MEZ WHERE 1 = 2", false, ""},
        // Only a plain read of one configuration table is one.
        {"SELECT cod_evento, num_stati FROM SY_EVENTI ORDER BY cod_evento", false, "SY_EVENTI"},
        {db::kRulesRead.data(), false, "SY_REGOLE_VALIDAZIONE"},
        {db::kEventsRead.data(), false, "SY_EVENTI"},
        {"SELECT cod_campo FROM sy_regole_validazione WHERE UPPER(cod_tabella) = ? ORDER BY prg_regola", false,
         "SY_REGOLE_VALIDAZIONE"},
        {"SELECT e.cod_evento FROM SY_EVENTI e JOIN SY_TRACE t ON 1 = 1", false, ""},
        {"SELECT cod_evento FROM SY_EVENTI, SY_TRACE", false, ""},
        {"SELECT cod_evento FROM SY_EVENTI WHERE cod_evento IN (SELECT des_trace FROM SY_TRACE)", false, ""},
        {"SELECT cod_vettore FROM CO_VETTORI WHERE cod_vettore = 'SY_EVENTI'", false, ""},
        {"DELETE FROM SY_EVENTI", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(db::readsNothing(c.sql), c.nothing) << c.sql;
        EXPECT_EQ(db::configurationTableOf(c.sql), c.configuration) << c.sql;
    }
}

class ReadCache : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure()) return;
        createTables({"CO_VETTORI", "SY_REGOLE_VALIDAZIONE", "SY_TRACE", "SY_EVENTI"});
        db_ = newService();
        tx_ = newTransaction();
        mode_ = run("ApriCn", {Variant("")});
    }
    void TearDown() override {
        if (!mode_.isEmpty()) run("ChiudiCn", {Variant::byRef(mode_)});
        DbTest::TearDown();
    }

    Variant run(std::string_view member, std::vector<Variant> args) {
        std::vector<Variant> all{Variant::byRef(tx_)};
        for (auto& a : args) all.push_back(std::move(a));
        return call(db_, member, all);
    }
    Ref<ado::Recordset> read(const std::string& sql, Variant values = Variant::missing()) {
        return run("ApriRecordset", {Variant(sql), values}).asObject<ado::Recordset>();
    }
    void exec(const std::string& sql) { run("EseguiSQL", {Variant(sql), Variant::missing()}); }
    // The next statement that reaches the engine fails.
    void failNext() {
        std::vector<Variant> k{Variant(int32_t{1})};
        call(tx_, "FailStatement", k);
    }
    // Whether `act` reached the engine: it did when it met the armed failure.
    bool reachesEngine(const std::function<void()>& act) {
        failNext();
        try {
            act();
        } catch (const ComError& e) {
            if (e.description().find("injected statement failure") != std::string::npos) return true;
            throw;
        }
        // It did not: the failure waits for the next statement, which takes it.
        EXPECT_THROW(read("SELECT cod_vettore FROM CO_VETTORI"), ComError);
        return false;
    }
    size_t rules() {
        return static_cast<size_t>(read(kRules, Variant(SafeArray::of({Variant("CO_VETTORI")})))->RecordCount());
    }
    void addRule(const char* campo) {
        exec(std::string("INSERT INTO SY_REGOLE_VALIDAZIONE (cod_tabella, cod_campo, des_condizione, num_messaggio, "
                         "flg_warning) VALUES ('CO_VETTORI', '") +
             campo + "', 'cod_vettore = ''X''', 1, '0')");
    }

    static constexpr const char* kEmpty = "SELECT cod_vettore, sig_targa FROM CO_VETTORI WHERE 1 = 2";
    static constexpr const char* kRules =
        "SELECT cod_campo FROM SY_REGOLE_VALIDAZIONE WHERE UPPER(cod_tabella) = ? ORDER BY prg_regola";
    Variant db_, tx_, mode_;
};

TEST_P(ReadCache, AnEmptyShapeIsKeptForTheSessionUntilTheSchemaChangesThroughIt) {
    auto first = read(kEmpty);
    EXPECT_EQ(first->RecordCount(), 0);
    EXPECT_FALSE(reachesEngine([&] {
        auto again = read(kEmpty);
        EXPECT_EQ(again->RecordCount(), 0);
        EXPECT_EQ(again->fieldInfos().size(), 2u);
        EXPECT_EQ(vb::CStr(again->Properties("Unique Table")), "CO_VETTORI");
        // A recordset of its own: a row added to it is not in the next one.
        again->AddNew();
        again->Fields("cod_vettore").setValue(Variant("V1"));
    }));
    EXPECT_EQ(read(kEmpty)->RecordCount(), 0);

    exec("ALTER TABLE CO_VETTORI ADD COLUMN des_nota VARCHAR(10)");
    const std::string wider = "SELECT * FROM CO_VETTORI WHERE 1 = 2";
    const size_t before = read(wider)->fieldInfos().size();
    exec("ALTER TABLE CO_VETTORI ADD COLUMN des_altra VARCHAR(10)");
    EXPECT_TRUE(reachesEngine([&] { read(wider); }));
    EXPECT_EQ(read(wider)->fieldInfos().size(), before + 1);
}

TEST_P(ReadCache, AReadWithValuesOrRowsIsNotKept) {
    raw().execute("INSERT INTO CO_VETTORI (cod_vettore, prg_net) VALUES ('V1', 1)", {});
    read("SELECT cod_vettore FROM CO_VETTORI WHERE cod_vettore = ?", Variant(SafeArray::of({Variant("V1")})));
    EXPECT_TRUE(reachesEngine(
        [&] { read("SELECT cod_vettore FROM CO_VETTORI WHERE cod_vettore = ?", Variant(SafeArray::of({Variant("V1")}))); }));
    read("SELECT COUNT(*) AS n FROM CO_VETTORI WHERE 1 = 2");  // one row, whatever the condition
    EXPECT_TRUE(reachesEngine([&] { read("SELECT COUNT(*) AS n FROM CO_VETTORI WHERE 1 = 2"); }));
}

TEST_P(ReadCache, ConfigurationReadsAreKeptForOneTransactionAndForgottenOnAWriteOrAnUndoneUnit) {
    addRule("a");
    run("IniziaTransazione", {});
    EXPECT_EQ(rules(), 1u);
    EXPECT_FALSE(reachesEngine([&] { EXPECT_EQ(rules(), 1u); }));
    // Another value of the same text is another read.
    EXPECT_TRUE(reachesEngine([&] { read(kRules, Variant(SafeArray::of({Variant("CO_VETTORI_MEZ")}))); }));

    addRule("b");  // a write through the session forgets
    EXPECT_EQ(rules(), 2u);
    ASSERT_TRUE(run("Savepoint", {Variant("orv_unit_test")}).asBool());
    addRule("c");
    EXPECT_EQ(rules(), 3u);
    run("EndSavepoint", {Variant("orv_unit_test"), Variant(false)});
    EXPECT_EQ(rules(), 2u);  // the undone unit's rule is gone from what is kept too
    // A unit kept undoes nothing: setting it and releasing it forget nothing.
    EXPECT_FALSE(reachesEngine([&] {
        ASSERT_TRUE(run("Savepoint", {Variant("orv_unit_test")}).asBool());
        EXPECT_EQ(rules(), 2u);
        run("EndSavepoint", {Variant("orv_unit_test"), Variant(true)});
        EXPECT_EQ(rules(), 2u);
    }));
    run("TerminaTransazione", {Variant(true)});

    EXPECT_TRUE(reachesEngine([&] { rules(); }));  // the transaction's end forgets
    raw().execute("DELETE FROM SY_REGOLE_VALIDAZIONE WHERE cod_campo = 'a'", {});
    run("IniziaTransazione", {});
    EXPECT_EQ(rules(), 1u);  // a new transaction reads what another connection changed
    run("TerminaTransazione", {Variant(false)});
}

// Outside a transaction a configuration read lasts as long as the open of the
// connection it was read under (a save opens its own, so the next save reads
// again what another connection changed meanwhile); what was read just before
// a transaction begins stays with it until its end; a connection opened for
// the read alone keeps nothing.
TEST_P(ReadCache, OutsideATransactionConfigurationReadsLastAsLongAsTheOpenTheyWereReadUnder) {
    addRule("a");
    Variant nested = run("ApriCn", {Variant("")});
    EXPECT_EQ(rules(), 1u);
    EXPECT_FALSE(reachesEngine([&] { EXPECT_EQ(rules(), 1u); }));
    // An open nested in this one and closed again forgets nothing of it.
    Variant inner = run("ApriCn", {Variant("")});
    run("ChiudiCn", {Variant::byRef(inner)});
    raw().execute("DELETE FROM SY_REGOLE_VALIDAZIONE", {});  // another connection
    EXPECT_FALSE(reachesEngine([&] { EXPECT_EQ(rules(), 1u); })) << "one unit of work, one view";
    run("ChiudiCn", {Variant::byRef(nested)});
    EXPECT_EQ(rules(), 0u) << "the next unit reads what the other connection changed";

    addRule("b");  // a write through the session forgets
    EXPECT_EQ(rules(), 1u);
    run("IniziaTransazione", {});
    EXPECT_FALSE(reachesEngine([&] { EXPECT_EQ(rules(), 1u); }));
    run("TerminaTransazione", {Variant(false)});
    EXPECT_TRUE(reachesEngine([&] { rules(); })) << "the transaction's end forgets";

    run("ChiudiCn", {Variant::byRef(mode_)});
    mode_ = Variant();
    EXPECT_EQ(rules(), 1u);
    EXPECT_TRUE(reachesEngine([&] { rules(); })) << "a connection for the read alone keeps nothing";
}

// The configuration reads of a save go to the engine together (on PostgreSQL
// in one exchange; SQLite reads in process, each by itself): after the rules
// the events are answered from what was kept. An armed failure due among them
// is the asked read's, and nothing is kept. One that the database refuses is
// left to its own read, which reports it, while the others are kept and a
// transaction begun on the server stays usable.
TEST_P(ReadCache, TheConfigurationReadsOfASaveGoTogether) {
    const std::string rulesRead(db::kRulesRead), eventsRead(db::kEventsRead);
    const bool together = engine() == Engine::PostgreSQL;
    auto reopen = [&] {
        run("ChiudiCn", {Variant::byRef(mode_)});
        mode_ = run("ApriCn", {Variant("")});
    };
    addRule("a");
    reopen();
    EXPECT_TRUE(reachesEngine([&] { read(rulesRead); }));
    EXPECT_TRUE(reachesEngine([&] { read(eventsRead); }));
    EXPECT_EQ(read(rulesRead)->RecordCount(), 1);
    EXPECT_EQ(reachesEngine([&] { EXPECT_EQ(read(eventsRead)->RecordCount(), 0); }), !together);
    EXPECT_FALSE(reachesEngine([&] { read(rulesRead); }));

    raw().execute("DROP TABLE SY_EVENTI", {});
    auto vehicles = [&] { return scalar("SELECT COUNT(*) FROM CO_VETTORI").asLong(); };
    for (bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "in a transaction begun by a write" : "outside a transaction");
        reopen();
        raw().execute("DELETE FROM CO_VETTORI", {});
        if (inTransaction) {
            run("IniziaTransazione", {});
            exec("INSERT INTO CO_VETTORI (cod_vettore, prg_net) VALUES ('V1', 1)");
        }
        EXPECT_EQ(read(rulesRead)->RecordCount(), 1);
        EXPECT_FALSE(reachesEngine([&] { read(rulesRead); }));
        expectError([&] { read(eventsRead); }, anyNumber, ::testing::ContainsRegex("(SY_EVENTI|sy_eventi)"));
        if (inTransaction) {
            exec("INSERT INTO CO_VETTORI (cod_vettore, prg_net) VALUES ('V2', 1)");
            run("TerminaTransazione", {Variant(true)});
            EXPECT_EQ(vehicles(), 2);
        }
    }
}

// A procedure forgets what its own statements may change, as any statement
// through the session does: one that writes a trace line keeps the rules.
TEST_P(ReadCache, AProcedureThatWritesNoConfigurationTableKeepsWhatWasRead) {
    addRule("a");
    run("IniziaTransazione", {});
    EXPECT_EQ(rules(), 1u);
    run("EseguiStoredProcedure", {Variant("P_CG_RICOSTRUISCI"), Variant(SafeArray(0, -1)), Variant(SafeArray(0, -1)),
                                  Variant(int32_t{0})});
    EXPECT_EQ(read("SELECT des_trace FROM SY_TRACE")->RecordCount(), 1);
    EXPECT_FALSE(reachesEngine([&] { EXPECT_EQ(rules(), 1u); }));
    run("TerminaTransazione", {Variant(false)});
}

// Empty reads sent ahead (on PostgreSQL in one exchange) answer the reads
// that follow without the engine; SQLite, in process, leaves them to those
// reads and nothing else changes. A text the database refuses, or a read of
// another kind, is left to the caller's own read, which reports it; a refused
// one leaves the transaction usable. Sent before the transaction's first
// statement they leave that statement to begin it: a rollback still undoes
// what follows. An armed failure among them is left to the reads that follow.
TEST_P(ReadCache, EmptyReadsSentAheadAnswerTheReadsThatFollow) {
    auto service = require<IclsDB>(db_.asUnknown());
    const std::string trace = "SELECT * FROM SY_TRACE WHERE 1 = 2";
    const std::string wrong = "SELECT no_such_column FROM CO_VETTORI WHERE 1 = 2";
    const std::string other = "SELECT cod_vettore FROM CO_VETTORI";
    const std::vector<std::string> texts{kEmpty, trace, wrong, other, kEmpty};
    auto reopen = [&] {  // a closed connection forgets what was kept
        run("ChiudiCn", {Variant::byRef(mode_)});
        mode_ = run("ApriCn", {Variant("")});
    };
    auto vehicles = [&] { return scalar("SELECT COUNT(*) FROM CO_VETTORI").asLong(); };
    struct Case {
        const char* what;
        bool begin;        // IniziaTransazione first
        bool writeFirst;   // a write before the reads ahead, which begins it on the server
        bool commit;
        int64_t vehicles;  // after the transaction's end
    } cases[] = {
        {"outside a transaction", false, false, false, 0},
        {"before the transaction's first statement, rolled back", true, false, false, 0},
        {"inside a transaction begun by a write, committed", true, true, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reopen();
        raw().execute("DELETE FROM CO_VETTORI", {});
        if (c.begin) run("IniziaTransazione", {});
        if (c.writeFirst) exec("INSERT INTO CO_VETTORI (cod_vettore, prg_net) VALUES ('V1', 1)");
        service->ReadAhead(tx_, texts);
        EXPECT_EQ(reachesEngine([&] {
            auto empty = read(kEmpty);
            EXPECT_EQ(empty->RecordCount(), 0);
            EXPECT_EQ(empty->fieldInfos().size(), 2u);
            EXPECT_EQ(vb::CStr(empty->Properties("Unique Table")), "CO_VETTORI");
            EXPECT_EQ(read(trace)->RecordCount(), 0);
        }),
                  engine() == Engine::SQLite);
        expectError([&] { read(wrong); }, anyNumber, HasSubstr("no_such_column"));
        EXPECT_TRUE(reachesEngine([&] { read(other); }));
        if (c.begin) {
            exec("INSERT INTO CO_VETTORI (cod_vettore, prg_net) VALUES ('V2', 1)");
            run("TerminaTransazione", {Variant(c.commit)});
        }
        EXPECT_EQ(vehicles(), c.vehicles);
    }

    reopen();
    EXPECT_TRUE(reachesEngine([&] {
        service->ReadAhead(tx_, texts);
        read(kEmpty);
    }));
    EXPECT_EQ(read(kEmpty)->fieldInfos().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Engines, ReadCache, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
