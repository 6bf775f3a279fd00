// The carriers' table object against the engines' own C APIs, per engine, in
// one run: 10,000 new CO_VETTORI rows written through clsBtCO_VETTORI.Salva
// with the write bit against one prepared INSERT of the same rows in one
// transaction, and 10,000 reads by key through LeggiRecordPerChiave against a
// prepared SELECT per key. The last lines print each time over its baseline
// (target: the save within 2x). PostgreSQL runs when ORV_TEST_PG_URI names a server.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "bench/engine_targets.h"
#include "bench/smoke.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "suite/interfaces/database_service.h"
#include "suite/interfaces/business_object.h"

namespace {

using namespace orv;
using bench::Clock;
using bench::since;
using bench::Target;
using bench::totals;

// The service runs and their baselines loop over this same count, so each ratio compares equal
// work.
const int kRows = bench::sized(10000);
// Has to equal the number of names in columnList(): fill writes one parameter mark per column and
// readRaw reads this many values from each row.
constexpr int kColumns = 27;  // the default SELECT of CO_VETTORI
// Zero-based positions in columnList(): 3 is cod_vettore, 10 is des_campo_libero1, 18 is prg_net
// and 20 is sig_targa. A change to the column order has to be repeated here, or carrier puts its
// values into other columns.
constexpr int kCode = 3, kDescription = 10, kVersion = 18, kPlate = 20;

// The key of row n, used both to write the rows and to look them up. Adding 100000 keeps the codes
// at one width: 0 gives V100000 and 9999 gives V109999, distinct for each n.
std::string code(int n) { return "V" + std::to_string(100000 + n); }

// One row in the default SELECT's column order.
std::vector<Variant> carrier(int n) {
    // Columns not set below are written as Null, so a row carries four real values.
    std::vector<Variant> row(kColumns, Variant(Null{}));
    row[kCode] = Variant(code(n));
    row[kDescription] = Variant("vettore " + std::to_string(n));
    row[kVersion] = Variant(int32_t{1});
    // Plates repeat after 1000 rows: 5 and 1005 both give AB5CD. Only the code tells the rows
    // apart.
    row[kPlate] = Variant("AB" + std::to_string(n % 1000) + "CD");
    return row;
}

// What a service benchmark needs, made once before its loop so that object creation stays out of
// the timings. The members are created before the constructor body runs, so tx exists when its
// database setting is assigned, and that happens before any call receives tx.
struct Objects {
    Ref<IclsDB> db = require<IclsDB>(CreateObject("ORVDB.clsDB"));
    Ref<IBusinessObject> bo = CreateObjectAs<IBusinessObject>("ORVBGAnag.clsBtCO_VETTORI");
    Variant tx{CreateObject("ORVTransazione.clsTransazione")};
    Variant bag = Variant::nothing();
    // The same setting string goes to db::connect in clear and fill, which keeps the direct
    // statements and the table object on one database.
    explicit Objects(const Target& t) { letProperty(tx, "StringaDatabase", Variant(t.setting)); }
};

// Empties the whole table over a connection of its own, before the clock starts. Without it a
// second pass would write the same codes again.
void clear(const Target& t) { db::connect(t.setting)->execute("DELETE FROM CO_VETTORI", {}); }

// Times Salva on a recordset of new rows. Emptying the table and building the recordset happen
// inside the loop but outside the clock, so the pass reports its own time through
// SetIterationTime.
void saveService(benchmark::State& state, Target t) {
    Objects o(t);
    // A condition that is false for every row yields a recordset with the table's columns and no
    // rows. Appending the text relies on the default SELECT ending where a WHERE clause can
    // follow.
    const std::string empty = o.bo->SQLDefault(o.bag) + " WHERE 1 = 2";
    for (auto _ : state) {
        clear(t);
        auto rs = o.db->ApriRecordset(o.tx, empty, Variant::missing());
        // The values go in by position, so carrier has to follow the column order of the default
        // SELECT. adRecNew marks each row as new, for Salva to insert.
        for (int n = 0; n < kRows; ++n) rs->appendRow(carrier(n), {}, ado::adRecNew);
        // Declared inside the loop so that errors or warnings of one pass do not reach the next.
        Variant errori, warning, none = Variant::missing(), info = Variant::missing();
        // The timed span runs from opening the connection to closing it, with the whole
        // transaction in between.
        auto t0 = Clock::now();
        // The returned mode is kept because ChiudiCn takes it back when the connection is closed.
        int32_t mode = o.db->ApriCn(o.tx, "");
        o.db->IniziaTransazione(o.tx);
        o.bo->Salva(o.tx, rs, errori, 0x800, warning, none, info, true, none, "", o.bag);
        o.db->TerminaTransazione(o.tx, true);
        o.db->ChiudiCn(o.tx, mode);
        double el = since(t0);
        // errori goes in Empty, so anything found in it after the call fails the benchmark. The
        // test waits until the clock has been read.
        if (!errori.isEmpty()) state.SkipWithError("the save reported errors");
        state.SetIterationTime(el);
        // main looks the totals up by these exact texts, so a changed prefix has to be changed
        // there too.
        totals()["save " + t.name].add(el);
    }
}

std::string columnList() {
    // The names are in text order, which puts libero14 before libero2, except ind_stato_onoff,
    // which comes last. The order has to stay that of carrier's values, since both INSERT paths
    // pair names and values by position.
    return "ExtensionId, cod_utente_cre, cod_utente_mod, cod_vettore, dat_campo_libero12, dat_campo_libero13, "
           "dat_iscr_auto, dat_obsoleto, dat_utente_cre, dat_utente_mod, des_campo_libero1, des_campo_libero14, "
           "des_campo_libero15, des_campo_libero2, des_campo_libero3, des_campo_libero4, des_campo_libero5, "
           "des_campo_libero6, prg_net, sig_iscr_auto, sig_targa, val_campo_libero10, val_campo_libero11, "
           "val_campo_libero7, val_campo_libero8, val_campo_libero9, ind_stato_onoff";
}

// The baseline: one prepared INSERT of the same rows in one transaction, its
// values converted before the clock starts.
void saveRaw(benchmark::State& state, Target t) {
    const auto columns = bench::columnNames(columnList());
    // Opened once for all passes, so connecting is not part of the baseline's time.
    bench::RawConnection raw(t);
    for (auto _ : state) {
        clear(t);
        std::vector<std::vector<Variant>> rows;
        for (int n = 0; n < kRows; ++n) rows.push_back(carrier(n));
        const bench::RawRows values = bench::rawValues(rows);
        auto t0 = Clock::now();
        // The commit falls inside the timed span, as the end of the transaction does in
        // saveService, so both sides pay for completing their writes.
        raw.begin();
        raw.insert("CO_VETTORI", columns, values);
        raw.commit();
        double el = since(t0);
        state.SetIterationTime(el);
        totals()["save raw " + t.name].add(el);
    }
}

// Loads the rows for both read benchmarks, untimed, so each starts from the same table whatever
// ran before it. clear works on another connection and has finished before this transaction
// begins.
void fill(const Target& t) {
    clear(t);
    auto c = db::connect(t.setting);
    // One transaction around the loop spares a commit for each inserted row.
    c->begin();
    std::string marks;
    // The first mark has no comma before it: three columns would give "?, ?, ?".
    for (int i = 0; i < kColumns; ++i) marks += i ? ", ?" : "?";
    for (int n = 0; n < kRows; ++n)
        c->execute("INSERT INTO CO_VETTORI (" + columnList() + ") VALUES (" + marks + ")", carrier(n));
    c->commit();
}

// Times one LeggiRecordPerChiave call per code. The connection is opened before the loop and
// closed after it, so the timings hold the reads and not the connecting.
void readService(benchmark::State& state, Target t) {
    fill(t);
    Objects o(t);
    Variant info = Variant::missing();
    int32_t mode = o.db->ApriCn(o.tx, "");
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int n = 0; n < kRows; ++n) {
            // The key is built inside the timed span, as readRaw builds its own there, so that
            // cost falls on both sides.
            Variant key(code(n));
            auto rs = o.bo->LeggiRecordPerChiave(o.tx, key, info, "", o.bag);
            // An empty result fails the benchmark, so quick lookups that find nothing cannot pass
            // for good timings.
            if (rs->Eof()) state.SkipWithError("a key was not found");
        }
        double el = since(t0);
        state.SetIterationTime(el);
        totals()["read " + t.name].add(el);
    }
    o.db->ChiudiCn(o.tx, mode);
}

