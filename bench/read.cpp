// A read of 100,000 rows of 20 columns from SQLite through ApriRecordset,
// against two step loops over the same statement with SQLite's C API: one that
// copies every cell into a vector of values per row and keeps the rows (the
// same values the recordset keeps), and one that reads every cell and keeps
// nothing. The loops open the file with the service's settings; their
// statement is prepared and the table filled before any clock starts, and the
// service reads once untimed so that its statement is prepared too. What is
// kept is freed outside the clock. The last lines print the two ratios.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "bench/engine_targets.h"
#include "bench/smoke.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "suite/interfaces/database_service.h"
#include "suite/db/engine.h"

namespace {

using namespace orv;
using bench::Clock;
using bench::since;
using bench::totals;

const int kRows = bench::sized(100000);
constexpr int kColumns = 20;
constexpr const char* kColumnList =
    "cdn_sede, flg_cc_estero, ind_sede, ind_clifor, cod_clifor, cod_agenzia, cod_banca, cod_tipo_pag, "
    "cod_utente_cre, cod_utente_mod, dat_utente_cre, dat_utente_mod, flg_banca_princ, flg_default, guid_banche, "
    "sig_bban, sig_ccbanc, sig_iban, ExtensionId, prg_net";
const std::string kSelect = "SELECT " + std::string(kColumnList) + " FROM CO_CLIFOR_BANCHE";

// One row of CO_CLIFOR_BANCHE in the select's order; `n` makes the key unique.
std::vector<Variant> bankRow(int n) {
    Date when = vb::DateSerial(2024, 1 + n % 12, 1 + n % 28);
    Variant none{Null{}};
    return {Variant(int32_t{n % 5}), Variant("0"), Variant("C"), Variant("C"), Variant("CLI" + std::to_string(n % 997)),
            Variant("AG" + std::to_string(n % 50)), n % 7 ? Variant("BNK" + std::to_string(n % 300)) : none,
            Variant("RB"), Variant("bench"), Variant(""), Variant(when), n % 3 ? Variant(when) : none, Variant("0"),
            Variant("1"), Variant("{" + std::to_string(n) + "}"), Variant("X0542811101000000123456"),
            Variant("000000123456"), Variant("IT60X0542811101000000123456"), Variant("ext-" + std::to_string(n)),
            Variant(int32_t{1})};
}

void fill(const bench::Target& t) {
    auto c = db::connect(t.setting);
    c->begin();
    c->statementSavepoints(false);
    std::string marks;
    for (int i = 0; i < kColumns; ++i) marks += i ? ", ?" : "?";
    const std::string sql = "INSERT INTO CO_CLIFOR_BANCHE (" + std::string(kColumnList) + ") VALUES (" + marks + ")";
    for (int n = 0; n < kRows; ++n) c->execute(sql, bankRow(n));
    c->commit();
}

// The file opened as the database service opens it (flags, memory settings,
// busy timeout, extended codes, WAL journal, synchronous NORMAL), with the
// select prepared. Texts are read in place, as the service reads them.
class RawReader {
public:
    explicit RawReader(const std::string& path) {
        db::configureSqliteProcess();
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_busy_timeout(db_, 5000);
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        sqlite3_prepare_v3(db_, kSelect.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr);
    }
    ~RawReader() {
        sqlite3_finalize(st_);
        sqlite3_close_v2(db_);
    }
    RawReader(const RawReader&) = delete;
    RawReader& operator=(const RawReader&) = delete;
    sqlite3_stmt* statement() const noexcept { return st_; }
    void reset() const noexcept { sqlite3_reset(st_); }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* st_ = nullptr;
};

using Cell = std::variant<std::monostate, int64_t, double, std::string>;

Cell cellOf(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER: return sqlite3_column_int64(st, i);
        case SQLITE_FLOAT: return sqlite3_column_double(st, i);
        case SQLITE_NULL: return std::monostate{};
        default: {
            auto p = static_cast<const char*>(sqlite3_column_blob(st, i));
            return std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st, i)));
        }
    }
}

void readService(benchmark::State& state, bench::Target t) {
    auto db = require<IclsDB>(CreateObject("ORVDB.clsDB"));
    Variant tx(CreateObject("ORVTransazione.clsTransazione"));
    std::vector<Variant> setting{Variant(t.setting)};
    callByName(tx, "StringaDatabase", InvokeKind::PropertyLet, setting);
    int32_t mode = db->ApriCn(tx, "");
    db->ApriRecordset(tx, kSelect, Variant::missing());  // prepares the statement
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto rs = db->ApriRecordset(tx, kSelect, Variant::missing());
        double el = since(t0);
        if (rs->RecordCount() != kRows) state.SkipWithError("wrong row count");
        state.SetIterationTime(el);
        totals()["service"].add(el);
    }
    db->ChiudiCn(tx, mode);
}

void readCopying(benchmark::State& state, bench::Target t) {
    RawReader r(t.raw);
    for (auto _ : state) {
        std::vector<std::vector<Cell>> rows;
        auto t0 = Clock::now();
        sqlite3_stmt* st = r.statement();
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<Cell> row;
            row.reserve(kColumns);
            for (int i = 0; i < kColumns; ++i) row.push_back(cellOf(st, i));
            rows.push_back(std::move(row));
        }
        r.reset();
        double el = since(t0);
        if (rows.size() != static_cast<size_t>(kRows)) state.SkipWithError("wrong row count");
        state.SetIterationTime(el);
        totals()["copying"].add(el);
    }
}

void readKeepingNothing(benchmark::State& state, bench::Target t) {
    RawReader r(t.raw);
    for (auto _ : state) {
        size_t rows = 0;
        uint64_t sum = 0;
        auto t0 = Clock::now();
        sqlite3_stmt* st = r.statement();
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < kColumns; ++i) {
                switch (sqlite3_column_type(st, i)) {
                    case SQLITE_INTEGER: sum += static_cast<uint64_t>(sqlite3_column_int64(st, i)); break;
                    case SQLITE_FLOAT: sum += static_cast<uint64_t>(sqlite3_column_double(st, i)); break;
                    case SQLITE_NULL: break;
                    default:
                        sum += reinterpret_cast<uintptr_t>(sqlite3_column_blob(st, i)) +
                               static_cast<uint64_t>(sqlite3_column_bytes(st, i));
                }
            }
            ++rows;
        }
        r.reset();
        double el = since(t0);
        benchmark::DoNotOptimize(sum);
        if (rows != static_cast<size_t>(kRows)) state.SkipWithError("wrong row count");
        state.SetIterationTime(el);
        totals()["nothing"].add(el);
    }
}

}  // namespace

int main(int argc, char** argv) {
    bench::Environment env("read", {"libORVSuite.so"}, {"CO_CLIFOR_BANCHE"});
    const bench::Target& t = env.targets.front();  // SQLite
    fill(t);
    benchmark::RegisterBenchmark("read/keeping-nothing", readKeepingNothing, t)->UseManualTime()->Iterations(bench::iterations(10))->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("read/copying", readCopying, t)->UseManualTime()->Iterations(bench::iterations(10))->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("read/ApriRecordset", readService, t)->UseManualTime()->Iterations(bench::iterations(10))->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    std::cout << "\nApriRecordset of " << kRows << " rows x " << kColumns << " columns on SQLite:\n"
              << "  " << bench::ratio("service", "copying") << "x the loop that copies the values (target 1.5x)\n"
              << "  " << bench::ratio("service", "nothing") << "x the loop that keeps nothing (target 2x)\n";
    return 0;
}
