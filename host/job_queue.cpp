#include "host/job_queue.h"

#include <chrono>
#include <limits>
#include <vector>

#include "platform/com/vb.h"

namespace orv::host {

int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int64_t longestLease() { return std::numeric_limits<int32_t>::max() - nowSeconds(); }

namespace {

// A time in seconds as the lease column holds it; the lease is bounded by longestLease.
Variant seconds(int64_t s) { return Variant(static_cast<int32_t>(s)); }

// The run of this worker: its job, its name and the run's number.
constexpr const char* kOwnRun = "prg_elab = ? AND cod_worker = ? AND num_tentativi = ?";
std::vector<Variant> ownRun(const QueueSettings& s, const ClaimedJob& job) {
    return {Variant(job.id), Variant(s.worker), Variant(job.runs)};
}

std::vector<Variant> with(std::vector<Variant> head, const std::vector<Variant>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

}  // namespace

std::vector<int32_t> failExhausted(db::Connection& c, const QueueSettings& s) {
    const bool pg = c.engine() == db::Engine::PostgreSQL;
    const std::string why = "the job's lease expired in each of its " + std::to_string(s.maxRuns) +
                            " runs; it is not run again";
    const std::vector<Variant> p{Variant(why), Variant(vb::Now()), seconds(nowSeconds()), Variant(s.maxRuns)};
    // On PostgreSQL a row that a worker holds locked (its work committing) is left alone, not waited for.
    auto rows = c.query(std::string("UPDATE SY_CODA_ELAB SET ind_stato = 'F', des_esito = ?, dat_fine = ?, "
                                    "cod_worker = NULL WHERE prg_elab IN (SELECT prg_elab FROM SY_CODA_ELAB WHERE "
                                    "ind_stato = 'R' AND num_scadenza < ? AND num_tentativi >= ?") +
                            (pg ? " FOR UPDATE SKIP LOCKED" : "") + ") RETURNING prg_elab",
                        p);
    std::vector<int32_t> failed;
    while (rows->next()) failed.push_back(vb::CLng(rows->value(0)));
    rows.reset();
    for (int32_t id : failed) recordFailure(c, id, why);
    return failed;
}

std::optional<ClaimedJob> claim(db::Connection& c, const QueueSettings& s) {
    const int64_t now = nowSeconds();
    const bool pg = c.engine() == db::Engine::PostgreSQL;
    const std::string pick = std::string(
                                 "SELECT prg_elab FROM SY_CODA_ELAB WHERE (ind_stato = 'Q' AND (dat_pianificata IS "
                                 "NULL OR dat_pianificata <= ?)) OR (ind_stato = 'R' AND num_scadenza < ?) ORDER BY "
                                 "prg_elab LIMIT 1") +
                             (pg ? " FOR UPDATE SKIP LOCKED" : "");
    const std::vector<Variant> p{Variant(s.worker), seconds(now + s.leaseSeconds), Variant(vb::Now()), seconds(now)};
    auto rows = c.query(
        "UPDATE SY_CODA_ELAB SET ind_stato = 'R', cod_worker = ?, num_scadenza = ?, "
        "num_tentativi = num_tentativi + 1 WHERE prg_elab = (" +
            pick + ") RETURNING prg_elab, cod_classe_elabora, num_tentativi",
        p);
    if (!rows->next()) return std::nullopt;
    ClaimedJob job{vb::CLng(rows->value(0)), vb::CStr(rows->value(1)), vb::CLng(rows->value(2))};
    while (rows->next()) {
    }
    return job;
}

bool renew(db::Connection& c, const QueueSettings& s, const ClaimedJob& job) {
    return c.execute(std::string("UPDATE SY_CODA_ELAB SET num_scadenza = ? WHERE ") + kOwnRun + " AND ind_stato = 'R'",
                     with({seconds(nowSeconds() + s.leaseSeconds)}, ownRun(s, job))) == 1;
}

bool finish(db::Connection& c, const QueueSettings& s, const ClaimedJob& job, bool done, const std::string& esito) {
    return c.execute(std::string("UPDATE SY_CODA_ELAB SET ind_stato = ?, des_esito = ?, dat_fine = ? WHERE ") +
                         kOwnRun + " AND ind_stato IN ('R', 'D')",
                     with({Variant(done ? "D" : "F"), Variant(esito), Variant(vb::Now())}, ownRun(s, job))) == 1;
}

bool requeue(db::Connection& c, const QueueSettings& s, const ClaimedJob& job) {
    return c.execute(std::string("UPDATE SY_CODA_ELAB SET ind_stato = 'Q', cod_worker = NULL, num_scadenza = NULL "
                                 "WHERE ") +
                         kOwnRun + " AND ind_stato = 'R'",
                     ownRun(s, job)) == 1;
}

std::string stateOf(db::Connection& c, const QueueSettings& s, const ClaimedJob& job) {
    auto rows = c.query(std::string("SELECT ind_stato FROM SY_CODA_ELAB WHERE ") + kOwnRun, ownRun(s, job));
    std::string state = rows->next() ? vb::CStr(rows->value(0)) : std::string();
    while (rows->next()) {
    }
    return state;
}

db::CommitCondition holdCondition(const QueueSettings& s, const ClaimedJob& job) {
    return {std::string("UPDATE SY_CODA_ELAB SET ind_stato = 'D', dat_fine = ? WHERE ") + kOwnRun +
                " AND ind_stato = 'R'",
            with({Variant(vb::Now())}, ownRun(s, job)),
            "the work of job " + std::to_string(job.id) + " is not committed: the job's lease expired and another "
                "worker took it over"};
}

void recordFailure(db::Connection& c, int32_t id, const std::string& why) {
    const std::vector<Variant> p{Variant(id), Variant(vb::Now()), Variant("9"), Variant("E"), Variant(why)};
    c.execute("INSERT INTO SY_STATO_ELAB (prg_elab, dat_stato, cod_stato1, cod_stato2, des_stato) "
              "VALUES (?, ?, ?, ?, ?)",
              p);
}

bool anyDueOrRunning(db::Connection& c) {
    auto rows = c.query("SELECT COUNT(*) FROM SY_CODA_ELAB WHERE ind_stato = 'R' OR (ind_stato = 'Q' AND "
                        "(dat_pianificata IS NULL OR dat_pianificata <= ?))",
                        std::vector<Variant>{Variant(vb::Now())});
    const bool any = rows->next() && vb::CLng(rows->value(0)) > 0;
    while (rows->next()) {
    }
    return any;
}

}  // namespace orv::host
