// The customer/supplier correlation against the engines' own C APIs, per
// engine, in one run: 200 new customers, each with its new subject and one row
// in every detail table, created through Nuovo and saved through Salva with
// the action 8175 inside one transaction of the caller's (and, as a second
// figure, each in a transaction of its own), against the same rows written
// with prepared INSERTs in one transaction, their values converted before the
// clock starts. The last lines print the ratios (target: within 4x in the
// caller's transaction). PostgreSQL runs when ORV_TEST_PG_URI names a server.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/engine_targets.h"
#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"
#include "suite/interfaces/correlation.h"

namespace {

using namespace orv;
using bench::Clock;
using bench::since;
using bench::Target;
using bench::totals;

constexpr int kCustomers = 200;
constexpr int32_t kSaveAction = 8175;
// Every table the save writes rows into.
const char* const kTables[] = {"CA_ANAGRAFICHE",   "CA_ANAGRAFICHE_STO", "CO_CLIFOR",   "CO_CLIFOR_PIACONT",
                               "CO_CLIFOR_SALDI_V", "CO_CLIFOR_ESER",     "CO_CLIFOR_PROG", "CO_DICH_INT",
                               "CO_CLIFOR_BANCHE"};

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
    c->execute("DELETE FROM CO_PROGNUM", {});
    c->execute("DELETE FROM SY_TRACE", {});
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

Ref<ado::Recordset> at(const Variant& array, int32_t i) { return array.deref().asArray().at(i).asObject<ado::Recordset>(); }

void fill(const Ref<ado::Recordset>& rs, std::initializer_list<std::pair<const char*, Variant>> values, bool add) {
    if (add) rs->AddNew();
    for (const auto& [c, v] : values) rs->Fields(Variant(c)).setValue(v);
    if (add) rs->Update();
}

// One new customer and its subject, from the new record to the database.
bool saveOne(ICorrelation& corr, Variant& tx, const Variant& info, int n, bool callerTransaction) {
    Variant errori, warning, gestVal = Variant::nothing();
    Variant bag(CreateObject("ORVObjectParam.clsParametriManager"));
    std::vector<Variant> manage{Variant("Par_GestisceAnagrafica"), Variant(true)};
    call(bag, "ImpostaValore", manage);
    Variant record = corr.Nuovo(tx, info, errori, warning, true, bag, callerTransaction);
    const std::string code = std::to_string(100000 + n);
    std::vector<Variant> key{Variant("Par_RS_CA_ANAGRAFICHE")};
    fill(call(bag, "Valore", key).asObject<ado::Recordset>(),
         {{"cod_anagra", Variant(code)}, {"des_ragsoc", Variant("Cliente " + code)}, {"cod_naz", Variant("IT")},
          {"flg_pers_fis", Variant("0")}, {"ind_dom_diverso", Variant("1")}},
         false);
    fill(at(record, 0),
         {{"ind_clifor", Variant("C")}, {"cod_clifor", Variant(code)}, {"cod_banca1", Variant("03069")},
          {"cod_agenzia1", Variant("01")}, {"sig_ccbanc1", Variant("1000")}, {"flg_cc_estero", Variant("0")},
          {"flg_saldi_valuta", Variant("0")}},
         false);
    fill(at(record, 1), {{"cod_piacont", Variant("C01")}, {"flg_default", Variant("1")}}, true);
    fill(at(record, 2),
         {{"cod_piacont", Variant("C01")}, {"cod_attivita_cont", Variant("A1")}, {"num_esercizio", Variant(int32_t{2024})},
          {"cod_area", Variant("IT")}, {"cod_valuta", Variant("EUR")}},
         true);
    fill(at(record, 3),
         {{"cod_attivita_cont", Variant("A1")}, {"num_esercizio", Variant(int32_t{2024})},
          {"num_anno", Variant(int32_t{2024})}, {"num_mese", Variant(int32_t{1})}},
         true);
    fill(at(record, 5), {{"ind_periodo", Variant("A")}, {"num_anno", Variant(int32_t{2024})}, {"prg_riga", Variant(int32_t{0})}},
         true);
    fill(at(record, 6),
         {{"guid_banche", Variant("{00000000-0000-0000-0000-000000000000}")}, {"flg_banca_princ", Variant("0")},
          {"cod_banca", Variant("05034")}, {"cod_agenzia", Variant("02")}, {"sig_ccbanc", Variant("2000")}},
         true);
    corr.Salva(tx, record, callerTransaction, kSaveAction, errori, warning, gestVal, info, true, bag);
    return errori.isEmpty() || !errori.isArray();
}

void saveService(benchmark::State& state, Target t, bool callerTransaction) {
    auto corr = CreateObjectAs<ICorrelation>("ORVBGAnag.clsCrCliFor");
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
        for (int n = 0; n < kCustomers; ++n) {
            if (!saveOne(*corr, tx, info, n, callerTransaction)) {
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
    if (callerTransaction) keepWritten(t);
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
    bench::Environment env("customers", {"libORVSuite.so", "libORVBGAnag.so"}, {});
    for (const auto& t : env.targets) {
        auto c = db::connect(t.setting);
        for (const char* code : {"CAGSANAG", "COGSCLIE"})
            c->execute("INSERT INTO SY_ABILITAZIONI (cod_utente, cod_funzione, flg_lettura, flg_modifica, "
                       "flg_inserimento, flg_cancellazione) VALUES ('bench', ?, '1', '1', '1', '1')",
                       std::vector<Variant>{Variant(code)});
        // The account and the year of activity that the reads' inner joins ask for.
        c->execute("INSERT INTO CO_PIACONT (cod_piacont, des_piacont) VALUES ('C01', 'Clienti')", {});
        c->execute("INSERT INTO CO_ATTIVITA (cod_attivita, des_attivita) VALUES ('A1', 'Commercio')", {});
        c->execute("INSERT INTO CO_ATTIVITA_CONT (cod_attivita_cont, num_esercizio) VALUES ('A1', 2024)", {});
        benchmark::RegisterBenchmark(("save/NuovoSalvaInOneTransaction/" + t.name).c_str(), saveService, t, true)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("save/NuovoSalva/" + t.name).c_str(), saveService, t, false)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("save/raw/" + t.name).c_str(), saveRaw, t)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    std::cout << "\nratios (correlation time / baseline time):\n";
    for (const auto& t : env.targets)
        std::cout << "  " << t.name << ": " << kCustomers
                  << " customers with subject and a row in every detail, Nuovo and Salva (8175) in one caller's "
                     "transaction "
                  << bench::ratio("save in one transaction " + t.name, "save raw " + t.name)
                  << "x (target 4x); each in a transaction of its own "
                  << bench::ratio("save " + t.name, "save raw " + t.name) << "x\n";
    return 0;
}
