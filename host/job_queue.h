// The job queue of the company database (SY_CODA_ELAB) as the background
// server works it. A worker claims the oldest job that is due (queued with no
// time or a time that has come, in UTC), or running under a lease that has
// expired while it has runs left,
// in one statement (on PostgreSQL the row is taken with FOR UPDATE SKIP
// LOCKED, so workers never wait for one another and never take the same job;
// on SQLite the statement holds the database's write lock). A claim sets the
// lease's end and counts the run; the worker renews the lease while the job
// runs and ends it with the outcome, but only while the run is still its own.
// The job's work commits under the run's hold (holdCondition): the commit
// marks the job done in the same transaction (a job that prints: P, its work
// committed and its report still to print), and is refused once another
// worker took the job over, so the work of a job commits once. A print job
// whose run ended between its work and its report is taken again, after its
// lease, by a run that only prints. A job whose lease expired in its last
// allowed run is marked failed instead of being run again. Lease ends are
// seconds since 1970 in 64 bits, timed on PostgreSQL by the database's clock
// (servers whose clocks disagree agree on every lease) and on SQLite by the
// machine's, which its servers share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "suite/db/engine.h"
#include "suite/db/transaction.h"

namespace orv::host {

struct ClaimedJob {
    int32_t id = 0;
    std::string progId;  // the frame's ProgID, as stored
    int32_t runs = 0;    // runs begun, this one included
    bool workCommitted = false;  // a print job whose work committed in an earlier run: this one only prints
};

struct QueueSettings {
    std::string worker;    // this worker's name: host and process
    int64_t leaseSeconds = 60;
    int32_t maxRuns = 3;   // runs begun before a job whose lease keeps expiring is failed
};

// The job server's notion of now: seconds since 1970 (UTC), as the lease
// column holds them. When ORV_JOBS_CLOCK names a file, the number that file
// holds instead of the system clock (a test sets the time the server sees;
// it then times the leases on PostgreSQL as well), or with a sign the
// system clock skewed by that many seconds (a server whose clock is wrong).
int64_t nowSeconds();
// The longest lease whose end, from now, the lease column can hold.
int64_t longestLease();
// The end of a lease of `lease` seconds that begins at `now`; the latest time
// the column holds when the sum is beyond it.
int64_t leaseEnd(int64_t now, int64_t lease);

// Fails the jobs whose lease expired after their last allowed run, each with a
// status record that says why; the numbers of the jobs failed.
std::vector<int32_t> failExhausted(db::Connection& c, const QueueSettings& s);
std::optional<ClaimedJob> claim(db::Connection& c, const QueueSettings& s);
// False when the run is no longer this worker's.
bool renew(db::Connection& c, const QueueSettings& s, const ClaimedJob& job);
// Records the outcome of this worker's run on the job's row as the run found
// it (`from`: "R", "P" or "D"), done or failed. False when the run is no
// longer this worker's or the row is no longer in that state.
bool finish(db::Connection& c, const QueueSettings& s, const ClaimedJob& job, const std::string& from, bool done,
            const std::string& esito);
// Hands a run that could not go on for a busy, lost or full database back to
// the queue, due at once (a print job whose work committed, to a run that only
// prints); `giveBack`: the run does not count among the job's runs. False
// when the run is no longer this worker's or the job is done.
bool requeue(db::Connection& c, const QueueSettings& s, const ClaimedJob& job, bool giveBack);
// The state of this worker's run of the job ("R" running, "P" its work
// committed and its report to print, "D" done, …); "" when the run is no
// longer this worker's.
std::string stateOf(db::Connection& c, const QueueSettings& s, const ClaimedJob& job);
// The condition under which the run's work may commit: the run still holds
// the job; the commit marks it done.
db::CommitCondition holdCondition(const QueueSettings& s, const ClaimedJob& job);
// One status record of a job that the frame could not record itself.
void recordFailure(db::Connection& c, int32_t id, const std::string& why);
// A job still to finish, whatever its state: running, its report still to
// print (under a lease of this server or another) or queued and due.
struct PendingJob {
    int32_t id = 0;
    std::string state;   // "R", "P" or "Q"
    std::string worker;  // the server that holds it; "" when none
};
// The first job still to finish, if any: what a draining server waits for.
std::optional<PendingJob> stillToFinish(db::Connection& c);

struct ScheduledJob {
    int32_t id = 0;
    Date due{};  // UTC, as the queue keeps it
};
// The queued job that is due next by its schedule, if any.
std::optional<ScheduledJob> nextScheduled(db::Connection& c);

}  // namespace orv::host
