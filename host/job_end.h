// How a run's outcome and the job's row, as the run leaves it, decide the
// job's end. The row tells what committed: D (the work, by the run's hold),
// P (the work, with the report still to print), R (nothing of the work), ""
// (the run is no longer this server's). A job ends done only when its work's
// commit is there; a step that fails after that commit is told as such, and
// never undoes the job's end; a run the database stopped (busy, lost or full)
// goes back to the queue and does not count among the job's runs; a run whose
// commit the database lost goes back while the job has runs left.
#pragma once

#include <string>

#include "host/job_run.h"

namespace orv::host {

struct JobEnd {
    enum Kind { NotOwn, Requeue, Finish } kind = NotOwn;
    bool done = false;  // Finish: D, else F
    std::string esito;  // Finish: the outcome text the row keeps; Requeue: why the run goes back
    // Finish F: the job's "closed with errors" status record is still to be
    // written (every F end has one; a frame that ran and failed wrote its own).
    bool record = false;
    // Requeue: the run was stopped by the database and does not count among the job's runs.
    bool giveBack = false;
};

// The end of a run of `job` whose frame gave `out`, its row now in `state`.
JobEnd endOf(const Outcome& out, const std::string& state, bool runsLeft);

}  // namespace orv::host
