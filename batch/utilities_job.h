// clsCrUtilitaAzi, the company-utilities job: 28 check boxes in its controls
// bag; its run starts, in a fixed order, the stored procedure of each ticked
// utility through the menu database, or a routine of its own (the
// deferred-VAT invoice linking and the job-order balance check), all in one
// transaction: the caller's, or one the run begins and ends itself.
#pragma once

#include "batch/job_correlation.h"

namespace orv::batch {

class UtilitiesJob : public JobCorrelation {
public:
    UtilitiesJob();
    bool Elabora(JobArgs& a);

private:
    void run(JobArgs& a);
    void procedura(Variant& menu, Variant& tr, const char* nome, std::vector<Variant> valori);
    void quadraturaCommesse(Variant& menu, JobArgs& a);
    // The deferred-VAT linking of collections and payments to their invoices (deferred_vat.cpp).
    void AllineaIVAEsigDiffAPartite(JobArgs& a);
};

class clsCrUtilitaAzi final : public JobCorrelationClass<clsCrUtilitaAzi, UtilitiesJob> {
public:
    static const ClassInfo& classInfo();
};

}  // namespace orv::batch
