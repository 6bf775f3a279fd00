// orvhost jobs [--drain] [--lease SECONDS] [--poll MS] [--max-runs N]: the
// background server (orvhost jobs --list lists the queue instead: jobs_list.h). It takes the due jobs of the company database one at a
// time (job_queue.h), creates each job's frame again from the ProgID stored
// with it and runs it as the background server does (the frame reloads the
// stored job), renewing the job's lease while it runs, and records the
// outcome. The job's work commits only while this run still holds the job,
// and that commit marks the job done (job_queue.h), so a server that dies or
// pauses never gets a job's work committed twice. A job whose frame cannot be
// created or fails, and every other job that ends failed, gets a status record
// and a trace line that say why; the server goes on with the next job. A
// database that is busy, lost, full, missing
// (a SQLite file moved away: nothing is created in its place) or not a
// company database (one without the queue's tables, on every connection of
// the server and of its jobs), at start as later on, does not end the server: it says so on stderr, waits (longer each
// time, up to a bound) and connects again; a run that it stopped goes back to
// the queue and does not count among the job's runs. On a terminal a status line shows
// the progress. SIGTERM or SIGINT ends the server after the job in hand.
// --drain ends it when no job is due or running (a job scheduled later stays
// queued, and the next one is named with its due time in local time) and
// gives exit status 1 when a job failed, 3 when the database
// stayed out of use for 30 s of waiting. Several servers may work one
// PostgreSQL database; on SQLite one is enough (each claim holds the
// database's write lock).
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

#include "host/command.h"
#include "host/job_end.h"
#include "host/job_queue.h"
#include "host/job_run.h"
#include "host/jobs_list.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"
#include "suite/background/schedule_time.h"

