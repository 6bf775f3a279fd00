// The listing of the job queue that `orvhost jobs --list` prints: each job of
// the company database (SY_CODA_ELAB) with its state, form, company, times,
// runs, outcome and phases in words, and the controls it was queued with.
#pragma once

#include <iosfwd>

namespace orv::host {

// Prints the queue's jobs, oldest first, and a line of counts; the exit status.
// The database is opened read-only, and must exist.
int listJobs(std::ostream& out);

}  // namespace orv::host
