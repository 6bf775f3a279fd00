// ORVBGGenGiroIva, the VAT giro posting job, as a recording stand-in: its
// frame and end step are the batch frame's; its correlation clsCrGenGiroIva
// takes the 18 controls of the giro form and, in its run, writes one trace
// line per selected company saying what it would post or print (processing
// type, periods, options, registration date); clsMultiAzi hands out the
// job's parameters and default controls, reads the company list from
// SY_AZIENDE and runs the job frame for the selected companies.
#pragma once

#include "batch/deliverable.h"
#include "batch/job_correlation.h"

namespace orv::batch {

inline constexpr Deliverable kGenGiroIva{
    "ORVBGGenGiroIva", "ORVBGGenGiroIva.clsElabora", "ORVBGGenGiroIva.clsCrGenGiroIva",
    "ORVBGGenGiroIva.clsFineElabora", "ORVBGGenGiroIva.clsMultiAzi",
    guid("{5B1E7C42-93A0-4D6B-8F25-6A0C3E9D1B71}"), guid("{5B1E7C42-93A0-4D6B-8F25-6A0C3E9D1B72}"),
    guid("{5B1E7C42-93A0-4D6B-8F25-6A0C3E9D1B73}"), guid("{5B1E7C42-93A0-4D6B-8F25-6A0C3E9D1B74}"), false};

class GiroJob : public JobCorrelation {
public:
    GiroJob();
    bool Elabora(JobArgs& a);

private:
    void run(JobArgs& a);
};

class clsCrGenGiroIva final : public JobCorrelationClass<clsCrGenGiroIva, GiroJob> {
public:
    static const ClassInfo& classInfo();
};

// The multi-company runner of the posting.
class clsMultiAzi final : public DispatchObject<clsMultiAzi, IDispatch> {
public:
    static const ClassInfo& classInfo();
    Variant TornaParametriMultiAzi(Variant& transazione, Variant& infoSystem);
    Variant TornaControlliMultiAzi(Variant& transazione, Variant& infoSystem);
    Variant LeggiAziende(Variant& transazione, Variant& infoSystem, Variant& controlli);
};

}  // namespace orv::batch
