// clsCrLanciaStampe, the report-launch job: no controls; its run adjusts, for
// the report of the menu sub-item being run, the where clause (fixed
// fragments chosen by the report's formulas, never a formula's value) and the
// formula collection that the print phase then uses. It writes nothing.
#pragma once

#include "batch/job_correlation.h"

namespace orv::batch {

class ReportLaunchJob : public JobCorrelation {
public:
    ReportLaunchJob();
    bool Elabora(JobArgs& a);

private:
    void adjust(JobArgs& a);
};

class clsCrLanciaStampe final : public JobCorrelationClass<clsCrLanciaStampe, ReportLaunchJob> {
public:
    static const ClassInfo& classInfo();
};

}  // namespace orv::batch