// The baseline: a prepared SELECT by key, stepped for each code, every value read.
void readRaw(benchmark::State& state, Target t) {
    fill(t);
    // The text stops before the parameter because the engines write it differently: SQLite takes
    // ?, PostgreSQL takes $1.
    const std::string sql = "SELECT " + columnList() + " FROM CO_VETTORI WHERE cod_vettore = ";
    bench::RawConnection raw(t);
    // A SQLite handle that is not null selects the SQLite path; otherwise the PostgreSQL
    // connection is used.
    sqlite3* h = raw.sqlite();
    PGconn* c = raw.pg();
    // Stays null on the PostgreSQL path, and the loop and the final clean-up use that to tell the
    // engines apart.
    sqlite3_stmt* st = nullptr;
    if (h) sqlite3_prepare_v2(h, (sql + "?").c_str(), -1, &st, nullptr);
    else PQclear(PQprepare(c, "sel", (sql + "$1").c_str(), 1, nullptr));
    for (auto _ : state) {
        // Counts the values that are not empty, which forces each column to be fetched. With four
        // filled columns a row, 10,000 rows give 40,000.
        size_t seen = 0;
        auto t0 = Clock::now();
        for (int n = 0; n < kRows; ++n) {
            const std::string k = code(n);
            if (st) {
                // SQLite numbers parameters from 1. SQLITE_TRANSIENT makes it copy the text, so
                // the binding does not depend on the life of k.
                sqlite3_bind_text(st, 1, k.c_str(), -1, SQLITE_TRANSIENT);
                while (sqlite3_step(st) == SQLITE_ROW)
                    for (int i = 0; i < kColumns; ++i) seen += sqlite3_column_bytes(st, i) > 0;
                // A statement that has been stepped must be reset before a new value can be bound
                // for the next code.
                sqlite3_reset(st);
            } else {
                // The array points into k, which lives until the end of this pass of the inner
                // loop and so outlasts the call.
                const char* p[] = {k.c_str()};
                // Null lengths and formats mean a text parameter ended by its zero byte, and the
                // last 0 asks for text results. An integer 1 therefore has length 1, and a Null
                // has length 0.
                PGresult* r = PQexecPrepared(c, "sel", 1, p, nullptr, nullptr, 0);
                for (int row = 0; row < PQntuples(r); ++row)
                    for (int i = 0; i < kColumns; ++i) seen += PQgetlength(r, row, i) > 0;
                // Each execution allocates a result of its own, which has to be freed here or
                // memory would grow with every key.
                PQclear(r);
            }
        }
        double el = since(t0);
        // Keeps the count in use, so the optimiser cannot drop the loop that reads the values. It
        // stands after the clock has been read.
        benchmark::DoNotOptimize(seen);
        state.SetIterationTime(el);
        totals()["read raw " + t.name].add(el);
    }
    // raw is destroyed on return, so the statement is released first, while its connection is
    // still open.
    if (st) sqlite3_finalize(st);
}

}  // namespace

