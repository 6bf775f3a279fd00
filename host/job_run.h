// One run of a claimed job, as the background server runs it: the job's
// frame is created again from the ProgID stored with the job and started as
// the background server starts it (it reloads the stored job); its work
// commits only under the run's hold (job_queue.h).
#pragma once

#include <string>

#include "host/job_queue.h"

namespace orv::host {

struct Outcome {
    bool ok = false;
    std::string esito;
    bool recorded = false;  // the frame ran and recorded the job's status itself
    bool trouble = false;   // it stopped for a busy or lost database
    bool held = false;      // the work's commit under the run's hold went through
};

// A database that is busy past its wait, or whose connection cannot be made or was lost.
bool databaseTrouble(int32_t number);

// Runs the job's frame; the work commits only under `hold`.
Outcome runJob(const ClaimedJob& job, const db::CommitCondition& hold);

}  // namespace orv::host
