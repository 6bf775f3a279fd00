// The database service against the engines' own C APIs, per engine, in one
// run: AggiornaBatch of 10,000 new CO_CLIFOR_BANCHE rows against one prepared
// INSERT in one transaction, and a read of 100,000 rows of 20 columns through
// ApriRecordset against a raw step loop that keeps the values. The last lines
// print each service time over its baseline (targets: 1.5 for the batch, 2 for
// the read). PostgreSQL runs when ORV_TEST_PG_URI names a server.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "suite/interfaces/database_service.h"
#include "suite/db/engine.h"
#include "suite/schema/ddl.h"
#include "bench/engine_targets.h"
#include "bench/smoke.h"

namespace {

using namespace orv;

const int kBatchRows = bench::sized(10000);
const int kReadRows = bench::sized(100000);
constexpr const char* kColumns =
    "cdn_sede, flg_cc_estero, ind_sede, ind_clifor, cod_clifor, cod_agenzia, cod_banca, cod_tipo_pag, "
    "cod_utente_cre, cod_utente_mod, dat_utente_cre, dat_utente_mod, flg_banca_princ, flg_default, guid_banche, "
    "sig_bban, sig_ccbanc, sig_iban, ExtensionId, prg_net";

// One row of CO_CLIFOR_BANCHE, in kColumns order; `n` makes the key unique.
std::vector<Variant> bankRow(int n, int round) {
    std::string id = std::to_string(round) + "-" + std::to_string(n);
    Date when = vb::DateSerial(2024, 1 + n % 12, 1 + n % 28);
    return {Variant(int32_t{n % 5}), Variant("0"), Variant("C"), Variant("C"), Variant("CLI" + std::to_string(n % 997)),
            Variant("AG" + std::to_string(n % 50)), Variant("BNK" + std::to_string(n % 300)), Variant("RB"),
            Variant("bench"), Variant("bench"), Variant(when), Variant(when), Variant("0"), Variant("1"),
            Variant("{" + id + "}"), Variant("X0542811101000000123456"), Variant("000000123456"),
            Variant("IT60X0542811101000000123456"), Variant("ext-" + id), Variant(int32_t{1})};
}

using bench::Clock;
using bench::since;
using bench::Target;
using bench::totals;

struct Service {
    Ref<IclsDB> db;
    Variant tx;
    Service(const Target& t) {
        db = require<IclsDB>(CreateObject("ORVDB.clsDB"));
        tx = Variant(CreateObject("ORVTransazione.clsTransazione"));
        std::vector<Variant> v{Variant(t.setting)};
        callByName(tx, "StringaDatabase", InvokeKind::PropertyLet, v);
    }
};

void clearTable(const Target& t) { db::connect(t.setting)->execute("DELETE FROM CO_CLIFOR_BANCHE", {}); }

void batchService(benchmark::State& state, Target t) {
    Service s(t);
    int round = 0;
    for (auto _ : state) {
        clearTable(t);
        auto rs = s.db->ApriRecordset(s.tx, "SELECT " + std::string(kColumns) + " FROM CO_CLIFOR_BANCHE WHERE 1 = 2",
                                      Variant::missing());
        ++round;
        for (int n = 0; n < kBatchRows; ++n) rs->appendRow(bankRow(n, round), {}, ado::adRecNew);
        auto t0 = Clock::now();
        int32_t mode = s.db->ApriCn(s.tx, "");
        s.db->IniziaTransazione(s.tx);
        s.db->AggiornaBatch(s.tx, rs, "", 0);
        s.db->TerminaTransazione(s.tx, true);
        s.db->ChiudiCn(s.tx, mode);
        double el = since(t0);
        state.SetIterationTime(el);
        totals()["batch " + t.name].add(el);
    }
}

// The baseline: one prepared INSERT of the same rows in one transaction, bound
// from the same values converted before the clock starts.
void batchRaw(benchmark::State& state, Target t) {
    int round = 0;
    const auto columns = bench::columnNames(kColumns);
    bench::RawConnection raw(t);
    for (auto _ : state) {
        clearTable(t);
        ++round;
        std::vector<std::vector<Variant>> rows;
        for (int n = 0; n < kBatchRows; ++n) rows.push_back(bankRow(n, round));
        const bench::RawRows values = bench::rawValues(rows);
        auto t0 = Clock::now();
        raw.begin();
        raw.insert("CO_CLIFOR_BANCHE", columns, values);
        raw.commit();
        double el = since(t0);
        state.SetIterationTime(el);
        totals()["batch raw " + t.name].add(el);
    }
}

void fillForRead(const Target& t) {
    clearTable(t);
    auto c = db::connect(t.setting);
    c->begin();
    c->statementSavepoints(false);
    std::string marks;
    for (int i = 0; i < 20; ++i) marks += i ? ", ?" : "?";
    std::string sql = "INSERT INTO CO_CLIFOR_BANCHE (" + std::string(kColumns) + ") VALUES (" + marks + ")";
    for (int n = 0; n < kReadRows; ++n) c->execute(sql, bankRow(n, 0));
    c->commit();
}

// The read table is filled once per engine, before its first read benchmark.
void ensureFilled(const Target& t) {
    static std::map<std::string, bool> done;
    if (!done[t.name]) {
        fillForRead(t);
        done[t.name] = true;
    }
}

void readService(benchmark::State& state, Target t) {
    ensureFilled(t);
    Service s(t);
    int32_t mode = s.db->ApriCn(s.tx, "");
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto rs = s.db->ApriRecordset(s.tx, "SELECT " + std::string(kColumns) + " FROM CO_CLIFOR_BANCHE", Variant::missing());
        double el = since(t0);
        if (rs->RecordCount() != kReadRows) state.SkipWithError("wrong row count");
        state.SetIterationTime(el);
        totals()["read " + t.name].add(el);
    }
    s.db->ChiudiCn(s.tx, mode);
}

