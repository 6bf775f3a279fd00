// Batch writes that the database must refuse, on both engines: amounts that do
// not fit their NUMERIC(p,s) column get the same answer from SQLite as from
// PostgreSQL, and a batch that fails inside the caller's transaction leaves
// that transaction as it was before the batch and usable.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <limits>
#include <thread>

#include "platform/ado/recordset.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"
#include "tests/support/db_fixture.h"
#include "tests/support/eventually.h"
#include "tests/support/expect_error.h"

namespace orv::test {
namespace {

using ::testing::HasSubstr;

// Runs `body` and fails the whole program when it has not ended within `limit`
// (a hang would otherwise hold the run until the outer time-out).
void withinTimeLimit(std::chrono::seconds limit, const std::function<void()>& body) {
    auto done = std::async(std::launch::async, body);
    if (done.wait_for(limit) == std::future_status::timeout) {
        std::fprintf(stderr, "the test did not end within %lld s\n", static_cast<long long>(limit.count()));
        std::_Exit(1);
    }
    done.get();
}

class BatchRefusal : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure()) return;
        createTables({"CO_VETTORI"});
        db_ = newService();
        tx_ = newTransaction();
    }
    Variant run(std::string_view member, std::vector<Variant> args) {
        std::vector<Variant> all{Variant::byRef(tx_)};
        for (auto& a : args) all.push_back(std::move(a));
        return call(db_, member, all);
    }
    Ref<ado::Recordset> read(const std::string& sql) {
        return run("ApriRecordset", {Variant(sql), Variant::missing()}).asObject<ado::Recordset>();
    }
    void batch(const Ref<ado::Recordset>& rs) {
        Variant rsv(rs);
        run("AggiornaBatch", {Variant::byRef(rsv), Variant(""), Variant(int16_t{0})});
    }
    void insertCarrier(const std::string& code, const std::string& plate) {
        raw().execute("INSERT INTO CO_VETTORI (cod_vettore, sig_targa, prg_net) VALUES (?, ?, 1)",
                      std::vector<Variant>{Variant(code), Variant(plate)});
    }
    Variant db_, tx_;
};

// val_campo_libero7 is NUMERIC(15,4): eleven digits before the point.
TEST_P(BatchRefusal, AnAmountIsCheckedAgainstItsColumnAsPostgreSQLChecksIt) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        Variant value;
        const char* stored;  // the value read back as text, or nullptr when refused
    } cases[] = {
        {"the largest that fits", Variant("99999999999.9999"), "99999999999.9999"},
        {"the largest negative", Variant("-99999999999.9999"), "-99999999999.9999"},
        {"one more digit", Variant("999999999999"), nullptr},
        {"one more decimal rounds up past the limit", Variant("99999999999.99995"), nullptr},
        {"one more decimal rounds down", Variant("99999999999.99994"), "99999999999.9999"},
        {"extra decimals round to the scale", Variant("1.23456"), "1.2346"},
        {"twenty-three digits", Variant("99999999999999999999999"), nullptr},
        {"a double too large", Variant(1e23), nullptr},
        {"an exponent that fits", Variant("1e10"), "10000000000"},
        {"an exponent one too large", Variant("1e11"), nullptr},
        {"a small exponent rounds to zero", Variant("1e-5"), "0"},
        {"NaN", Variant(std::nan("")), nullptr},
        {"infinity", Variant(inf), nullptr},
        {"minus infinity", Variant(-inf), nullptr},
        {"a text that is no number", Variant("dodici"), nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string code = "D" + std::to_string(++n);
        auto rs = read("SELECT * FROM CO_VETTORI WHERE 1 = 2");
        rs->AddNew();
        rs->Fields("cod_vettore").setValue(Variant(code));
        try {
            rs->Fields("val_campo_libero7").setValue(c.value);
        } catch (const ComError&) {
            EXPECT_EQ(c.stored, nullptr) << c.what << ": the recordset refused a value that fits";
            continue;  // the recordset itself refuses what is no number
        }
        rs->Update();
        try {
            batch(rs);
            ASSERT_NE(c.stored, nullptr) << c.what << ": written";
            Variant v = scalar("SELECT val_campo_libero7 FROM CO_VETTORI WHERE cod_vettore = ?", {Variant(code)});
            EXPECT_EQ(vb::fixedText(v), c.stored) << c.what;  // the stored amount in its fixed form
        } catch (const ComError& e) {
            EXPECT_EQ(c.stored, nullptr) << c.what << ": " << e.description();
            EXPECT_NE(e.description().find("CO_VETTORI.val_campo_libero7"), std::string::npos)
                << c.what << ": " << e.description();
            EXPECT_EQ(vb::CLng(scalar("SELECT COUNT(*) FROM CO_VETTORI WHERE cod_vettore = ?", {Variant(code)})), 0)
                << c.what;
        }
    }
}

