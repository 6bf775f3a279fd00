// AggiornaCA_SEDICollegatoDaProspect of clsCrSedi updates a site from its CRM
// prospect: the site that carries the prospect's GUID is read, takes the
// prospect's name, address, phones, mail, web address and free fields, and is
// saved with every check, in the caller's transaction or one of its own.
#include <string_view>
#include <utility>

#include "framework/correlation/hand_over.h"
#include "framework/correlation/record_fields.h"
#include "masterdata/sites/site_correlation.h"
#include "platform/com/class_registry.h"

namespace orv::masterdata {

using namespace orv::framework;

namespace {

// Site column and the prospect column it takes, in copy order.
constexpr std::pair<std::string_view, std::string_view> kSiteFromProspect[] = {
    {"des_sede", "des_ragsoc"},
    {"des_indir", "des_indir_res"},
    {"cod_localita", "cod_localita_res"},
    {"des_localita", "des_localita_res"},
    {"cod_cap", "cod_cap_res"},
    {"sig_prov", "sig_prov_res"},
    {"cod_naz", "cod_naz_res"},
    {"sig_tel", "sig_tel_res"},
    {"sig_tel1", "sig_tel1_res"},
    {"sig_tel2", "sig_tel2_res"},
    {"sig_fax", "sig_fax_res"},
    {"sig_fax1", "sig_fax1_res"},
    {"des_email1", "des_email1"},
    {"des_email2", "des_email2"},
    {"des_url", "des_url"},
    {"des_campo_libero1", "des_campo_libero1"},
    {"des_campo_libero2", "des_campo_libero2"},
    {"des_campo_libero3", "des_campo_libero3"},
    {"des_campo_libero4", "des_campo_libero4"},
    {"des_campo_libero5", "des_campo_libero5"},
    {"des_campo_libero6", "des_campo_libero6"},
    {"val_campo_libero7", "val_campo_libero7"},
    {"val_campo_libero8", "val_campo_libero8"},
    {"val_campo_libero9", "val_campo_libero9"},
    {"val_campo_libero10", "val_campo_libero10"},
    {"val_campo_libero11", "val_campo_libero11"},
    {"dat_campo_libero12", "dat_campo_libero12"},
    {"dat_campo_libero13", "dat_campo_libero13"},
    {"des_campo_libero14", "des_campo_libero14"},
    {"des_campo_libero15", "des_campo_libero15"},
    {"guid_prospect", "guid_prospect"},
};
static_assert(std::size(kSiteFromProspect) == 31);


}  // namespace

void SiteFrame::AggiornaCA_SEDICollegatoDaProspect(Variant& tr, const Variant& info, Variant& gestVal, int32_t,
                                                   Variant& prospectArg, Variant& errori, Variant& warning,
                                                   bool attiva, bool bloccanti, Variant&) {
    HandOver h(tr);
    // A failure before the services exist leaves nothing begun and is raised.
    h.start(*this, attiva);
    try {
        Ref<ado::Recordset> prospect = currentRowOf(prospectArg);
        // The first site that carries the prospect's GUID; a site number is 32-bit.
        Variant key(SafeArray::of({Variant(std::string()), Variant(std::string()), Variant(int32_t{0})}));
        {
            Ref<ado::Recordset> found =
                h.db->ApriRecordsetLettura(tr, "SELECT cod_anagra_sede, ind_sede, cdn_sede FROM CA_SEDI WHERE guid_prospect = ?",
                                           Variant(SafeArray::of({field(*prospect, "guid_prospect")})));
            if (found && !found->Eof())
                key = Variant(SafeArray::of({Variant(vb::CStr(field(*found, "cod_anagra_sede"))),
                                             Variant(vb::CStr(field(*found, "ind_sede"))),
                                             Variant(vb::CLng(field(*found, "cdn_sede")))}));
        }
        Variant bag = Variant::nothing();
        Variant array = leggi(tr, key, info, errori, warning, bloccanti, bag, true);
        if (h.stops(errori, warning, bloccanti)) return h.stop(*this);
        Ref<ado::Recordset> site = rsAt(array, 0);
        if (!site) throw vbError(vberr::ObjectVariableNotSet);
        // No site carries the GUID: the first assignment finds no current row.
        for (const auto& [to, from] : kSiteFromProspect) site->Fields(Variant(to)).setValue(field(*prospect, from));
        salva(tr, array, true, corr::kFullSave, errori, warning, gestVal, info, bloccanti, bag);
        if (h.stops(errori, warning, bloccanti)) return h.stop(*this);
        h.end(*this);
    } catch (...) {
        h.fail(errori, Variant(int32_t{-1}));
    }
}

}  // namespace orv::masterdata
