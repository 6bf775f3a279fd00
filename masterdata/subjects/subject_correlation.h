// clsCrAnagrafiche: the subject correlation, a subject with its history
// periods, contacts and intra-community delegations. The template's frame
// with the subject's own save steps (the action adjustments, the detail-key
// fill, the object parameters, the subject row's preparation, the history
// periods, the contacts and delegations taking the subject's final code) and
// delete steps (every history period shown, the CRM prospect unlinked).
#pragma once

#include "masterdata/subjects/correlation_frame.h"
#include "masterdata/subjects/correlation_object.h"
#include "masterdata/subjects/subject_tables.h"

namespace orv::masterdata {

class SubjectFrame : public CorrelationFrame {
public:
    explicit SubjectFrame(const CorrelationDescriptor& d) : CorrelationFrame(d) {}

    // The history periods brought in line with the subject row (recordsets 0
    // and 1); a failure becomes one entry of `errori`. `precedente` is the
    // stored start date before the save (0 for none).
    void aggiornaStorico(Variant& recordsets, Variant& errori, double precedente);
    // The master's code in every detail row whose code is empty.
    void valorizzaChiaviDettaglio(Variant& recordsets);

protected:
    void adjustBeforeTrap(SaveState& s) override;
    void adjustAfterInit(SaveState& s) override;
    void fillDetailKeys(SaveState& s) override { valorizzaChiaviDettaglio(s.working); }
    void prepareBeforeChecks(SaveState& s) override;
    void prepareRows(SaveState& s) override;
    void writeTables(SaveState& s) override;
    void beforeTableCall(SaveState& s, size_t i, ado::Recordset& rs) override;
    void beforeDeleteHook(Variant& recordsets) override;
    void afterTableDeletes(Variant& tr, Variant& copies) override;

private:
    // State of the save in progress (one call at a time).
    bool forcedRequery_ = false;
    bool gestCrm_ = false;
    bool aggiornaProspect_ = true;
    double previousStart_ = 0;
    Variant codeBefore_;  // the subject's code as the caller gave it
    Variant subjectCode_;  // the code the contacts receive
};

using clsCrAnagrafiche = Correlation<kAnagrafiche, SubjectFrame>;

}  // namespace orv::masterdata
