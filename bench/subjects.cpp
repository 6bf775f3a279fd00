// The subject correlation against the engines' own C APIs, per engine, in one
// run: 1,000 subjects created through Nuovo and saved through Salva with the
// action 8175, each in a transaction of its own, against the same rows
// written with prepared INSERTs in a transaction per subject; and the same
// saves inside one transaction of the caller's, against the rows written in
// one transaction. The last lines print the ratios against their targets
// (within 2x and 4x), and on PostgreSQL the exchanges with the server per
// subject document imported through SaveFromXml (target: 3 at most).
// PostgreSQL runs when ORV_TEST_PG_URI names a server.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/correlation_saves.h"
#include "bench/smoke.h"
#include "platform/com/vb.h"
#include "tests/support/import_run.h"

namespace {

using namespace orv;

const int kSubjects = bench::sized(1000);
const char* const kTables[] = {"CA_ANAGRAFICHE", "CA_ANAGRAFICHE_STO", "CA_CONTATTI", "CA_DELEG_INTRA"};

// The exchanges with the server per subject document imported through
// SaveFromXml, each in a transaction of its own on one held connection, as
// `orvhost import` runs them; -1 when a document was not imported.
double roundTripsPerDocument(const bench::Target& t, int documents) {
    Variant corr{CreateObject("ORVBGAnag.clsCrAnagrafiche")};
    Variant tx{CreateObject("ORVTransazione.clsTransazione")};
    letProperty(tx, "StringaDatabase", Variant(t.setting));
    Variant info{CreateObject("ORVSystem.clsInfoSystem")};
    Variant db{CreateObject("ORVDB.clsDB")};
    std::vector<Variant> open{Variant::byRef(tx), Variant("")};
    Variant mode = call(db, "ApriCn", open);
    auto import = [&](int i) {
        Variant errori, warning;
        std::vector<Variant> a{Variant::byRef(tx),      info,           Variant(test::subjectDocument(std::to_string(300000 + i), i)),
                               Variant::byRef(errori), Variant::byRef(warning), Variant(false), Variant(false)};
        return call(corr, "SaveFromXml", a).asBool();
    };
    // The first document prepares the connection's statements, as the first of an import does.
    bool ok = import(0);
    const double before = vb::CDbl(getProperty(tx, "RoundTrips"));
    for (int i = 1; i <= documents; ++i) ok = import(i) && ok;
    const double trips = vb::CDbl(getProperty(tx, "RoundTrips")) - before;
    std::vector<Variant> close{Variant::byRef(tx), Variant::byRef(mode)};
    call(db, "ChiudiCn", close);
    return ok ? trips / documents : -1;
}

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
                  << "each in its own transaction "
                  << bench::against(bench::ratio("save " + t.name, "save raw per record " + t.name), 2)
                  << "; all in one caller's transaction "
                  << bench::against(bench::ratio("save in one transaction " + t.name, "save raw " + t.name), 4) << "\n";
    for (const auto& t : env.targets) {
        if (t.engine != db::Engine::PostgreSQL) continue;
        const double trips = roundTripsPerDocument(t, bench::sized(200));
        if (trips < 0) {
            std::cout << "  " << t.name << ": a subject document was not imported\n";
            return 1;
        }
        std::cout << "  " << t.name << ": exchanges with the server per imported subject document "
                  << bench::against(trips, 3, "") << "\n";
    }
    return 0;
}
