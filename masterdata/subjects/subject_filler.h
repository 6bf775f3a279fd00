// ORVBGAnag.clsCrAnagraficheXML, the subject filler: the document's
// "CA_ANAGRAFICHE" element goes into the master row of the subject record;
// contacts, history periods and delegations are never filled from XML.
#pragma once

#include "framework/correlation/xml_filler.h"

namespace orv::masterdata {

extern const FillerData kSubjectFiller;
using clsCrAnagraficheXML = XmlFiller<kSubjectFiller>;
extern template class XmlFiller<kSubjectFiller>;

}  // namespace orv::masterdata
