// Jobs through the queue against the same job frame run in-process, per
// engine: the company-utilities job (one utility ticked) run N times through
// ORVBGUtilitaAzi.clsElabora in this process, against N copies of it queued
// in SY_CODA_ELAB and drained by an `orvhost jobs --drain` child process
// (process start, claims, leases, reloads and outcome records included), and
// the same server started on the empty queue, which it leaves at once: its
// process start and end, paid once per server rather than per job. The last
// lines print jobs per second of both, their ratio, and the queue's own cost
// per job without the process start against the job's time in process
// (target: within 2x).
// PostgreSQL runs when ORV_TEST_PG_URI names a server.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/engine_targets.h"
#include "bench/smoke.h"
#include "platform/com/dispatch.h"

extern char** environ;

namespace {

using namespace orv;

const int kJobs = bench::sized(50);
constexpr int32_t kRun = 0x52;  // validation, run, end step

struct Job {
    Variant controlli = Variant::nothing(), formule, parametri, transazione, azione, errori, warning, where{""},
            gestVal = Variant::nothing(), info, opzioni, elabSystem = Variant::nothing(), sql{""}, bloccanti{false},
            objectParam = Variant::nothing(), pianifica = Variant::nothing();
    explicit Job(int32_t word) {
        Variant job(CreateObject("ORVBGUtilitaAzi.clsCrUtilitaAzi"));
        transazione = Variant(CreateObject("ORVTransazione.clsTransazione"));
        std::array<Variant, 2> a{Variant::byRef(transazione), Variant::nothing()};
        controlli = call(job, "TornaControlli", a);
        std::array<Variant, 2> on{Variant("flg_utilita_mag"), Variant("1")};
        call(controlli, "ImpostaValore", on);
        azione = Variant(word);
        info = Variant(CreateObject("ORVSystem.clsInfoSystem"));
        opzioni = Variant(CreateObject("ORVSystem.clsElabOpzioni"));
        letProperty(opzioni, "ClasseElabora", Variant("ORVBGUtilitaAzi.clsElabora"));
    }
    bool run() {
        Variant frame(CreateObject("ORVBGUtilitaAzi.clsElabora"));
        std::array<Variant, 17> args{Variant::byRef(controlli), Variant::byRef(formule), Variant::byRef(parametri),
                                     Variant::byRef(transazione), Variant::byRef(azione), Variant::byRef(errori),
                                     Variant::byRef(warning), Variant::byRef(where), Variant::byRef(gestVal),
                                     Variant::byRef(info), Variant::byRef(opzioni), Variant::byRef(elabSystem),
                                     Variant::byRef(sql), Variant(false), Variant::byRef(bloccanti),
                                     Variant::byRef(objectParam), Variant::byRef(pianifica)};
        return vb::CBool(call(frame, "AvviaElabora", args));
    }
};

// Queues kJobs copies of the job on the target's database.
void queueJobs(const bench::Target& t) {
    ::setenv("ORV_DATABASE", t.setting.c_str(), 1);
    Job q(0x3);
    Variant bkg(CreateObject("ORVUtilitaBKG.clsUtilitaBKG"));
    std::array<Variant, 10> prep{Variant(kRun), Variant::byRef(q.controlli), Variant::byRef(q.formule),
                                 Variant::byRef(q.parametri), Variant(""), Variant(""), Variant(false), Variant(false),
                                 Variant::byRef(q.objectParam), Variant::byRef(q.opzioni)};
    call(bkg, "PreparaElaborazione", prep);
    if (!q.run()) throw ComError(5, "the job could not be queued", "bench_jobs");
    auto c = db::connect(t.setting);
    const std::vector<Variant> id{getProperty(q.opzioni, "IdElaborazione")};
    for (int i = 1; i < kJobs; ++i)
        c->execute("INSERT INTO SY_CODA_ELAB (ind_stato, cod_classe_elabora, num_azione, num_tentativi, des_opzioni, "
                   "des_infosystem) SELECT 'Q', cod_classe_elabora, num_azione, 0, des_opzioni, des_infosystem "
                   "FROM SY_CODA_ELAB WHERE prg_elab = ?",
                   id);
}

// `orvhost jobs --drain` on the target's database; its exit status.
int drain(const bench::Target& t) {
    const std::string host = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "orvhost").string();
    ::setenv("ORV_DATABASE", t.setting.c_str(), 1);
    std::vector<std::string> words{host, "jobs", "--drain", "--poll", "50"};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, host.c_str(), &quiet, nullptr, argv.data(), environ) == 0) ::waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&quiet);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void registerRuns(const bench::Target& t) {
    benchmark::RegisterBenchmark(("in process " + t.name).c_str(), [t](benchmark::State& st) {
        ::setenv("ORV_DATABASE", t.setting.c_str(), 1);
        for (auto _ : st) {
            const auto t0 = bench::Clock::now();
            for (int i = 0; i < kJobs; ++i) {
                Job j(kRun);
                if (!j.run()) st.SkipWithError("a job did not go through");
            }
            bench::totals()["in process " + t.name].add(bench::since(t0) / kJobs);
        }
    })->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(("through the queue " + t.name).c_str(), [t](benchmark::State& st) {
        for (auto _ : st) {
            st.PauseTiming();
            queueJobs(t);
            st.ResumeTiming();
            const auto t0 = bench::Clock::now();
            if (drain(t) != 0) st.SkipWithError("orvhost jobs failed");
            bench::totals()["through the queue " + t.name].add(bench::since(t0) / kJobs);
            // The queue is empty now: a server started on it only starts and ends.
            const auto t1 = bench::Clock::now();
            if (drain(t) != 0) st.SkipWithError("orvhost jobs failed on the empty queue");
            bench::totals()["server start " + t.name].add(bench::since(t1));
        }
    })->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("ORV_UTENTE", "bench", 1);
    bench::Environment env("jobs", {"libORVSuite.so", "libORVBGUtilitaAzi.so"},
                           {"SY_TRACE", "SY_MESSAGGI", "SY_STATO_ELAB", "SY_CODA_ELAB", "SY_EVENTI",
                            "SY_EVENTI_SOLLEVATI", "SY_MODULI_ATTIVI"});
    for (const auto& t : env.targets) registerRuns(t);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    std::cout << "\njobs per second (" << kJobs << " company-utilities jobs):\n";
    for (const auto& t : env.targets) {
        const double in = bench::totals()["in process " + t.name].mean();
        const double queued = bench::totals()["through the queue " + t.name].mean();
        const double start = bench::totals()["server start " + t.name].mean();
        // What the queue adds to each job once the server runs: claim, lease, reload and outcome records.
        const double own = queued - start / kJobs - in;
        std::cout << "  " << t.name << ": in process " << (in > 0 ? 1 / in : 0) << ", through the queue and orvhost jobs "
                  << (queued > 0 ? 1 / queued : 0) << "; time per job through the queue / in process "
                  << bench::ratio("through the queue " + t.name, "in process " + t.name) << "x\n"
                  << "    the server's start and end " << start * 1000 << " ms once; the queue's own cost per job "
                  << own * 1000 << " ms against " << in * 1000 << " ms in process: " << (in > 0 ? own / in : 0)
                  << "x (target 2x)\n";
    }
    return 0;
}
