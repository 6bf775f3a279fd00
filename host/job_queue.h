// The job queue of the company database (SY_CODA_ELAB) as the background
// server works it. A worker claims the oldest job that is queued, or running
// under a lease that has expired, in one statement (on PostgreSQL the row is
// taken with FOR UPDATE SKIP LOCKED, so workers never wait for one another
// and never take the same job; on SQLite the statement holds the database's
// write lock). A claim sets the lease's end and counts the run; the worker
// renews the lease while the job runs and ends it with the outcome, but only
// while the job is still its own. A job whose lease expired too often is
// marked failed instead of being run again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "suite/db/engine.h"

namespace orv::host {

struct ClaimedJob {
    int32_t id = 0;
    std::string progId;  // the frame's ProgID, as stored
    int32_t runs = 0;    // runs begun, this one included
};

struct QueueSettings {
    std::string worker;    // this worker's name: host and process
    int32_t leaseSeconds = 60;
    int32_t maxRuns = 3;   // runs begun before a job whose lease keeps expiring is failed
};

// Seconds since 1970, as the lease column holds them.
int64_t nowSeconds();

// Fails the jobs whose lease expired after their last allowed run; the number failed.
int64_t failExhausted(db::Connection& c, const QueueSettings& s);
std::optional<ClaimedJob> claim(db::Connection& c, const QueueSettings& s);
// False when the job is no longer this worker's.
bool renew(db::Connection& c, const QueueSettings& s, int32_t id);
bool finish(db::Connection& c, const QueueSettings& s, int32_t id, bool done, const std::string& esito);
// One status record of a job that the frame could not record itself.
void recordFailure(db::Connection& c, int32_t id, const std::string& why);

}  // namespace orv::host
