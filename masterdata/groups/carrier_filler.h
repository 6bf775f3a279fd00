// ORVBGAnag.clsCrVettoriXML, the carrier filler: the document's "CO_VETTORI"
// element goes into the carrier row of the record, each "CO_VETTORI_MEZ"
// element into a vehicle row: one added on an insertion, the row with the
// same key on an update.
#pragma once

#include "framework/correlation/xml_filler.h"

namespace orv::masterdata {

using namespace orv::framework;

extern const FillerData kCarrierFiller;
using clsCrVettoriXML = XmlFiller<kCarrierFiller>;

}  // namespace orv::masterdata

extern template class orv::framework::XmlFiller<orv::masterdata::kCarrierFiller>;
