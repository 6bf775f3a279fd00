#include "masterdata/customers/customer_filler.h"

#include "framework/correlation/record_fields.h"
#include "masterdata/customers/customer_tables.h"
#include "masterdata/details/foreign_account.h"
#include "platform/com/vb.h"

namespace orv::masterdata {

using namespace orv::framework;
namespace {
// The whole foreign account number is a working column of no table: a
// document that carries it has it split by the save; one that carries only
// the two stored parts has the whole rebuilt from them, so the save stores
// what the document holds either way.
void foreignAccount(ado::Recordset& row, const Variant& whole, std::string_view iban, std::string_view bban) {
    if (!vb::textOf(whole).empty())
        setField(row, "cod_conto_estero", whole);
    else if (foreign_account::isForeign(row))
        foreign_account::compose(row, iban, bban);
}
void recordAccount(ado::Recordset& row, const Variant& whole) { foreignAccount(row, whole, "sig_iban1", "sig_bban1"); }
void bankAccount(ado::Recordset& row, const Variant& whole) { foreignAccount(row, whole, "sig_iban", "sig_bban"); }

constexpr FillerElement kCustomerElements[] = {
    {"CO_CLIFOR", 0, true, false, "cod_conto_estero", recordAccount},
    {"CO_CLIFOR_PIACONT", 1, false},
    {"CO_CLIFOR_SALDI_V", 2, false},
    {"CO_CLIFOR_ESER", 3, false},
    // A new record comes with its progressive-totals row: an insertion fills
    // it instead of adding a second row of the same key.
    {"CO_CLIFOR_PROG", 4, false, true},
    {"CO_DICH_INT", 5, false},
    // The bank rows, the main bank's among them, keep their own keys: an
    // update finds each by it, also the main bank's that the read hides.
    {"CO_CLIFOR_BANCHE", 6, false, false, "cod_conto_estero", bankAccount, true},
};
}  // namespace

const FillerData kCustomerFiller{"clsCrCliForXML", "ORVBGAnag.clsCrCliForXML",
                                 guid("{160FB939-125D-46A6-BA4B-2E62F09ABC84}"), "ORVBGAnag.clsCrCliFor", "cod_clifor",
                                 kCustomerElements, customer_data::kRecord};


}  // namespace orv::masterdata

template class orv::framework::XmlFiller<orv::masterdata::kCustomerFiller>;
