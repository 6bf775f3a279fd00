// clsCrSediDiverse: all the sites of one subject in one record: the subject
// as header (validated, never written by the save), its sites with their
// agent columns joined in, and their agent rows. The template's frame with
// its own save steps: no key check, the subject's code into sites and agent
// rows that have none, the second check pass over the sites and agent rows
// only, no before-save hook but the agent rows aligned with the pending sites,
// the sites written without re-read (a blocking warning stops the save
// there), the agent rows, and with a re-read all the subject's sites read back.
// Its delete removes the agent rows, the sites and the subject with the rows
// that belong to the subject alone (history, contacts, delegations).
#pragma once

#include "framework/correlation/correlation_frame.h"
#include "framework/correlation/correlation_object.h"
#include "masterdata/sites/site_tables.h"

namespace orv::masterdata {

using namespace orv::framework;

class SubjectSitesFrame : public CorrelationFrame {
public:
    explicit SubjectSitesFrame(const CorrelationDescriptor& d) : CorrelationFrame(d) {}

    // The header's code into every site and agent row whose code is empty.
    void valorizzaChiaviDettaglio(Variant& recordsets);
    // The agent rows brought in line with every pending site row: the agent row
    // of a deleted site deleted, one added for a site without, the four agent
    // values copied into an existing one (found under the site's key as read
    // when the site's key changed, and re-keyed). Traps nothing.
    void AllineaSediAgenti(Ref<ado::Recordset>& sites, Ref<ado::Recordset>& agents);

protected:
    // The pending sites of `sites` that have a subject but no number get the next ones.
    void numberNewSites(Variant& tr, ado::Recordset& sites);
    void adjustAfterInit(SaveState& s) override;
    void fillDetailKeys(SaveState& s) override { valorizzaChiaviDettaglio(s.working); }
    void prepareRows(SaveState& s) override;
    void writeTables(SaveState& s) override;
    bool callsBeforeSaveHook() const noexcept override { return false; }
    size_t secondPassFrom() const noexcept override { return 1; }
};

using clsCrSediDiverse = Correlation<kSediDiverse, SubjectSitesFrame>;

}  // namespace orv::masterdata
