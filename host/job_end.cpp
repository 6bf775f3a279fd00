#include "host/job_end.h"

namespace orv::host {

namespace {

JobEnd decide(const Outcome& out, const std::string& state, bool runsLeft) {
    if (state.empty()) return {JobEnd::NotOwn};
    const bool stopped = !out.ok && out.trouble;
    if (state == "D") {
        // The work committed under the run's hold: the job is done, whatever failed after.
        if (out.ok && out.esito.empty()) return {JobEnd::Finish, true, ""};
        if (stopped) return {JobEnd::Finish, true, "the work committed; then the database failed: " + out.esito};
        return {JobEnd::Finish, true, "the work committed; a step after it failed: " + out.esito};
    }
    if (state == "P") {
        if (stopped) return {JobEnd::Requeue, false, out.esito, false, true};
        if (out.ok && out.esito.empty()) return {JobEnd::Finish, true, ""};
        if (out.ok) return {JobEnd::Finish, true, "the report was printed; a step after it failed: " + out.esito};
        return {JobEnd::Finish, false, "the work committed, but the report was not printed: " + out.esito};
    }
    // R: none of the work is in the database.
    if (stopped) return {JobEnd::Requeue, false, out.esito, false, true};
    if (out.ok && out.held) {
        const std::string lost = "the work committed, but the database no longer holds its commit";
        if (runsLeft) return {JobEnd::Requeue, false, lost};
        return {JobEnd::Finish, false, lost + "; the job is not run again"};
    }
    if (out.ok) return {JobEnd::Finish, false, "the job ended without committing its work" +
                                                   (out.esito.empty() ? std::string() : ": " + out.esito)};
    return {JobEnd::Finish, false, out.esito};
}

}  // namespace

JobEnd endOf(const Outcome& out, const std::string& state, bool runsLeft) {
    JobEnd end = decide(out, state, runsLeft);
    // A frame that ran and failed closed the job with errors itself; an "ok" run
    // that ends F (its commit missing or lost) and a frame that never ran did not.
    end.record = end.kind == JobEnd::Finish && !end.done && !(out.recorded && !out.ok);
    return end;
}

}  // namespace orv::host
