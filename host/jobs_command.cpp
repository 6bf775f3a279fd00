// orvhost jobs [--drain] [--lease SECONDS] [--poll MS] [--max-runs N]: the
// background server. It takes the due jobs of the company database one at a
// time (job_queue.h), creates each job's frame again from the ProgID stored
// with it and runs it as the background server does (the frame reloads the
// stored job), renewing the job's lease while it runs, and records the
// outcome. The job's work commits only while this run still holds the job,
// and that commit marks the job done (job_queue.h), so a server that dies or
// pauses never gets a job's work committed twice. A job whose frame cannot be
// created or fails gets a status record and a trace line that say why; the
// server goes on with the next job. A database that is busy or lost does not
// end the server: it says so on stderr, waits (longer each time, up to a
// bound) and connects again; a run that it stopped goes back to the queue
// while the job has runs left. On a terminal a status line shows the
// progress. SIGTERM or SIGINT ends the server after the job in hand. --drain
// ends it when no job is due or running (a job scheduled later stays queued)
// and gives exit status 1 when a job failed. Several servers may work one
// PostgreSQL database; on SQLite one is enough (each claim holds the
// database's write lock).
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <iostream>
#include <limits>
#include <mutex>
#include <thread>

#include "host/command.h"
#include "host/job_queue.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"

