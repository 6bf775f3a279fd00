// ORVBGAnag.clsCrSediXML, the site filler: the document's "CA_SEDI" element
// goes into the site row of the record, each "CO_SEDI_AGE" element into an
// agent row: the new one of a new record for the first, a row added for
// any other, the row with the same key on an update.
#pragma once

#include "framework/correlation/xml_filler.h"

namespace orv::masterdata {

using namespace orv::framework;

extern const FillerData kSiteFiller;
using clsCrSediXML = XmlFiller<kSiteFiller>;

}  // namespace orv::masterdata

extern template class orv::framework::XmlFiller<orv::masterdata::kSiteFiller>;
