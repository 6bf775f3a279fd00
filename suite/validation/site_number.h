// The number of a new site of a subject (the site validator's own operation):
// above every number the subject's sites in CA_SEDI hold, drawn from the
// counter "CA_SEDI.<subject>" of ORVBGProgr.clsBtCO_PROGNUM inside the caller's
// transaction, so concurrent callers never get the same number.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/variant.h"
#include "suite/interfaces/database_service.h"

namespace orv::validation {

// Error 5 for an empty subject code; a failure of the counter raises its entry.
// `inUse`: the highest number the caller's unsaved sites of the subject hold.
int32_t nextSiteNumber(IclsDB& db, Variant& transazione, const std::string& subject, const std::string& source,
                       int32_t inUse = 0);

// The new sites of a record (the pending rows of `sites`, CA_SEDI) that have
// no number get the next ones of their subject; a site without a subject code
// takes `subject`'s (the record's header) to draw from.
void numberNewSites(IclsDB& db, Variant& transazione, const Variant& sites, const Variant& subject,
                    const std::string& source);

}  // namespace orv::validation