namespace orv::host {
namespace {

constexpr int64_t kPollMs = 500;  // how often an idle server looks for due jobs, unless --poll says
constexpr Flag kJobsFlags[] = {{"--list"}, {"--drain"}, {"--lease", "SECONDS"}, {"--poll", "MS"}, {"--max-runs", "N"}};

std::atomic<bool> stopRequested{false};
extern "C" void onStop(int) { stopRequested = true; }

// One line on stderr, written whole: the lines of the server's threads never
// mix, and a reader never sees half of one.
void say(const std::string& text) {
    const std::string line = "orvhost jobs: " + text + "\n";
    for (size_t sent = 0; sent < line.size();) {
        const ssize_t n = ::write(2, line.data() + sent, line.size() - sent);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

// One trace line through the database service.
void trace(const std::string& text) {
    try {
        Variant db = createComponent("ORVDB.clsDB");
        Variant tr = createComponent("ORVTransazione.clsTransazione");
        std::array<Variant, 2> args{Variant::byRef(tr), Variant(text)};
        call(db, "ScriviTrace", args);
    } catch (const ComError& e) {
        say("trace line not written: " + e.description());
    }
}

// A connection to the database in force, made again when it was lost or,
// on SQLite, when its file is no longer the one at the path (moved away or
// replaced): work goes on only on the file everyone else sees.
void reconnect(std::unique_ptr<db::Connection>& c) {
    if (c && c->fileReplaced()) c.reset();
    if (!c) c = db::connect(db::databaseSetting());
}

// Renews the lease of the job in hand every third of the lease (at most
// hourly), on a connection of its own.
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
        constexpr int64_t kHourMs = 3600 * 1000;
        const auto every = std::chrono::milliseconds(
            std::clamp<int64_t>(s.leaseSeconds > kHourMs ? kHourMs : s.leaseSeconds * 1000 / 3, 200, kHourMs));
        std::unique_lock l(m_);
        while (!cv_.wait_for(l, every, [this] { return done_; })) {
            try {
                reconnect(c);
                renew(*c, s, job);
            } catch (const ComError& e) {
                say("lease of job " + std::to_string(job.id) + " not renewed: " + e.description());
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
// `waited` adds up the waits since the database last let a step through.
class Backoff {
public:
    void wait(const std::string& why) {
        char delay[32];
        std::snprintf(delay, sizeof delay, "%g", static_cast<double>(delayMs_) / 1000.0);
        say("the database cannot be used now (" + why + "); trying again in " + delay + " s");
        for (int64_t waited = 0; waited < delayMs_ && !stopRequested; waited += 50)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        waitedMs_ += delayMs_;
        delayMs_ = std::min<int64_t>(delayMs_ * 2, kMaxMs);
    }
    void reset() {
        delayMs_ = kFirstMs;
        waitedMs_ = 0;
    }
    int64_t waitedMs() const { return waitedMs_; }

private:
    static constexpr int64_t kFirstMs = 500, kMaxMs = 8000;
    int64_t delayMs_ = kFirstMs;
    int64_t waitedMs_ = 0;
};

// A draining server whose database stays out of use this long ends with kExitUnavailable.
constexpr int64_t kDrainGivesUpMs = 30 * 1000;

// A UTC time as the user reads it: local time, "YYYY-MM-DD HH:MM:SS".
std::string localText(Date utc) {
    const Variant local(background::localOfUtc(utc));
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", vb::Year(local), vb::Month(local),
                  vb::Day(local), vb::Hour(local), vb::Minute(local), vb::Second(local));
    return text;
}

// A whole number from `text` in [1, most]; nullopt otherwise.
std::optional<int64_t> wholeNumber(const std::string& text, int64_t most) {
    int64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n <= 0 || n > most) return std::nullopt;
    return n;
}

int runJobs(const Arguments& args) {
    const Command& self = *findCommand("jobs");
    int64_t pollMs = kPollMs;
    QueueSettings s;
    if (!args.empty()) return usageError(self, "it takes no operands: " + args[0]);
    if (args.has("--list"))
        return args.flags().size() == 1 ? listJobs(std::cout) : usageError(self, "--list goes alone");
    constexpr int64_t kAny = std::numeric_limits<int32_t>::max();
    // A number flag's value, in [1, most]; false when it is given and is not one.
    auto number = [&](std::string_view flag, auto& out, int64_t most) {
        const std::optional<std::string> text = args.value(flag);
        if (!text) return true;
        const auto n = wholeNumber(*text, most);
        if (n) out = static_cast<std::remove_reference_t<decltype(out)>>(*n);
        return n.has_value();
    };
    const bool drain = args.has("--drain");
    if (const int64_t most = longestLease(); !number("--lease", s.leaseSeconds, most))
        return usageError(self, "--lease needs a number of seconds above 0 and at most " + std::to_string(most) +
                                    " (a lease's end is kept in seconds since 1970, in 64 bits)");
    if (!number("--poll", pollMs, kAny)) return usageError(self, "--poll needs a number of milliseconds above 0");
    if (!number("--max-runs", s.maxRuns, kAny)) return usageError(self, "--max-runs needs a number above 0");
    // Every connection of the server and of its jobs opens only on a database with the queue's tables:
    // another database in its place (a foreign SQLite file, a schema without them) is waited out as
    // trouble, and no job fails on a table it cannot find there.
    db::requireTables({"SY_CODA_ELAB", "SY_STATO_ELAB", "SY_TRACE"});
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
    // The first connection is made by the first step: a database that is
    // down, missing or locked at start is waited for as later on.
    std::unique_ptr<db::Connection> conn;
    Backoff backoff;
    bool unavailable = false;
    // Runs `step` on the server's connection until the database lets it
    // through; false when the server was stopped first, or when a draining
    // server gave the database up.
    auto withDatabase = [&](auto&& step) {
        while (true) {
            try {
                reconnect(conn);
                step(*conn);
                backoff.reset();
                return true;
            } catch (const ComError& e) {
                if (!databaseTrouble(e.number())) throw;
                conn.reset();
                if (stopRequested) return false;
                if (drain && backoff.waitedMs() >= kDrainGivesUpMs) {
                    say("the database could not be used for " + std::to_string(backoff.waitedMs() / 1000) + " s (" +
                        e.description() + "); the draining server gives up");
                    unavailable = true;
                    return false;
                }
                backoff.wait(e.description());
            }
        }
    };
    status("jobs: worker " + s.worker + " waiting");
    std::string awaited;  // the job a draining server last said it waits for
    while (!stopRequested) {
        std::optional<ClaimedJob> job;
        std::optional<PendingJob> pending;
        if (!withDatabase([&](db::Connection& c) {
                for (int32_t id : failExhausted(c, s)) {
                    ++failed;
                    trace("orvhost jobs | job " + std::to_string(id) + " failed | the job's lease expired in each of its " +
                          std::to_string(s.maxRuns) + " runs");
                    status("jobs: job " + std::to_string(id) + " failed: its lease expired in each of its runs; " +
                           counts());
                }
                job = claim(c, s);
                pending = !job && drain ? stillToFinish(c) : std::nullopt;
            }))
            break;
        if (!job && drain && !pending) break;
        if (!job) {
            // A draining server says which job it waits for: one another server holds, or one whose
            // report is still to print after its server went.
            if (pending && pending->state != "Q") {
                const std::string line = "jobs: waiting for job " + std::to_string(pending->id) +
                                         (pending->state == "P" ? " (its report still to print" : " (running") +
                                         (pending->worker.empty() ? "" : " in " + pending->worker) + ")";
                if (line != awaited) status(line);
                awaited = line;
            }
            for (int64_t waited = 0; waited < pollMs && !stopRequested; waited += 50)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        awaited.clear();
        status("jobs: job " + std::to_string(job->id) + " (" + job->progId + ", run " + std::to_string(job->runs) +
               ") running; " + counts());
        Outcome out;
        {
            Heartbeat beat(s, *job);
            out = runJob(*job, holdCondition(s, *job));
        }
        // The row as the run left it tells what committed (job_end.h).
        std::string state;
        if (!withDatabase([&](db::Connection& c) { state = stateOf(c, s, *job); })) break;
        JobEnd end = endOf(out, state, job->runs < s.maxRuns);
        // A run that goes back to the queue (a print job whose work committed, to a run that only
        // prints) makes the next claim wait as after any trouble, so that a database out of use
        // does not spend the job's runs at once.
        if (end.kind == JobEnd::Requeue) {
            bool back = false;
            if (!withDatabase([&](db::Connection& c) { back = requeue(c, s, *job, end.giveBack); })) break;
            if (back) {
                say("job " + std::to_string(job->id) + " stopped for the database (" + end.esito +
                    "); it goes back to the queue");
                status("jobs: job " + std::to_string(job->id) + " back in the queue; " + counts());
                backoff.wait(end.esito);
                continue;
            }
            end = {JobEnd::NotOwn};
        }
        bool own = false, finished = false;
        if (end.kind == JobEnd::Finish &&
            !withDatabase([&](db::Connection& c) {
                if (!finished) {
                    own = finish(c, s, *job, state, end.done, end.esito);
                    finished = true;
                }
                if (own && end.record) recordFailure(c, job->id, end.esito);
                end.record = false;
            }))
            break;
        if (!own) {
            say("job " + std::to_string(job->id) + " was taken over by another worker (its lease expired)");
            continue;
        }
        if (end.done) {
            ++done;
            if (!end.esito.empty()) say("job " + std::to_string(job->id) + " done: " + end.esito);
        } else {
            ++failed;
            trace("orvhost jobs | job " + std::to_string(job->id) + " failed | " + end.esito);
        }
        status("jobs: job " + std::to_string(job->id) + (end.done ? " done" : " failed: " + end.esito) + "; " +
               counts());
    }
    if (tty) std::cout << "\n";
    // A draining server that leaves a scheduled job says when it is due, in local time.
    if (drain && !unavailable) {
        std::optional<ScheduledJob> next;
        try {
            reconnect(conn);
            next = nextScheduled(*conn);
        } catch (const ComError&) {  // the summary goes without it
        }
        if (next) std::cout << "jobs: job " << next->id << " is scheduled for " << localText(next->due) << "\n";
    }
    std::cout << "jobs: " << counts() << (stopRequested ? " (stopped)" : unavailable ? " (database unavailable)" : "")
              << "\n";
    if (unavailable) return kExitUnavailable;
    return drain && failed > 0 ? kExitFailed : kExitOk;
}

const bool jobsAdded = addCommand({"jobs", "jobs [--list] [--drain] [--lease SECONDS] [--poll MS] [--max-runs N]",
                               "the background server: runs the queued jobs of the company database when they are due "
                               "(--list: lists them)",
                               &runJobs, [] {
                                   const QueueSettings d;
                                   return detailLine("--list", "list the queue's jobs (state, form, company, times, "
                                                               "runs, outcome, phases) and end; it goes alone") +
                                          detailLine("--drain", "end when no job is due or running; exit 1 when a "
                                                                "job failed") +
                                          detailLine("--lease SECONDS", "how long a job stays this server's between "
                                                                        "renewals (default " +
                                                                            std::to_string(d.leaseSeconds) + ")") +
                                          detailLine("--poll MS", "how often an idle server looks for due jobs "
                                                                  "(default " + std::to_string(kPollMs) + ")") +
                                          detailLine("--max-runs N", "the runs a job gets before it is failed "
                                                                     "(default " + std::to_string(d.maxRuns) + ")");
                               },
                               kJobsFlags});

}  // namespace
}  // namespace orv::host
