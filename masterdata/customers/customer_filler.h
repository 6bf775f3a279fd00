// ORVBGAnag.clsCrCliForXML, the customer/supplier filler: the document's
// "CO_CLIFOR" element goes into the master row of the record, the account,
// balance, turnover, progressive-totals and declaration elements into rows of
// their tables (on an update the row with the same key, else a new one; the
// totals element of an insertion fills the totals row the new record already
// holds), and the bank rows by their own key, the main bank's included. The
// whole foreign account number the document carries is split by the save; a
// document without it keeps the two parts it carries.
#pragma once

#include "framework/correlation/xml_filler.h"

namespace orv::masterdata {

using namespace orv::framework;

extern const FillerData kCustomerFiller;
using clsCrCliForXML = XmlFiller<kCustomerFiller>;

}  // namespace orv::masterdata

extern template class orv::framework::XmlFiller<orv::masterdata::kCustomerFiller>;
