// ORVBGTfRedditi, the income-data transfer job, as a recording stand-in: its
// frame and end step are the batch frame's; its correlation clsCrTfRedditi
// takes the 45 controls of the income-transfer form and, in its run, writes
// one trace line per selected company saying what it would transfer (tax
// period, declarations ticked, options, the export to the external product);
// its multi-company object hands out the job's parameters and default
// controls, presets the controls for a run another application starts, reads
// the company list of the subject range and runs the job frame for the
// selected companies.
#pragma once

#include "batch/deliverable.h"
#include "batch/job_correlation.h"

namespace orv::batch {

inline constexpr Deliverable kTfRedditi{
    "ORVBGTfRedditi", "ORVBGTfRedditi.clsElabora", "ORVBGTfRedditi.clsCrTfRedditi",
    "ORVBGTfRedditi.clsFineElabora", "ORVBGTfRedditi.clsMultiAzi",
    guid("{7D3A1E60-2B4C-4F8E-9A17-3C5D6E7F8A91}"), guid("{7D3A1E60-2B4C-4F8E-9A17-3C5D6E7F8A92}"),
    guid("{7D3A1E60-2B4C-4F8E-9A17-3C5D6E7F8A93}"), guid("{7D3A1E60-2B4C-4F8E-9A17-3C5D6E7F8A94}"), false};

class TfRedditiJob : public JobCorrelation {
public:
    TfRedditiJob();
    bool Elabora(JobArgs& a);

private:
    void run(JobArgs& a);
};

class clsCrTfRedditi final : public JobCorrelationClass<clsCrTfRedditi, TfRedditiJob> {
public:
    static const ClassInfo& classInfo();
};

// ORVBGTfRedditi.clsMultiAzi (the C++ name keeps it apart from the VAT giro's class of that name).
class clsMultiAziRedditi final : public DispatchObject<clsMultiAziRedditi, IDispatch> {
public:
    static const ClassInfo& classInfo();
    Variant TornaParametriMultiAzi(Variant& transazione, Variant& infoSystem);
    // The correlation's controls, text and list keys empty but the tax period (last year), the boxes "0".
    Variant TornaControlliMultiAzi(Variant& transazione, Variant& infoSystem);
    // The companies of the session (see listaAziende), none ticked, with their VAT groups.
    Variant LeggiAziende(Variant& transazione, Variant& infoSystem, Variant& controlli);
    // A run another application starts: its year becomes the tax period and
    // a studies processing ticks Studi di settore.
    void ImpostaControlliChiamante(Variant& controlli, const std::string& numEsercizio, const std::string& prgElabStudi);
};

}  // namespace orv::batch
