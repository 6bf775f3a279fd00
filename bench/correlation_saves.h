// What the correlation benchmarks share: records created through Nuovo, filled
// by the benchmark and saved through Salva one by one, each in a transaction of
// its own or all in one of the caller's; the rows they wrote kept per engine
// and table; and the baselines that write those same rows through one prepared
// INSERT per table, the values converted before the clock: all in one
// transaction (against the saves in the caller's transaction), or a
// transaction per record (against the saves in their own transactions).
// The baselines write the same rows with the same engine settings, and only
// those: the reads a save must run as well (the checks' look-ups, the re-read
// of each table written) are not in them, and on PostgreSQL each table's rows
// of a transaction go in one pipeline, where each save waits for the answer
// of every statement it sends.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "bench/engine_targets.h"
#include "bench/smoke.h"
#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "suite/interfaces/correlation.h"

namespace orv::bench {

// The benchmark's user ("bench") gets every right on the function codes.
inline void grantBench(db::Connection& c, std::initializer_list<const char*> codes) {
    for (const char* code : codes)
        c.execute("INSERT INTO SY_ABILITAZIONI (cod_utente, cod_funzione, flg_lettura, flg_modifica, "
                  "flg_inserimento, flg_cancellazione) VALUES ('bench', ?, '1', '1', '1', '1')",
                  std::vector<Variant>{Variant(code)});
}

// One kind of record saved through its correlation.
struct CorrelationSaves {
    const char* progId;
    std::span<const char* const> tables;  // what the saves write, in write order
    int records;
    int32_t action;
    // Fills record n (the array Nuovo handed out) before its save.
    std::function<void(const Variant& record, int n)> fill;
    std::function<void(db::Connection&)> clearMore = [](db::Connection&) {};
    // The object-parameter bag of each record's Nuovo and Salva (none by default).
    std::function<Variant()> newBag = [] { return Variant::nothing(); };

    struct Written {
        std::vector<std::string> columns;
        std::vector<std::vector<Variant>> rows;
    };
    std::map<std::string, std::map<std::string, Written>> written;  // engine -> table -> rows

    void clear(const Target& t) const {
        auto c = db::connect(t.setting);
        emptyTables(*c, tables);
        clearMore(*c);
    }

    void keepWritten(const Target& t) {
        auto c = db::connect(t.setting);
        for (const char* table : tables) {
            Written w;
            auto rows = c->query(std::string("SELECT * FROM ") + table, {});
            for (const auto& col : rows->columns()) w.columns.push_back(col.name);
            while (rows->next()) {
                std::vector<Variant> r;
                for (size_t i = 0; i < w.columns.size(); ++i) r.push_back(rows->value(i));
                w.rows.push_back(std::move(r));
            }
            written[t.name][table] = std::move(w);
        }
    }

    // `callerTransaction`: the caller opens one transaction around all the saves
    // (the correlation then neither begins nor ends one), as the baseline does.
    void saveService(benchmark::State& state, const Target& t, bool callerTransaction) {
        auto corr = CreateObjectAs<ICorrelation>(progId);
        Variant tx{CreateObject("ORVTransazione.clsTransazione")};
        letProperty(tx, "StringaDatabase", Variant(t.setting));
        Variant info{CreateObject("ORVSystem.clsInfoSystem")};
        Variant db{CreateObject("ORVDB.clsDB")};
        const std::string run = callerTransaction ? "save in one transaction " + t.name : "save " + t.name;
        for (auto _ : state) {
            clear(t);
            auto t0 = Clock::now();
            Variant mode;
            if (callerTransaction) {
                std::vector<Variant> open{Variant::byRef(tx), Variant("")}, begin{Variant::byRef(tx)};
                mode = call(db, "ApriCn", open);
                call(db, "IniziaTransazione", begin);
            }
            for (int n = 0; n < records; ++n) {
                Variant errori, warning, bag = newBag(), gestVal = Variant::nothing();
                Variant record = corr->Nuovo(tx, info, errori, warning, true, bag, callerTransaction);
                fill(record, n);
                corr->Salva(tx, record, callerTransaction, action, errori, warning, gestVal, info, true, bag);
                if (!errori.isEmpty()) {
                    state.SkipWithError("the save reported errors");
                    break;
                }
            }
            if (callerTransaction) {
                std::vector<Variant> end{Variant::byRef(tx), Variant(true)},
                    close{Variant::byRef(tx), Variant::byRef(mode)};
                call(db, "TerminaTransazione", end);
                call(db, "ChiudiCn", close);
            }
            double el = since(t0);
            state.SetIterationTime(el);
            totals()[run].add(el);
        }
        if (!callerTransaction) keepWritten(t);
    }

    // A baseline: the rows the correlation wrote, through one prepared INSERT
    // per table, in one transaction or in one per record; each transaction's
    // share of every table's rows converted before the clock starts.
    void saveRaw(benchmark::State& state, const Target& t, bool perRecord) {
        // The rows come from the saves in their own transactions: without that
        // run the baseline would time empty transactions.
        if (!written.contains(t.name)) {
            state.SkipWithError("the baseline writes the rows of save/NuovoSalva, which did not run");
            return;
        }
        RawConnection raw(t);
        const size_t transactions = perRecord ? static_cast<size_t>(records) : 1;
        std::vector<std::map<std::string, RawRows>> shares(transactions);
        for (const char* table : tables) {
            const auto& rows = written[t.name][table].rows;
            for (size_t n = 0; n < transactions; ++n) {
                const auto from = static_cast<long>(rows.size() * n / transactions);
                const auto to = static_cast<long>(rows.size() * (n + 1) / transactions);
                shares[n][table] = rawValues({rows.begin() + from, rows.begin() + to});
            }
        }
        const std::string run = (perRecord ? "save raw per record " : "save raw ") + t.name;
        for (auto _ : state) {
            clear(t);
            auto t0 = Clock::now();
            for (const auto& share : shares) {
                raw.begin();
                for (const char* table : tables) {
                    const RawRows& values = share.at(table);
                    if (!values.empty()) raw.insert(table, written[t.name][table].columns, values);
                }
                raw.commit();
            }
            double el = since(t0);
            state.SetIterationTime(el);
            totals()[run].add(el);
        }
    }

    // The runs of one engine: own transactions, one caller's transaction, the two baselines.
    void registerRuns(const Target& t) {
        auto runs = [&](const std::string& name, auto&& body) {
            benchmark::RegisterBenchmark(name.c_str(), body)
                ->UseManualTime()
                ->Iterations(bench::iterations(2))
                ->Unit(benchmark::kMillisecond);
        };
        runs("save/NuovoSalva/" + t.name, [this, t](benchmark::State& s) { saveService(s, t, false); });
        runs("save/NuovoSalvaInOneTransaction/" + t.name, [this, t](benchmark::State& s) { saveService(s, t, true); });
        runs("save/raw/" + t.name, [this, t](benchmark::State& s) { saveRaw(s, t, false); });
        runs("save/rawPerRecord/" + t.name, [this, t](benchmark::State& s) { saveRaw(s, t, true); });
    }
};

}  // namespace orv::bench
