#include "host/job_queue.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "platform/com/vb.h"
#include "suite/background/schedule_time.h"
#include "suite/interfaces/job_status.h"

namespace orv::host {

constexpr int64_t kLatest = std::numeric_limits<int64_t>::max();
// The print step's bit of a job's action word.
constexpr int32_t kPrintBit = 0x20;

namespace {

// What ORV_JOBS_CLOCK says: nothing (the machine's clock), a time of its own
// ("2000000000"), or a skew of the machine's clock ("+3600", "-3600").
struct ClockSetting {
    bool set = false;    // the file gives the time
    bool skew = false;   // the file gives an offset from the machine's clock
    int64_t value = 0;
};

ClockSetting clockSetting() {
    const char* file = std::getenv("ORV_JOBS_CLOCK");
    if (!file || !*file) return {};
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    while (end > begin && (end[-1] == '\n' || end[-1] == ' ')) --end;
    const bool skew = begin < end && (*begin == '+' || *begin == '-');
    const bool minus = skew && *begin == '-';
    if (skew) ++begin;
    int64_t value = 0;
    const auto [at, ec] = std::from_chars(begin, end, value);
    if (!in || ec != std::errc() || at != end || value < 0)
        throw ComError(vberr::InvalidCall,
                       std::string("the job server's clock ") + file +
                           " (ORV_JOBS_CLOCK) does not hold a number of seconds since 1970, nor a skew of the "
                           "machine's clock (+N or -N seconds)",
                       "orvhost");
    return {!skew, skew, minus ? -value : value};
}

int64_t machineSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

int64_t nowSeconds() {
    const ClockSetting c = clockSetting();
    if (c.set) return c.value;
    return c.skew ? machineSeconds() + c.value : machineSeconds();
}

int64_t longestLease() { return kLatest - nowSeconds(); }

int64_t leaseEnd(int64_t now, int64_t lease) { return lease > kLatest - now ? kLatest : now + lease; }

namespace {

// A time in seconds as the lease column holds it: 64 bits, carried as text
// into a CAST (the values of the database service are 32-bit integers).
Variant seconds(int64_t s) { return Variant(std::to_string(s)); }
constexpr const char* kSeconds = "CAST(? AS BIGINT)";

// The time before which a scheduled job is not run: now, in UTC as schedules are kept.
Variant dueBy(int64_t now) { return Variant(background::utcDate(now)); }

// The run of this worker: its job, its name and the run's number.
constexpr const char* kOwnRun = "prg_elab = ? AND cod_worker = ? AND num_tentativi = ?";
std::vector<Variant> ownRun(const QueueSettings& s, const ClaimedJob& job) {
    return {Variant(job.id), Variant(s.worker), Variant(job.runs)};
}

std::vector<Variant> with(std::vector<Variant> head, const std::vector<Variant>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// A time as an operand of a statement, with the values it binds.
struct Operand {
    std::string sql;
    std::vector<Variant> values;
};

// Whether the leases are timed by the database's clock: on PostgreSQL,
// unless a test set the queue's clock; servers whose own clocks disagree
// then agree on every lease. On SQLite (one machine) the machine's clock.
bool databaseClock(const db::Connection& c) {
    return c.engine() == db::Engine::PostgreSQL && !clockSetting().set;
}
constexpr const char* kDatabaseNow = "CAST(FLOOR(EXTRACT(EPOCH FROM clock_timestamp())) AS BIGINT)";

// Now, in seconds since 1970, as the leases are timed.
Operand leaseNow(const db::Connection& c) {
    if (databaseClock(c)) return {kDatabaseNow, {}};
    return {kSeconds, {seconds(nowSeconds())}};
}

// The end of a lease of `lease` seconds from now; the latest time the column
// holds when the sum is beyond it.
Operand leaseEndFromNow(const db::Connection& c, int64_t lease) {
    if (databaseClock(c))
        return {std::string("(LEAST(") + kDatabaseNow + ", " + kSeconds + ") + " + kSeconds + ")",
                {seconds(kLatest - lease), seconds(lease)}};
    return {kSeconds, {seconds(leaseEnd(nowSeconds(), lease))}};
}

}  // namespace

std::string exhaustedWhy(const QueueSettings& s, bool printPending) {
    const std::string runs = std::to_string(s.maxRuns);
    return printPending ? "the job's work committed, but its lease expired in each of its " + runs +
                              " runs before its report was printed; it is not run again"
                        : "the job's lease expired in each of its " + runs + " runs; it is not run again";
}

std::vector<int32_t> failExhausted(db::Connection& c, const QueueSettings& s) {
    const bool pg = c.engine() == db::Engine::PostgreSQL;
    const std::string ran = exhaustedWhy(s, false), printed = exhaustedWhy(s, true);
    const Operand now = leaseNow(c);
    const std::vector<Variant> p =
        with(with({Variant(printed), Variant(ran), Variant(vb::Now())}, now.values), {Variant(s.maxRuns)});
    // On PostgreSQL a row that a worker holds locked (its work committing) is left alone, not waited for.
    auto rows = c.query(std::string("UPDATE SY_CODA_ELAB SET des_esito = CASE WHEN ind_stato = 'P' THEN ? ELSE ? "
                                    "END, ind_stato = 'F', dat_fine = ?, cod_worker = NULL WHERE prg_elab IN (SELECT "
                                    "prg_elab FROM SY_CODA_ELAB WHERE ind_stato IN ('R', 'P') AND num_scadenza < ") +
                            now.sql + " AND num_tentativi >= ?" + (pg ? " FOR UPDATE SKIP LOCKED" : "") +
                            ") RETURNING prg_elab, des_esito",
                        p);
    std::vector<std::pair<int32_t, std::string>> failed;
    while (rows->next()) failed.emplace_back(vb::CLng(rows->value(0)), vb::CStr(rows->value(1)));
    rows.reset();
    std::vector<int32_t> ids;
    for (const auto& [id, why] : failed) {
        recordFailure(c, id, why);
        ids.push_back(id);
    }
    return ids;
}

std::optional<ClaimedJob> claim(db::Connection& c, const QueueSettings& s) {
    const bool pg = c.engine() == db::Engine::PostgreSQL;
    const Operand now = leaseNow(c), end = leaseEndFromNow(c, s.leaseSeconds);
    // A job whose lease expired is taken again only while it has runs left
    // (failExhausted fails the others): the claim never begins a run past the limit.
    // A print job whose work committed stays in P: the run only prints.
    const std::string pick = std::string(
                                 "SELECT prg_elab FROM SY_CODA_ELAB WHERE (ind_stato = 'Q' AND (dat_pianificata IS "
                                 "NULL OR dat_pianificata <= ?)) OR (ind_stato IN ('R', 'P') AND num_scadenza < ") +
                             now.sql + " AND num_tentativi < ?) ORDER BY prg_elab LIMIT 1" +
                             (pg ? " FOR UPDATE SKIP LOCKED" : "");
    const std::vector<Variant> p =
        with(with(with({Variant(s.worker)}, end.values), with({dueBy(nowSeconds())}, now.values)),
             {Variant(s.maxRuns)});
    auto rows = c.query(
        std::string("UPDATE SY_CODA_ELAB SET ind_stato = CASE WHEN ind_stato = 'P' THEN 'P' ELSE 'R' END, "
                    "cod_worker = ?, num_scadenza = ") +
            end.sql + ", num_tentativi = num_tentativi + 1 WHERE prg_elab = (" + pick +
            ") RETURNING prg_elab, cod_classe_elabora, num_tentativi, ind_stato",
        p);
    if (!rows->next()) return std::nullopt;
    ClaimedJob job{vb::CLng(rows->value(0)), vb::CStr(rows->value(1)), vb::CLng(rows->value(2)),
                   vb::CStr(rows->value(3)) == "P"};
    while (rows->next()) {
    }
    return job;
}

bool renew(db::Connection& c, const QueueSettings& s, const ClaimedJob& job) {
    const Operand end = leaseEndFromNow(c, s.leaseSeconds);
    return c.execute(std::string("UPDATE SY_CODA_ELAB SET num_scadenza = ") + end.sql + " WHERE " + kOwnRun +
                         " AND ind_stato IN ('R', 'P')",
                     with(end.values, ownRun(s, job))) == 1;
}

bool finish(db::Connection& c, const QueueSettings& s, const ClaimedJob& job, const std::string& from, bool done,
            const std::string& esito) {
    return c.execute(std::string("UPDATE SY_CODA_ELAB SET ind_stato = ?, des_esito = ?, dat_fine = ? WHERE ") +
                         kOwnRun + " AND ind_stato = ?",
                     with(with({Variant(done ? "D" : "F"), Variant(esito), Variant(vb::Now())}, ownRun(s, job)),
                          {Variant(from)})) == 1;
}

bool requeue(db::Connection& c, const QueueSettings& s, const ClaimedJob& job, bool giveBack) {
    // A print job whose work committed stays in P with its lease over: the next claim only prints.
    return c.execute(std::string("UPDATE SY_CODA_ELAB SET ind_stato = CASE WHEN ind_stato = 'P' THEN 'P' ELSE 'Q' "
                                 "END, cod_worker = NULL, num_scadenza = CASE WHEN ind_stato = 'P' THEN 0 END, "
                                 "num_tentativi = num_tentativi - ? WHERE ") +
                         kOwnRun + " AND ind_stato IN ('R', 'P')",
                     with({Variant(int32_t{giveBack ? 1 : 0})}, ownRun(s, job))) == 1;
}

std::string stateOf(db::Connection& c, const QueueSettings& s, const ClaimedJob& job) {
    auto rows = c.query(std::string("SELECT ind_stato FROM SY_CODA_ELAB WHERE ") + kOwnRun, ownRun(s, job));
    std::string state = rows->next() ? vb::CStr(rows->value(0)) : std::string();
    while (rows->next()) {
    }
    return state;
}

db::CommitCondition holdCondition(const QueueSettings& s, const ClaimedJob& job) {
    // A job that prints (the print bit of its action word) has its report still to make.
    return {std::string("UPDATE SY_CODA_ELAB SET ind_stato = CASE WHEN (num_azione & ") +
                std::to_string(kPrintBit) + ") <> 0 THEN 'P' ELSE 'D' END, dat_fine = ? WHERE " + kOwnRun +
                " AND ind_stato = 'R'",
            with({Variant(vb::Now())}, ownRun(s, job)),
            "the work of job " + std::to_string(job.id) + " is not committed: the job's lease expired and another "
                "worker took it over"};
}

void recordFailure(db::Connection& c, int32_t id, const std::string& why) {
    const JobStatusCodes closed = statusCodes(JobStatus::ClosedWithErrors);
    const std::vector<Variant> p{Variant(id), Variant(vb::Now()), Variant(std::string(closed.first)),
                                 Variant(std::string(closed.second)), Variant(why)};
    c.execute("INSERT INTO SY_STATO_ELAB (prg_elab, dat_stato, cod_stato1, cod_stato2, des_stato) "
              "VALUES (?, ?, ?, ?, ?)",
              p);
}

std::optional<PendingJob> stillToFinish(db::Connection& c) {
    // A job running (R) or whose report is still to print (P), under any lease, and a queued job that is due.
    auto rows = c.query("SELECT prg_elab, ind_stato, cod_worker FROM SY_CODA_ELAB WHERE ind_stato IN ('R', 'P') OR "
                        "(ind_stato = 'Q' AND (dat_pianificata IS NULL OR dat_pianificata <= ?)) ORDER BY prg_elab "
                        "LIMIT 1",
                        std::vector<Variant>{dueBy(nowSeconds())});
    std::optional<PendingJob> job;
    if (rows->next())
        job = PendingJob{vb::CLng(rows->value(0)), vb::CStr(rows->value(1)), vb::textOf(rows->value(2))};
    while (rows->next()) {
    }
    return job;
}

std::optional<ScheduledJob> nextScheduled(db::Connection& c) {
    auto rows = c.query("SELECT prg_elab, dat_pianificata FROM SY_CODA_ELAB WHERE ind_stato = 'Q' AND "
                        "dat_pianificata IS NOT NULL ORDER BY dat_pianificata, prg_elab LIMIT 1",
                        {});
    std::optional<ScheduledJob> next;
    if (rows->next()) next = ScheduledJob{vb::CLng(rows->value(0)), vb::CDate(rows->value(1))};
    while (rows->next()) {
    }
    return next;
}

}  // namespace orv::host
