// `orvhost import` of generated subject documents, per engine: documents per
// second and peak memory at 1,000 and 10,000 documents (and 100,000 when
// ORV_BENCH_IMPORT_LARGE is set), each import in a child process of its own on
// emptied subject tables. Beside each import the same command line over
// documents that are not there measures what the command line alone holds, so
// that the import's own memory is the difference. The last lines print the
// time per document and the import's own memory of each count against the
// count before it. The records of the first count are then exported in one
// `orvhost export --dir` call, its time against their import's.
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "bench/engine_targets.h"
#include "bench/smoke.h"
#include "tests/support/import_run.h"

namespace {

using namespace orv;
namespace fs = std::filesystem;

const char* const kTables[] = {"CA_ANAGRAFICHE", "CA_ANAGRAFICHE_STO", "CA_CONTATTI", "CA_DELEG_INTRA"};

struct Figure {
    int documents = 0;
    double seconds = 0;
    long peakKb = 0, commandLineKb = 0;
    double perDocument() const { return seconds / documents; }
    long ownKb() const { return peakKb - commandLineKb; }
};

void clear(const bench::Target& t) {
    bench::emptyTables(*db::connect(t.setting), kTables);
}

}  // namespace

int main() {
    ::setenv("ORV_UTENTE", "bench", 1);
    bench::Environment env("import", {"libORVSuite.so", "libORVBGAnag.so"}, {});
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path host = bin / "orvhost";
    const fs::path folder = fs::path(std::getenv("ORV_REGISTRY")).parent_path() / "documents";

    std::vector<int> counts{bench::sized(1000, 20), bench::sized(10000, 50)};
    if (const char* large = std::getenv("ORV_BENCH_IMPORT_LARGE"); large && *large) counts.push_back(100000);
    // Written before any clock starts; each run takes the first names.
    const std::vector<std::string> all = test::writeSubjectDocuments(folder, counts.back());

    for (const auto& t : env.targets) {
        ::setenv("ORV_DATABASE", t.setting.c_str(), 1);
        if (std::system((host.string() + " init >/dev/null").c_str()) != 0) {
            std::cerr << t.name << ": orvhost init failed\n";
            return 1;
        }
        std::vector<Figure> figures;
        for (int n : counts) {
            std::vector<std::string> names(all.begin(), all.begin() + n);
            clear(t);
            test::ImportRun run = test::runImport(host, folder, names);
            test::ImportRun alone = test::runImport(host, folder, test::absentNames(names));
            if (run.rc != 0) {
                std::cerr << t.name << ": the import of " << n << " documents failed (exit " << run.rc << ")\n";
                return 1;
            }
            figures.push_back({n, run.seconds, run.peakKb, alone.peakKb});
            std::cout << std::fixed << std::setprecision(0) << t.name << ": " << n << " documents in "
                      << std::setprecision(2) << run.seconds << " s, " << std::setprecision(0)
                      << n / run.seconds << " documents/s, peak " << run.peakKb << " KB (the command line alone "
                      << alone.peakKb << " KB, the import's own " << figures.back().ownKb() << " KB)\n";
            if (n != counts.front()) continue;
            // The same records exported in one call, one file each.
            std::vector<std::string> args{"export", "--dir", "exported-" + t.name, "ORVBGAnag.clsCrAnagrafiche"};
            for (int i = 0; i < n; ++i) args.push_back(std::to_string(200000 + i));
            test::ImportRun exported = test::runOrvhost(host, folder, args);
            if (exported.rc != 0) {
                std::cerr << t.name << ": the export of " << n << " records failed (exit " << exported.rc << ")\n";
                return 1;
            }
            std::cout << std::setprecision(2) << "  " << t.name << ": the export of the " << n
                      << " records in one call " << exported.seconds << " s, " << exported.seconds / run.seconds
                      << "x the import's time (target: at most 2x)\n";
        }
        // Each count against the one before it: from 1,000 to 10,000 SQLite's page cache may still be
        // filling as the database grows; past that the import's own memory stays where it is.
        for (size_t i = 1; i < figures.size(); ++i) {
            const Figure& base = figures[i - 1];
            std::cout << std::setprecision(2) << "  " << t.name << " " << figures[i].documents << " vs "
                      << base.documents << " documents: time per document " << figures[i].perDocument() / base.perDocument()
                      << "x (target: flat), the import's own memory " << std::showpos
                      << figures[i].ownKb() - base.ownKb() << std::noshowpos << " KB (target: under 1024 KB)\n";
        }
    }
    return 0;
}
