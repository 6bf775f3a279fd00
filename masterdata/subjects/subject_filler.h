// ORVBGAnag.clsCrAnagraficheXML, the subject filler: the document's
// "CA_ANAGRAFICHE" element goes into the master row of the subject record,
// each contact and delegation into its row (on an update the row with the
// same key, else a new one), and each closed history period into its row.
// The open period is never filled from XML: the save makes it itself, from
// the subject's own start date.
#pragma once

#include "framework/correlation/xml_filler.h"

namespace orv::masterdata {

using namespace orv::framework;

extern const FillerData kSubjectFiller;
using clsCrAnagraficheXML = XmlFiller<kSubjectFiller>;

}  // namespace orv::masterdata

extern template class orv::framework::XmlFiller<orv::masterdata::kSubjectFiller>;
