// The customer/supplier and its CRM prospect: AggiornaCO_PROSPECTCollegato
// brings the linked CO_PROSPECT row up to date after every save and delete. A
// save copies a customer's commercial codes and free fields into it and marks
// it customer or supplier; a delete removes the mark of the record's kind. A
// customer's site prospects follow its mark.
// It works in the caller's transaction and never raises: a failure is one
// entry of the error list it is given.
#include <string_view>

#include "framework/correlation/hand_over.h"
#include "framework/correlation/record_fields.h"
#include "masterdata/customers/customer_correlation.h"
#include "suite/interfaces/error_entry.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"

namespace orv::masterdata {

using namespace orv::framework;

namespace {

// Customer columns the prospect takes, same name on both sides, in copy order.
constexpr std::string_view kProspectFromCustomer[] = {
    "cod_listino", "cod_zona", "cod_szona", "cod_banca1", "cod_agenzia1", "sig_ccbanc1", "cod_pag", "cod_vettore",
    "cod_mezzo_trasp", "cod_porto", "cod_agente", "ind_gruclifor", "cod_gruclifor", "des_campo_libero1",
    "des_campo_libero2", "des_campo_libero3", "des_campo_libero4", "des_campo_libero5", "des_campo_libero6",
    "val_campo_libero7", "val_campo_libero8", "val_campo_libero9", "val_campo_libero10", "val_campo_libero11",
    "dat_campo_libero12", "dat_campo_libero13"};
static_assert(std::size(kProspectFromCustomer) == 26);

// The customer mark of the site prospects of a prospect, one way or the other.
constexpr const char* kSitesBecomeCustomers =
    "UPDATE CO_PROSPECT SET flg_cliente = '1' WHERE flg_cliente = '0' AND guid_prospect IN "
    "(SELECT guid_prospect FROM CA_PROSPECT WHERE guid_prospect_sede = ?)";
constexpr const char* kSitesStopBeingCustomers =
    "UPDATE CO_PROSPECT SET flg_cliente = '0' WHERE flg_cliente = '1' AND guid_prospect IN "
    "(SELECT guid_prospect FROM CA_PROSPECT WHERE guid_prospect_sede = ?)";


}  // namespace

void CustomerFrame::AggiornaCO_PROSPECTCollegato(Variant& tr, const Ref<ado::Recordset>& master, int32_t azione,
                                                 Variant& errori, Variant& warning, const Variant& info,
                                                 bool bloccanti, bool cancella) {
    try {
        Ref<IclsDB> db = required<IclsDB>(createInstance("ORVDB.clsDB"));
        if (!master) throw vbError(vberr::ObjectVariableNotSet, "the customer/supplier recordset");
        const Variant guid = field(*master, "guid_prospect");
        if (guid.isBlank()) return;  // not linked to a prospect

        Ref<IBusinessObject> table = CreateObjectAs<IBusinessObject>("ORVBGCrm.clsbtCO_PROSPECT");
        Variant noBag = Variant::nothing();
        Ref<ado::Recordset> prospect = prospectRowOf(*table, "ORVVACrm.clsVaCO_PROSPECT", tr, guid, info, util());

        const Variant kindV = field(*master, "ind_clifor");
        const std::string kind = vb::textOf(kindV);
        if (kind == "C") {
            if (!cancella)
                for (std::string_view c : kProspectFromCustomer) setField(*prospect, c, field(*master, c));
            setField(*prospect, "flg_cliente", Variant(cancella ? "0" : "1"));
        } else if (kind == "F") {
            setField(*prospect, "flg_fornitore", Variant(cancella ? "0" : "1"));
        }
        prospect->setProperty("Unique Table", Variant("CO_PROSPECT"));
        // What the write reports stays in the lists; the site prospects follow all the same.
        prospect = table->Salva(tr, prospect, errori, azione, warning, Variant::nothing(), info, bloccanti,
                                Variant::missing(), "", noBag);
        if (kind == "C")
            db->EseguiSQL(tr, cancella ? kSitesStopBeingCustomers : kSitesBecomeCustomers, Variant(SafeArray::of({guid})));
        voteComplete();
    } catch (...) {
        appendErrorEntry(util(), msg(), errori, currentError(), Variant(int32_t{-1}), Variant(int32_t{0}));
    }
}

}  // namespace orv::masterdata
