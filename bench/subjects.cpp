// The subject correlation against the engines' own C APIs, per engine, in one
// run: 1,000 subjects created through Nuovo and saved through Salva with the
// action 8175, each in a transaction of its own, against the same rows
// written with prepared INSERTs in one transaction; and the same saves inside
// one transaction of the caller's. The last lines print the ratios (target:
// within 4x). PostgreSQL runs when ORV_TEST_PG_URI names a server.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "bench/engine_targets.h"
#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"
#include "platform/ado/recordset.h"
#include "suite/interfaces/correlation.h"

namespace {

using namespace orv;
using bench::Clock;
using bench::since;
using bench::Target;
using bench::totals;

constexpr int kSubjects = 1000;
constexpr int32_t kSaveAction = 8175;
const char* const kTables[] = {"CA_ANAGRAFICHE", "CA_ANAGRAFICHE_STO", "CA_CONTATTI", "CA_DELEG_INTRA"};

// What the correlation wrote, table by table: the baseline writes the same rows.
struct Written {
    std::vector<std::string> columns;
    std::vector<std::vector<Variant>> rows;
};
std::map<std::string, std::map<std::string, Written>>& written() {
    static std::map<std::string, std::map<std::string, Written>> w;
    return w;
}

void clear(const Target& t) {
    auto c = db::connect(t.setting);
    for (const char* table : kTables) c->execute(std::string("DELETE FROM ") + table, {});
    c->execute("DELETE FROM CA_PROGNUM", {});
}

void keepWritten(const Target& t) {
    auto c = db::connect(t.setting);
    for (const char* table : kTables) {
        Written w;
        auto rows = c->query(std::string("SELECT * FROM ") + table, {});
        for (const auto& col : rows->columns()) w.columns.push_back(col.name);
        while (rows->next()) {
            std::vector<Variant> r;
            for (size_t i = 0; i < w.columns.size(); ++i) r.push_back(rows->value(i));
            w.rows.push_back(std::move(r));
        }
        written()[t.name][table] = std::move(w);
    }
}

// `callerTransaction`: the caller opens one transaction around all the saves
// (the correlation then neither begins nor ends one), as the baseline does.
void saveService(benchmark::State& state, Target t, bool callerTransaction) {
    auto corr = CreateObjectAs<ICorrelation>("ORVBGAnag.clsCrAnagrafiche");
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
        for (int n = 0; n < kSubjects; ++n) {
            Variant errori, warning, bag = Variant::nothing(), gestVal = Variant::nothing();
            Variant record = corr->Nuovo(tx, info, errori, warning, true, bag, callerTransaction);
            auto subject = record.deref().asArray().at(0).asObject<ado::Recordset>();
            subject->Fields(Variant("cod_anagra")).setValue(Variant(std::to_string(100000 + n)));
            subject->Fields(Variant("des_ragsoc")).setValue(Variant("Soggetto " + std::to_string(n)));
            subject->Fields(Variant("cod_cfisc")).setValue(Variant("RSSMRA80A01H501" + std::to_string(n % 10)));
            subject->Fields(Variant("flg_pers_fis")).setValue(Variant("0"));
            corr->Salva(tx, record, callerTransaction, kSaveAction, errori, warning, gestVal, info, true, bag);
            if (!errori.isEmpty()) {
                state.SkipWithError("the save reported errors");
                break;
            }
        }
        if (callerTransaction) {
            std::vector<Variant> end{Variant::byRef(tx), Variant(true)}, close{Variant::byRef(tx), Variant::byRef(mode)};
            call(db, "TerminaTransazione", end);
            call(db, "ChiudiCn", close);
        }
        double el = since(t0);
        state.SetIterationTime(el);
        totals()[run].add(el);
    }
    if (!callerTransaction) keepWritten(t);
}

// The baseline: the rows the correlation wrote, through one prepared INSERT per
// table in one transaction, their values converted before the clock starts.
void saveRaw(benchmark::State& state, Target t) {
    bench::RawConnection raw(t);
    std::map<std::string, bench::RawRows> values;
    for (const char* table : kTables) values[table] = bench::rawValues(written()[t.name][table].rows);
    for (auto _ : state) {
        clear(t);
        auto t0 = Clock::now();
        raw.begin();
        for (const char* table : kTables) {
            const Written& w = written()[t.name][table];
            if (!w.rows.empty()) raw.insert(table, w.columns, values[table]);
        }
        raw.commit();
        double el = since(t0);
        state.SetIterationTime(el);
        totals()["save raw " + t.name].add(el);
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("ORV_UTENTE", "bench", 1);
    bench::Environment env("subjects", {"libORVSuite.so", "libORVBGAnag.so"}, {});
    for (const auto& t : env.targets) {
        auto c = db::connect(t.setting);
        for (const char* code : {"CAGSANAG", "CAGSANAGTESMO", "Z_ANAG_NO_FORN"})
            c->execute("INSERT INTO SY_ABILITAZIONI (cod_utente, cod_funzione, flg_lettura, flg_modifica, "
                       "flg_inserimento, flg_cancellazione) VALUES ('bench', ?, '1', '1', '1', '1')",
                       std::vector<Variant>{Variant(code)});
        benchmark::RegisterBenchmark(("save/NuovoSalva/" + t.name).c_str(), saveService, t, false)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("save/NuovoSalvaInOneTransaction/" + t.name).c_str(), saveService, t, true)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("save/raw/" + t.name).c_str(), saveRaw, t)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    std::cout << "\nratios (correlation time / baseline time):\n";
    for (const auto& t : env.targets)
        std::cout << "  " << t.name << ": " << kSubjects << " subjects through Nuovo and Salva (8175) "
                  << bench::ratio("save " + t.name, "save raw " + t.name) << "x (target 4x); all in one caller's transaction "
                  << bench::ratio("save in one transaction " + t.name, "save raw " + t.name) << "x\n";
    return 0;
}