namespace orv::host {
namespace {

constexpr int32_t kDaServer = 0x100;
constexpr int32_t kPollMs = 500;  // how often an idle server looks for due jobs, unless --poll says

std::atomic<bool> stopRequested{false};
extern "C" void onStop(int) { stopRequested = true; }

// A database that is busy past its wait, or whose connection cannot be made or was lost.
bool databaseTrouble(int32_t number) { return number == db::dberr::Connection; }

struct Outcome {
    bool ok = false;
    std::string esito;
    bool recorded = false;  // the frame ran and recorded the job's status itself
    bool trouble = false;   // it stopped for a busy or lost database
};

// "number text" of the first entry of an error list, "" without entries;
// `trouble` tells whether an entry says the database was busy or lost.
std::string firstError(const Variant& errori, bool& trouble) {
    const Variant& e = errori.deref();
    if (!e.isArray() || !e.asArray().allocated() || e.asArray().dims() != 2) return {};
    const SafeArray& a = e.asArray();
    for (int32_t i = a.lbound(2); i <= a.ubound(2); ++i) {
        const Variant& n = a.at(0, i);
        if (vb::IsNumeric(n) && databaseTrouble(vb::CLng(n))) trouble = true;
    }
    const int32_t first = a.lbound(2);
    return vb::CStr(a.at(0, first)) + " " + vb::CStr(a.at(1, first));
}

// One trace line through the database service.
void trace(const std::string& text) {
    try {
        Variant db = createComponent("ORVDB.clsDB");
        Variant tr = createComponent("ORVTransazione.clsTransazione");
        std::array<Variant, 2> args{Variant::byRef(tr), Variant(text)};
        call(db, "ScriviTrace", args);
    } catch (const ComError& e) {
        std::cerr << "orvhost jobs: trace line not written: " << e.description() << "\n";
    }
}

// The job's frame, created from its stored ProgID, run as the background
// server runs it; the work commits only under `hold`.
Outcome runJob(const ClaimedJob& job, const db::CommitCondition& hold) {
    Variant frame;
    try {
        frame = createComponent(job.progId);
    } catch (const ComError& e) {
        return {false, "the job's class " + job.progId + " cannot be created: " + e.description()};
    }
    try {
        Variant opzioni = createComponent("ORVSystem.clsElabOpzioni");
        letProperty(opzioni, "IdElaborazione", Variant(job.id));
        Variant transazione = createComponent("ORVTransazione.clsTransazione");
        transazione.asObject<db::ITransactionState>()->state().commitCondition = hold;
        Variant controlli = Variant::nothing(), formule, parametri, azione(kDaServer), errori, warning, where(""),
                gestVal = Variant::nothing(), info = Variant::nothing(), elabSystem = Variant::nothing(), sql(""),
                attiva(false), bloccanti(false), objectParam = Variant::nothing(), pianifica = Variant::nothing();
        std::array<Variant*, 17> slots{&controlli, &formule,  &parametri, &transazione, &azione,   &errori,
                                       &warning,   &where,    &gestVal,   &info,        &opzioni,  &elabSystem,
                                       &sql,       &attiva,   &bloccanti, &objectParam, &pianifica};
        std::array<Variant, 17> args;
        for (size_t i = 0; i < slots.size(); ++i) args[i] = Variant::byRef(*slots[i]);
        args[13] = Variant(false);  // by value
        const bool ok = vb::CBool(call(frame, "AvviaElabora", args));
        Outcome out{ok, {}, true};
        out.esito = firstError(errori, out.trouble);
        if (!ok && out.esito.empty()) out.esito = "the job did not go through";
        return out;
    } catch (const ComError& e) {
        return {false, e.description(), false, databaseTrouble(e.number())};
    }
}

// Renews the lease of the job in hand every third of the lease, on a connection of its own.
class Heartbeat {
public:
    Heartbeat(const QueueSettings& s, const ClaimedJob& job) : thread_([this, s, job] { beat(s, job); }) {}
    ~Heartbeat() {
        {
            std::lock_guard l(m_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

private:
    void beat(const QueueSettings& s, const ClaimedJob& job) {
        std::unique_ptr<db::Connection> c;
        const auto every = std::chrono::milliseconds(std::max<int64_t>(200, int64_t{s.leaseSeconds} * 1000 / 3));
        std::unique_lock l(m_);
        while (!cv_.wait_for(l, every, [this] { return done_; })) {
            try {
                if (!c) c = db::connect(db::databaseSetting());
                renew(*c, s, job);
            } catch (const ComError& e) {
                std::cerr << "orvhost jobs: lease of job " << job.id << " not renewed: " << e.description() << "\n";
                c.reset();
            }
        }
    }
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

// The waits between attempts while the database is busy or lost: half a
// second, doubled each time up to eight seconds; stopped early by SIGTERM.
class Backoff {
public:
    void wait(const ComError& e) {
        std::cerr << "orvhost jobs: the database cannot be used now (" << e.description() << "); trying again in "
                  << delayMs_ / 1000.0 << " s\n";
        for (int64_t waited = 0; waited < delayMs_ && !stopRequested; waited += 50)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        delayMs_ = std::min<int64_t>(delayMs_ * 2, kMaxMs);
    }
    void reset() { delayMs_ = kFirstMs; }

private:
    static constexpr int64_t kFirstMs = 500, kMaxMs = 8000;
    int64_t delayMs_ = kFirstMs;
};

int runJobs(std::span<const std::string> args) {
    const Command& self = *findCommand("jobs");
    bool drain = false;
    int32_t pollMs = kPollMs;
    QueueSettings s;
    for (size_t i = 0; i < args.size(); ++i) {
        auto number = [&](int32_t& out, int64_t most) {
            if (i + 1 >= args.size()) return false;
            try {
                out = vb::CLng(Variant(args[++i]));
            } catch (const ComError&) {
                return false;
            }
            return out > 0 && out <= most;
        };
        constexpr int64_t kAny = std::numeric_limits<int32_t>::max();
        if (args[i] == "--drain") drain = true;
        else if (args[i] == "--lease") {
            const int64_t most = longestLease();
            if (!number(s.leaseSeconds, most))
                return usageError(self, "--lease needs a number of seconds above 0 and at most " + std::to_string(most) +
                                            " (a lease's end is kept in seconds since 1970, in 32 bits)");
        } else if (args[i] == "--poll") {
            if (!number(pollMs, kAny)) return usageError(self, "--poll needs a number of milliseconds above 0");
        } else if (args[i] == "--max-runs") {
            if (!number(s.maxRuns, kAny)) return usageError(self, "--max-runs needs a number above 0");
        } else
            return usageError(self, "unknown argument " + args[i]);
    }
    requireDatabase();
    std::signal(SIGTERM, onStop);
    std::signal(SIGINT, onStop);
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    s.worker = std::string(host) + ":" + std::to_string(::getpid());
    const bool tty = ::isatty(1) == 1;
    int done = 0, failed = 0;
    auto status = [&](const std::string& line) {
        if (tty) std::cout << "\r\033[K" << line << std::flush;
        else std::cout << line << "\n" << std::flush;
    };
    auto counts = [&] { return std::to_string(done) + " done, " + std::to_string(failed) + " failed"; };
    std::unique_ptr<db::Connection> conn = db::connect(db::databaseSetting());
    Backoff backoff;
    // Runs `step` on the server's connection until the database lets it
    // through; false when the server was stopped first.
    auto withDatabase = [&](auto&& step) {
        while (true) {
            try {
                if (!conn) conn = db::connect(db::databaseSetting());
                step(*conn);
                backoff.reset();
                return true;
            } catch (const ComError& e) {
                if (!databaseTrouble(e.number())) throw;
                conn.reset();
                if (stopRequested) return false;
                backoff.wait(e);
            }
        }
    };
    status("jobs: worker " + s.worker + " waiting");
    while (!stopRequested) {
        std::optional<ClaimedJob> job;
        bool idle = false;
        if (!withDatabase([&](db::Connection& c) {
                for (int32_t id : failExhausted(c, s)) {
                    ++failed;
                    trace("orvhost jobs | job " + std::to_string(id) + " failed | the job's lease expired in each of its " +
                          std::to_string(s.maxRuns) + " runs");
                    status("jobs: job " + std::to_string(id) + " failed: its lease expired in each of its runs; " +
                           counts());
                }
                job = claim(c, s);
                idle = !job && drain && !anyDueOrRunning(c);
            }))
            break;
        if (idle) break;
        if (!job) {
            for (int waited = 0; waited < pollMs && !stopRequested; waited += 50)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        status("jobs: job " + std::to_string(job->id) + " (" + job->progId + ", run " + std::to_string(job->runs) +
               ") running; " + counts());
        Outcome out;
        {
            Heartbeat beat(s, *job);
            out = runJob(*job, holdCondition(s, *job));
        }
        // A run that the database stopped goes back to the queue while the job has runs left; one
        // whose work had committed before the trouble is done.
        if (!out.ok && out.trouble) {
            std::string state;
            if (!withDatabase([&](db::Connection& c) { state = stateOf(c, s, *job); })) break;
            bool back = false;
            if (state == "R" && job->runs < s.maxRuns &&
                !withDatabase([&](db::Connection& c) { back = requeue(c, s, *job); }))
                break;
            if (back) {
                std::cerr << "orvhost jobs: job " << job->id << " stopped for the database (" << out.esito
                          << "); it goes back to the queue\n";
                status("jobs: job " + std::to_string(job->id) + " back in the queue; " + counts());
                continue;
            }
            if (state == "D") {
                out.ok = true;
                out.esito = "the work committed; then the database failed: " + out.esito;
            }
        }
        bool own = false, finished = false;
        if (!withDatabase([&](db::Connection& c) {
                if (!finished) {
                    own = finish(c, s, *job, out.ok, out.esito);
                    finished = true;
                }
                if (own && !out.ok && !out.recorded) recordFailure(c, job->id, out.esito);
                out.recorded = true;
            }))
            break;
        if (!own) {
            std::cerr << "orvhost jobs: job " << job->id << " was taken over by another worker (its lease expired)\n";
            continue;
        }
        if (out.ok) ++done;
        else {
            ++failed;
            trace("orvhost jobs | job " + std::to_string(job->id) + " failed | " + out.esito);
        }
        status("jobs: job " + std::to_string(job->id) + (out.ok ? " done" : " failed: " + out.esito) + "; " + counts());
    }
    if (tty) std::cout << "\n";
    std::cout << "jobs: " << counts() << (stopRequested ? " (stopped)" : "") << "\n";
    return drain && failed > 0 ? kExitFailed : kExitOk;
}

const bool added = addCommand({"jobs", "jobs [--drain] [--lease SECONDS] [--poll MS] [--max-runs N]",
                               "the background server: runs the queued jobs of the company database when they are due",
                               &runJobs, [] {
                                   const QueueSettings d;
                                   return detailLine("--drain", "end when no job is due or running; exit 1 when a "
                                                                "job failed") +
                                          detailLine("--lease SECONDS", "how long a job stays this server's between "
                                                                        "renewals (default " +
                                                                            std::to_string(d.leaseSeconds) + ")") +
                                          detailLine("--poll MS", "how often an idle server looks for due jobs "
                                                                  "(default " + std::to_string(kPollMs) + ")") +
                                          detailLine("--max-runs N", "the runs a job gets before it is failed "
                                                                     "(default " + std::to_string(d.maxRuns) + ")");
                               }});

}  // namespace
}  // namespace orv::host