// Registers four benchmarks for each target, runs them, then prints the ratios. The order matters:
// the ratios come from totals() that the runs fill, so they can be printed only afterwards.
int main(int argc, char** argv) {
    bench::Environment env("tableobjects", {"libORVSuite.so", "libORVBGAnag.so"}, {"CO_VETTORI"});
    for (const auto& t : env.targets) {
        // Manual time is needed because each pass also does untimed preparation. The fixed
        // iteration count keeps the library from choosing one itself and repeating that costly
        // set-up. The target is handed over with the function and reaches it as its second
        // argument.
        benchmark::RegisterBenchmark(("save/raw/" + t.name).c_str(), saveRaw, t)->UseManualTime()->Iterations(bench::iterations(3))->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("save/Salva/" + t.name).c_str(), saveService, t)->UseManualTime()->Iterations(bench::iterations(3))->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("read/raw/" + t.name).c_str(), readRaw, t)->UseManualTime()->Iterations(bench::iterations(3))->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("read/LeggiRecordPerChiave/" + t.name).c_str(), readService, t)->UseManualTime()->Iterations(bench::iterations(3))->Unit(benchmark::kMillisecond);
    }
    // Takes the library's own options out of the command line before the run uses them.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // Each ratio divides the table object's total by the baseline's for the same target, so 1
    // means equal speed. The save is set against the limit of 2, while the read is printed as a
    // plain factor.
    std::cout << "\nratios (table object time / baseline time):\n";
    for (const auto& t : env.targets)
        std::cout << "  " << t.name << ": Salva of " << kRows << " new rows "
                  << bench::against(bench::ratio("save " + t.name, "save raw " + t.name), 2) << "; LeggiRecordPerChiave of "
                  << kRows << " codes " << bench::ratio("read " + t.name, "read raw " + t.name) << "x raw\n";
    return 0;
}
