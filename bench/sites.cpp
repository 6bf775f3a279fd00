// The site correlation against the engines' own C APIs, per engine, in one
// run: 1,000 sites of one subject created through Nuovo (a new site row and a
// new agent row) and saved through Salva with the action 8175, inside one
// transaction of the caller's, and each in a transaction of its own, against
// the same rows written with prepared INSERTs in one transaction and in a
// transaction per site. The sites carry their numbers, so both sides write
// the same rows. The last lines print the ratios against their targets
// (within 4x in the caller's transaction, 2x in their own).
// PostgreSQL runs when ORV_TEST_PG_URI names a server.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/correlation_saves.h"
#include "bench/smoke.h"

namespace {

using namespace orv;

const int kSites = bench::sized(1000);
const char* const kTables[] = {"CA_SEDI", "CO_SEDI_AGE"};

void fill(const Variant& record, int n) {
    auto site = record.deref().asArray().at(0).asObject<ado::Recordset>();
    site->Fields(Variant("cod_anagra_sede")).setValue(Variant("000001"));
    site->Fields(Variant("ind_sede")).setValue(Variant("D"));
    site->Fields(Variant("cdn_sede")).setValue(Variant(int32_t{n + 1}));
    site->Fields(Variant("des_sede")).setValue(Variant("Sede " + std::to_string(n)));
    site->Fields(Variant("cod_naz")).setValue(Variant("IT"));
    auto agent = record.deref().asArray().at(1).asObject<ado::Recordset>();
    agent->Fields(Variant("cod_agente")).setValue(Variant("000001"));
    agent->Fields(Variant("cod_zona")).setValue(Variant("Z" + std::to_string(n % 10)));
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("ORV_UTENTE", "bench", 1);
    bench::Environment env("sites", {"libORVSuite.so", "libORVBGAnag.so"}, {});
    bench::CorrelationSaves saves{"ORVBGAnag.clsCrSedi", kTables, kSites, 8175, fill};
    for (const auto& t : env.targets) {
        auto c = db::connect(t.setting);
        c->execute("INSERT INTO CA_ANAGRAFICHE (cod_anagra, des_ragsoc, prg_net) VALUES ('000001', 'Rossi', 1)", {});
        bench::grantBench(*c, {"CAGSSEDIM", "CAGSSEDIM_PV"});
        saves.registerRuns(t);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    std::cout << "\nratios (correlation time / baseline time):\n";
    for (const auto& t : env.targets)
        std::cout << "  " << t.name << ": " << kSites << " sites with their agent rows through Nuovo and Salva (8175) "
                  << "in one caller's transaction "
                  << bench::against(bench::ratio("save in one transaction " + t.name, "save raw " + t.name), 4)
                  << "; each in its own transaction "
                  << bench::against(bench::ratio("save " + t.name, "save raw per record " + t.name), 2) << "\n";
    return 0;
}
