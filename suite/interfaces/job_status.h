// The status records of a job (SY_STATO_ELAB.cod_stato1, cod_stato2): the two
// codes the job frame records after each of its phases, and the pair of a job
// that the job server closes with errors. The codes are stored as these texts.
#pragma once

#include <string_view>

namespace orv {

enum class JobStatus {
    Reloaded,          // reload on the background server
    Validated,         // validation
    Queued,            // queueing
    MultiCompany,      // multi-company run
    WhereClause,       // where clause
    Formulas,          // formulas
    Run,               // run
    Printed,           // print/export, successful
    NotPrinted,        // print/export, not successful
    Ended,             // end step
    ClosedWithErrors,  // closed by the job server or ChiudiConErrori
};

struct JobStatusCodes {
    std::string_view first, second;
};

constexpr JobStatusCodes statusCodes(JobStatus s) {
    switch (s) {
    case JobStatus::Reloaded: return {"0", "9"};
    case JobStatus::Validated: return {"0", "2"};
    case JobStatus::Queued: return {"0", "1"};
    case JobStatus::MultiCompany: return {"6", "8"};
    case JobStatus::WhereClause: return {"0", "3"};
    case JobStatus::Formulas: return {"0", "4"};
    case JobStatus::Run: return {"0", "5"};
    case JobStatus::Printed: return {"0", "6"};
    case JobStatus::NotPrinted: return {"0", "0"};
    case JobStatus::Ended: return {"0", "7"};
    case JobStatus::ClosedWithErrors: return {"9", "E"};
    }
    return {};
}

}  // namespace orv
