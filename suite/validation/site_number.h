// The number of a new site of a subject (the site validator's own operation):
// above every number the subject's sites in CA_SEDI hold, drawn from the
// counter "CA_SEDI.<subject>" of ORVBGProgr.clsBtCO_PROGNUM inside the caller's
// transaction, so concurrent callers never get the same number.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/variant.h"
#include "suite/db/database_service.h"

namespace orv::validation {

// Error 5 for an empty subject code; a failure of the counter raises its entry.
int32_t nextSiteNumber(IclsDB& db, Variant& transazione, const std::string& subject, const std::string& source);

}  // namespace orv::validation