TEST_P(BatchRefusal, AFailedBatchInTheCallersTransactionUndoesItsRowsAndLeavesTheTransactionUsable) {
    insertCarrier("K1", "A");
    insertCarrier("K2", "B");
    withinTimeLimit(kHangGuard, [&] {
        Variant mode = run("ApriCn", {Variant("")});
        run("IniziaTransazione", {});
        auto rs = read("SELECT * FROM CO_VETTORI WHERE cod_vettore = 'K1'");
        rs->Fields("sig_targa").setValue(Variant("CHANGED"));  // written first
        rs->Update();
        rs->AddNew();
        rs->Fields("cod_vettore").setValue(Variant("K2"));  // a key that is taken
        rs->Update();
        EXPECT_THROW(batch(rs), ComError);
        // The caller goes on in the same transaction and commits.
        run("EseguiSQL", {Variant("INSERT INTO CO_VETTORI (cod_vettore, sig_targa, prg_net) VALUES (?, ?, 1)"),
                          Variant(SafeArray::of({Variant("K3"), Variant("AFTER")}))});
        run("TerminaTransazione", {Variant(true)});
        run("ChiudiCn", {Variant::byRef(mode)});
    });
    EXPECT_EQ(vb::CStr(scalar("SELECT sig_targa FROM CO_VETTORI WHERE cod_vettore = 'K1'")), "A");
    EXPECT_EQ(vb::CStr(scalar("SELECT sig_targa FROM CO_VETTORI WHERE cod_vettore = 'K2'")), "B");
    EXPECT_EQ(vb::CStr(scalar("SELECT sig_targa FROM CO_VETTORI WHERE cod_vettore = 'K3'")), "AFTER");
    EXPECT_EQ(vb::CLng(scalar("SELECT COUNT(*) FROM CO_VETTORI")), 3);
}

// A long batch in the caller's transaction (on PostgreSQL its statements go
// to the server together, in a few exchanges): a row refused anywhere in it,
// by its key or by another user's change, is named, the batch's rows are all
// undone, and the caller's transaction goes on; the same rows without the
// fault are all written.
TEST_P(BatchRefusal, ARowRefusedAnywhereInALongBatchIsNamedAndUndoesTheBatchAlone) {
    constexpr int kRows = 2500;  // more than one exchange's worth on PostgreSQL
    struct Case {
        const char* what;
        int at;            // the faulty row (-1: none)
        bool changedByOther;  // else: a key another row holds
        const char* named;
    } cases[] = {
        {"a taken key in the middle", 1701, false, "Chiave duplicata: la tabella CO_VETTORI ha già una riga con cod_vettore=L01701"},
        {"a taken key at the end", kRows - 1, false, "cod_vettore=L02499"},
        {"a row another user changed", 1200, true, "riga modificata da un altro utente: CO_VETTORI (cod_vettore=L01200)"},
        {"no fault", -1, false, nullptr},
    };
    for (const Case& c : cases) {
        raw().execute("DELETE FROM CO_VETTORI", {});
        insertCarrier("BEFORE", "A");
        auto code = [](int n) {
            char text[16];
            std::snprintf(text, sizeof text, "L%05d", n);
            return std::string(text);
        };
        // Rows read before, changed in the batch: every other row of it is an update.
        for (int n = 0; n < kRows; n += 2) insertCarrier(code(n), "OLD");
        double trips = 0;
        withinTimeLimit(kHangGuard, [&] {
            Variant mode = run("ApriCn", {Variant("")});
            auto rs = read("SELECT * FROM CO_VETTORI WHERE cod_vettore LIKE 'L%' ORDER BY cod_vettore");
            for (int n = 0; n < kRows; n += 2) {
                rs->Fields("sig_targa").setValue(Variant("NEW"));
                rs->Update();
                rs->MoveNext();
            }
            for (int n = 1; n < kRows; n += 2) {
                rs->AddNew();
                rs->Fields("cod_vettore").setValue(Variant(code(n)));
                rs->Fields("sig_targa").setValue(Variant("NEW"));
                rs->Update();
            }
            // The fault comes from another connection, before the transaction takes its locks.
            if (c.at >= 0 && c.changedByOther)
                raw().execute("UPDATE CO_VETTORI SET sig_targa = 'THEIRS' WHERE cod_vettore = ?",
                              std::vector<Variant>{Variant(code(c.at))});
            else if (c.at >= 0)
                insertCarrier(code(c.at), "TAKEN");
            run("IniziaTransazione", {});
            const double before = vb::CDbl(getProperty(tx_, "RoundTrips"));
            if (c.named) {
                expectError([&] { batch(rs); }, anyNumber, HasSubstr(c.named));
            } else {
                batch(rs);
                trips = vb::CDbl(getProperty(tx_, "RoundTrips")) - before;
            }
            run("EseguiSQL", {Variant("UPDATE CO_VETTORI SET sig_targa = 'AFTER' WHERE cod_vettore = 'BEFORE'")});
            run("TerminaTransazione", {Variant(true)});
            run("ChiudiCn", {Variant::byRef(mode)});
        });
        SCOPED_TRACE(c.what);
        EXPECT_EQ(vb::CStr(scalar("SELECT sig_targa FROM CO_VETTORI WHERE cod_vettore = 'BEFORE'")), "AFTER");
        const int64_t written = vb::CLng(scalar("SELECT COUNT(*) FROM CO_VETTORI WHERE sig_targa = 'NEW'"));
        EXPECT_EQ(written, c.named ? 0 : kRows);
        if (!c.named && engine() == Engine::PostgreSQL) {
            EXPECT_LE(trips, 4) << "exchanges for " << kRows << " rows";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, BatchRefusal, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