using Cell = std::variant<std::monostate, int64_t, double, std::string>;

// The baseline: a step loop that reads every value of every row into one
// reused row buffer (the least a reader can do; nothing is kept).
void readRaw(benchmark::State& state, Target t) {
    ensureFilled(t);
    std::string sql = "SELECT " + std::string(kColumns) + " FROM CO_CLIFOR_BANCHE";
    bench::RawConnection raw(t);
    sqlite3* h = raw.sqlite();
    PGconn* c = raw.pg();
    for (auto _ : state) {
        std::vector<Cell> r(20);
        size_t rows = 0;
        auto t0 = Clock::now();
        if (h) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int i = 0; i < 20; ++i) {
                    switch (sqlite3_column_type(st, i)) {
                        case SQLITE_INTEGER: r[static_cast<size_t>(i)] = static_cast<int64_t>(sqlite3_column_int64(st, i)); break;
                        case SQLITE_FLOAT: r[static_cast<size_t>(i)] = sqlite3_column_double(st, i); break;
                        case SQLITE_NULL: r[static_cast<size_t>(i)] = std::monostate{}; break;
                        default: {
                            // In place, as the service reads a text.
                            auto p = static_cast<const char*>(sqlite3_column_blob(st, i));
                            const std::string_view text(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st, i)));
                            if (auto* str = std::get_if<std::string>(&r[static_cast<size_t>(i)])) str->assign(text);
                            else r[static_cast<size_t>(i)] = std::string(text);
                        }
                    }
                }
                ++rows;
            }
            sqlite3_finalize(st);
        } else {
            PGresult* res = PQexec(c, sql.c_str());
            for (int row = 0; row < PQntuples(res); ++row) {
                for (int i = 0; i < 20; ++i) {
                    auto& cell = r[static_cast<size_t>(i)];
                    if (PQgetisnull(res, row, i)) cell = std::monostate{};
                    else if (auto* str = std::get_if<std::string>(&cell)) str->assign(PQgetvalue(res, row, i));
                    else cell = std::string(PQgetvalue(res, row, i));
                }
                ++rows;
            }
            PQclear(res);
        }
        double el = since(t0);
        if (rows != static_cast<size_t>(kReadRows)) state.SkipWithError("wrong row count");
        state.SetIterationTime(el);
        totals()["read raw " + t.name].add(el);
    }
}

}  // namespace

int main(int argc, char** argv) {
    bench::Environment env("db", {"libORVSuite.so"}, {"CO_CLIFOR_BANCHE"});
    for (const auto& t : env.targets) {
        benchmark::RegisterBenchmark(("batch/raw/" + t.name).c_str(), batchRaw, t)->UseManualTime()->Iterations(bench::iterations(3))->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("batch/AggiornaBatch/" + t.name).c_str(), batchService, t)->UseManualTime()->Iterations(bench::iterations(3))->Unit(benchmark::kMillisecond);
    }
    for (const auto& t : env.targets) {
        benchmark::RegisterBenchmark(("read/raw/" + t.name).c_str(), readRaw, t)->UseManualTime()->Iterations(bench::iterations(3))->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("read/ApriRecordset/" + t.name).c_str(), readService, t)->UseManualTime()->Iterations(bench::iterations(3))->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    std::cout << "\nratios (service time / baseline time):\n";
    for (const auto& t : env.targets) {
        std::cout << "  " << t.name << ": AggiornaBatch of " << kBatchRows << " rows "
                  << bench::against(bench::ratio("batch " + t.name, "batch raw " + t.name), 1.5) << "\n";
        std::cout << "  " << t.name << ": ApriRecordset of " << kReadRows << " rows x 20 columns "
                  << bench::against(bench::ratio("read " + t.name, "read raw " + t.name), 2) << "\n";
    }
    return 0;
}
