// clsCrSedi: one site of a subject (CA_SEDI) with its agent row (CO_SEDI_AGE).
// The template's frame with the site's own steps: a new record comes with a
// new row in both tables; the save never runs the key check, copies the site
// key into agent rows whose key is empty, numbers a site that has no number
// (through the validator, before any check), and between the two writes gives
// the site an agent row when it has none and the final site key to every
// pending agent row (an agent row under the site's key as read follows a
// changed key; one that names another site refuses the save). The update of a
// site from its CRM prospect is site_prospect.cpp.
#pragma once

#include <optional>
#include <string>

#include "framework/correlation/correlation_frame.h"
#include "framework/correlation/correlation_object.h"
#include "framework/correlation/hand_over.h"
#include "masterdata/sites/site_key.h"
#include "masterdata/sites/site_tables.h"

namespace orv::masterdata {

using namespace orv::framework;

class SiteFrame : public CorrelationFrame {
public:
    explicit SiteFrame(const CorrelationDescriptor& d) : CorrelationFrame(d) {}

    // The site's key into every agent row whose key columns are empty.
    void valorizzaChiaviDettaglio(Variant& recordsets);

    // The site linked to the prospect on the current row of `prospect` takes
    // its name, address, phones, mail, web address and free fields and is
    // saved in one transaction; failures are entries of `errori`, nothing is
    // raised once the services exist.
    void AggiornaCA_SEDICollegatoDaProspect(Variant& tr, const Variant& info, Variant& gestVal, int32_t azione,
                                            Variant& prospect, Variant& errori, Variant& warning, bool attiva,
                                            bool bloccanti, Variant& bag);

    template <class Self>
    static void addMembers(Members<Self>& b);

protected:
    void adjustAfterInit(SaveState& s) override;
    void fillDetailKeys(SaveState& s) override { valorizzaChiaviDettaglio(s.working); }
    void prepareBeforeChecks(SaveState& s) override;
    void writeTables(SaveState& s) override;
    bool newRowIn(size_t) const noexcept override { return true; }

private:
    void prepareAgentRows(SaveState& s, const std::optional<SiteKey>& readAs);
};

template <class Self>
void SiteFrame::addMembers(Members<Self>& b) {
    addProspectHandOver(b, "AggiornaCA_SEDICollegatoDaProspect", &SiteFrame::AggiornaCA_SEDICollegatoDaProspect);
}

using clsCrSedi = Correlation<kSedi, SiteFrame>;

}  // namespace orv::masterdata
