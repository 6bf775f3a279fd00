// orvhost jobs [--drain] [--lease SECONDS] [--poll MS] [--max-runs N]: the
// background server. It takes the queued jobs of the company database one at
// a time (job_queue.h), creates each job's frame again from the ProgID stored
// with it and runs it as the background server does (the frame reloads the
// stored job), renewing the job's lease while it runs, and records the
// outcome. A job whose frame cannot be created or fails gets a status record
// and a trace line that say why; the server goes on with the next job. On a
// terminal a status line shows the progress. SIGTERM or SIGINT ends the
// server after the job in hand. --drain ends it when no job is queued or
// running. Several servers may work one PostgreSQL database; on SQLite one is
// enough (each claim holds the database's write lock).
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <iostream>
#include <mutex>
#include <thread>

#include "host/command.h"
#include "host/job_queue.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"

namespace orv::host {
namespace {

constexpr int32_t kDaServer = 0x100;

std::atomic<bool> stopRequested{false};
extern "C" void onStop(int) { stopRequested = true; }

struct Outcome {
    bool ok = false;
    std::string esito;
    bool recorded = false;  // the frame ran and recorded the job's status itself
};

// "number text" of the first entry of an error list, "" without entries.
std::string firstError(const Variant& errori) {
    const Variant& e = errori.deref();
    if (!e.isArray() || !e.asArray().allocated() || e.asArray().dims() != 2) return {};
    const SafeArray& a = e.asArray();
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

// The job's frame, created from its stored ProgID, run as the background server runs it.
Outcome runJob(const ClaimedJob& job) {
    Variant frame;
    try {
        frame = createComponent(job.progId);
    } catch (const ComError& e) {
        return {false, "the job's class " + job.progId + " cannot be created: " + e.description()};
    }
    try {
        Variant opzioni = createComponent("ORVSystem.clsElabOpzioni");
        letProperty(opzioni, "IdElaborazione", Variant(job.id));
        Variant controlli = Variant::nothing(), formule, parametri,
                transazione = createComponent("ORVTransazione.clsTransazione"), azione(kDaServer), errori, warning,
                where(""), gestVal = Variant::nothing(), info = Variant::nothing(), elabSystem = Variant::nothing(),
                sql(""), attiva(false), bloccanti(false), objectParam = Variant::nothing(),
                pianifica = Variant::nothing();
        std::array<Variant*, 17> slots{&controlli, &formule,  &parametri, &transazione, &azione,   &errori,
                                       &warning,   &where,    &gestVal,   &info,        &opzioni,  &elabSystem,
                                       &sql,       &attiva,   &bloccanti, &objectParam, &pianifica};
        std::array<Variant, 17> args;
        for (size_t i = 0; i < slots.size(); ++i) args[i] = Variant::byRef(*slots[i]);
        args[13] = Variant(false);  // by value
        const bool ok = vb::CBool(call(frame, "AvviaElabora", args));
        std::string esito = firstError(errori);
        if (!ok && esito.empty()) esito = "the job did not go through";
        return {ok, esito, true};
    } catch (const ComError& e) {
        return {false, e.description()};
    }
}

// Renews the lease of the job in hand every third of the lease, on a connection of its own.
class Heartbeat {
public:
    Heartbeat(const QueueSettings& s, int32_t id) : thread_([this, s, id] { beat(s, id); }) {}
    ~Heartbeat() {
        {
            std::lock_guard l(m_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

private:
    void beat(const QueueSettings& s, int32_t id) {
        std::unique_ptr<db::Connection> c;
        const auto every = std::chrono::milliseconds(std::max(200, s.leaseSeconds * 1000 / 3));
        std::unique_lock l(m_);
        while (!cv_.wait_for(l, every, [this] { return done_; })) {
            try {
                if (!c) c = db::connect(db::databaseSetting());
                renew(*c, s, id);
            } catch (const ComError& e) {
                std::cerr << "orvhost jobs: lease of job " << id << " not renewed: " << e.description() << "\n";
                c.reset();
            }
        }
    }
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

bool queueEmpty(db::Connection& c) {
    auto rows = c.query("SELECT COUNT(*) FROM SY_CODA_ELAB WHERE ind_stato IN ('Q', 'R')", {});
    const bool empty = rows->next() && vb::CLng(rows->value(0)) == 0;
    while (rows->next()) {
    }
    return empty;
}

int runJobs(std::span<const std::string> args) {
    const Command& self = *findCommand("jobs");
    bool drain = false;
    int32_t pollMs = 500;
    QueueSettings s;
    for (size_t i = 0; i < args.size(); ++i) {
        auto number = [&](int32_t& out) {
            if (i + 1 >= args.size()) return false;
            try {
                out = vb::CLng(Variant(args[++i]));
            } catch (const ComError&) {
                return false;
            }
            return out > 0;
        };
        if (args[i] == "--drain") drain = true;
        else if (args[i] == "--lease") {
            if (!number(s.leaseSeconds)) return usageError(self, "--lease needs a number of seconds above 0");
        } else if (args[i] == "--poll") {
            if (!number(pollMs)) return usageError(self, "--poll needs a number of milliseconds above 0");
        } else if (args[i] == "--max-runs") {
            if (!number(s.maxRuns)) return usageError(self, "--max-runs needs a number above 0");
        } else
            return usageError(self, "unknown argument " + args[i]);
    }
    requireDatabase();
    std::signal(SIGTERM, onStop);
    std::signal(SIGINT, onStop);
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    s.worker = std::string(host) + ":" + std::to_string(::getpid());
    auto conn = db::connect(db::databaseSetting());
    const bool tty = ::isatty(1) == 1;
    int done = 0, failed = 0;
    auto status = [&](const std::string& line) {
        if (tty) std::cout << "\r\033[K" << line << std::flush;
        else std::cout << line << "\n" << std::flush;
    };
    status("jobs: worker " + s.worker + " waiting");
    while (!stopRequested) {
        failExhausted(*conn, s);
        auto job = claim(*conn, s);
        if (!job) {
            if (drain && queueEmpty(*conn)) break;
            for (int waited = 0; waited < pollMs && !stopRequested; waited += 50)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        status("jobs: job " + std::to_string(job->id) + " (" + job->progId + ", run " + std::to_string(job->runs) +
               ") running; " + std::to_string(done) + " done, " + std::to_string(failed) + " failed");
        Outcome out;
        {
            Heartbeat beat(s, job->id);
            out = runJob(*job);
        }
        if (!out.ok) {
            ++failed;
            trace("orvhost jobs | job " + std::to_string(job->id) + " failed | " + out.esito);
            try {
                if (!out.recorded) recordFailure(*conn, job->id, out.esito);
            } catch (const ComError& e) {
                std::cerr << "orvhost jobs: status of job " << job->id << " not recorded: " << e.description() << "\n";
            }
        } else {
            ++done;
        }
        if (!finish(*conn, s, job->id, out.ok, out.esito))
            std::cerr << "orvhost jobs: job " << job->id << " was taken over by another worker (its lease expired)\n";
        status("jobs: job " + std::to_string(job->id) + (out.ok ? " done" : " failed: " + out.esito) + "; " +
               std::to_string(done) + " done, " + std::to_string(failed) + " failed");
    }
    if (tty) std::cout << "\n";
    std::cout << "jobs: " << done << " done, " << failed << " failed" << (stopRequested ? " (stopped)" : "") << "\n";
    return drain && failed > 0 ? kExitFailed : kExitOk;
}

const bool added = addCommand({"jobs", "jobs [--drain] [--lease SECONDS] [--poll MS] [--max-runs N]",
                               "the background server: runs the queued jobs of the company database", &runJobs});

}  // namespace
}  // namespace orv::host
