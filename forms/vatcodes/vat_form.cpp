/*
 * Holds the static descriptions from which the maintenance framework builds the VAT-code form and
 * its entry class. kFrmURIva gathers the page titles, field catalogue, key and description
 * controls and module rules; frmURIva handles the behaviour elsewhere. kClsURIva pairs the entry
 * class's identity with a factory that makes a new form at each call, and clsURIva hands both to
 * MaintenanceEntry.
 */
#include "forms/vatcodes/vat_form.h"

#include "forms/vatcodes/vat_fields.h"

namespace orv::vatcodes {

using maintenance::ModuleRule;

namespace {

// The order counts, because module rules name pages by position: counting from zero, "page:5" is
// San Marino and "page:6" Margine. The empty title keeps its slot for that reason.
constexpr std::string_view kPages[] = {"Dati IVA", "IVA agricola", "Agenzie di viaggio", "", "Indicatori liberi", "San Marino", "Margine"};

// The fields of the modules a company may lack, hidden and disabled at load.
constexpr std::string_view kViaggi74[] = {"cboind_74ter"};
constexpr std::string_view kDichInt[] = {"chkflg_stp_dich_int"};
constexpr std::string_view kEsente[] = {"chkflg_iva_esente"};
constexpr std::string_view k3000[] = {"cboind_tipo_3000"};
constexpr std::string_view kAgricola[] = {"chkflg_agricola", "cboind_agricola_ven", "txtprc_agricola_comp", "cboind_agricola_acq",
                                          "txtprc_forf_agr_con"};
constexpr std::string_view kViaggi[] = {"cboind_agvia", "cboind_regnor_agv", "cboind_regspec_agv"};
constexpr std::string_view kRsm[] = {"txtcod_tipo_merce_rsm", "chkflg_rimbors_rsm", "cboind_operazione_rsm", "txtval_imp_fissa_rsm",
                                     "txtdes_tipo_merce", "page:5"};
constexpr std::string_view kMargine[] = {"txtcod_iva_imp_marg", "page:6"};
constexpr ModuleRule kModules[] = {
    {"REGIVAVIAG", kViaggi74}, {"PREVEN|ACQUISTI|IMPEGNI|ORDINI|GEVE", kDichInt}, {"GEVE|ACQUISTI", kEsente},
    {"COM3000", k3000},        {"REGIVA", kAgricola},  {"REGIVAVIAG", kViaggi},
    {"RSM", kRsm},             {"REGIVAMARG", kMargine},
};

}  // namespace

const maintenance::MaintenanceDescriptor kFrmURIva{
    "frmURIva", "Codici IVA", "ORVURIva.clsUrIva", "ORVURIva.frmUrIva", "ORVBGIva.clsCrIva", "ORVVAIva.clsVcIva", "CA_IVA",
    kTesta, "tabCodiciIVA", {60, 3480, 8175, 3315}, kPages, kVatFields, "txtcod_iva", "txtdes_iva", kModules};

const maintenance::EntryDescriptor kClsURIva{
    "clsURIva", "ORVURIva.clsURIva", guid("{BC24F3AD-4BAA-4639-B7F2-0959261737C4}"), guid("{70BFD41B-56E8-4761-9004-E93DE7A0D6F5}"),
    [] { return Ref<maintenance::MaintenanceForm>(make<frmURIva>()); }};

const ClassInfo& clsURIva::classInfo() {
    // Built at the first call and shared by later ones.
    static const ClassInfo info = MaintenanceEntry::buildInfo(kClsURIva);
    return info;
}

}  // namespace orv::vatcodes
