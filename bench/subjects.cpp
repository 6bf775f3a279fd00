// The subject correlation against the engines' own C APIs, per engine, in one
// run: 1,000 subjects created through Nuovo and saved through Salva with the
// action 8175, each in a transaction of its own, against the same rows
// written with prepared INSERTs in a transaction per subject; and the same
// saves inside one transaction of the caller's, against the rows written in
// one transaction. The last lines print the ratios (targets: within 5x and
// 4x). PostgreSQL runs when ORV_TEST_PG_URI names a server.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/correlation_saves.h"
#include "bench/smoke.h"

namespace {

using namespace orv;

const int kSubjects = bench::sized(1000);
const char* const kTables[] = {"CA_ANAGRAFICHE", "CA_ANAGRAFICHE_STO", "CA_CONTATTI", "CA_DELEG_INTRA"};

}  // namespace

int main(int argc, char** argv) {
    ::setenv("ORV_UTENTE", "bench", 1);
    bench::Environment env("subjects", {"libORVSuite.so", "libORVBGAnag.so"}, {});
    bench::CorrelationSaves saves{"ORVBGAnag.clsCrAnagrafiche", kTables, kSubjects, 8175,
                                  [](const Variant& record, int n) {
                                      auto subject = record.deref().asArray().at(0).asObject<ado::Recordset>();
                                      subject->Fields(Variant("cod_anagra")).setValue(Variant(std::to_string(100000 + n)));
                                      subject->Fields(Variant("des_ragsoc")).setValue(Variant("Soggetto " + std::to_string(n)));
                                      subject->Fields(Variant("cod_cfisc"))
                                          .setValue(Variant("RSSMRA80A01H501" + std::to_string(n % 10)));
                                      subject->Fields(Variant("flg_pers_fis")).setValue(Variant("0"));
                                  },
                                  [](db::Connection& c) { c.execute("DELETE FROM CA_PROGNUM", {}); }};
    for (const auto& t : env.targets) {
        auto c = db::connect(t.setting);
        bench::grantBench(*c, {"CAGSANAG", "CAGSANAGTESMO", "Z_ANAG_NO_FORN"});
        saves.registerRuns(t);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    std::cout << "\nratios (correlation time / baseline time):\n";
    for (const auto& t : env.targets)
        std::cout << "  " << t.name << ": " << kSubjects << " subjects through Nuovo and Salva (8175) "
                  << "each in its own transaction " << bench::ratio("save " + t.name, "save raw per record " + t.name)
                  << "x (target 5x); all in one caller's transaction "
                  << bench::ratio("save in one transaction " + t.name, "save raw " + t.name) << "x (target 4x)\n";
    return 0;
}
