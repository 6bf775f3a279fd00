#include "masterdata/customers/customer_filler.h"

#include "masterdata/details/foreign_account.h"

namespace orv::masterdata {
namespace {
// A document carries the foreign account number as its two stored parts (the
// whole is a working column of no table): the whole follows the parts, so the
// save stores what the document holds.
void accountFromParts(ado::Recordset& row) {
    if (foreign_account::isForeign(row)) foreign_account::compose(row, "sig_iban1", "sig_bban1");
}

constexpr FillerElement kCustomerElements[] = {
    {"CO_CLIFOR", 0, true, false, accountFromParts},
    {"CO_CLIFOR_PIACONT", 1, false},
    {"CO_CLIFOR_SALDI_V", 2, false},
    {"CO_CLIFOR_ESER", 3, false},
    // A new record comes with its progressive-totals row: an insertion fills
    // it instead of adding a second row of the same key.
    {"CO_CLIFOR_PROG", 4, false, true},
    {"CO_DICH_INT", 5, false},
};
}  // namespace

const FillerData kCustomerFiller{"clsCrCliForXML", "ORVBGAnag.clsCrCliForXML",
                                 guid("{160FB939-125D-46A6-BA4B-2E62F09ABC84}"), "ORVBGAnag.clsCrCliFor", "cod_clifor",
                                 kCustomerElements};

template class XmlFiller<kCustomerFiller>;

}  // namespace orv::masterdata
