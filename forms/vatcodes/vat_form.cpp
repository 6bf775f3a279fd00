#include "forms/vatcodes/vat_form.h"

namespace orv::vatcodes {

using maintenance::FieldSpec;
using maintenance::ModuleRule;
using forms::WrapperKind;

namespace {

constexpr std::string_view kPages[] = {"Generale"};

// The fields of the form, in form order: the key, its description and the rate.
constexpr FieldSpec kFields[] = {
    {WrapperKind::Edit, "txtcod_iva", "cod_iva", "Cod. IVA", 3, 0},
    {WrapperKind::Edit, "txtdes_iva", "des_iva", "Descr. IVA (per ricerca)", 30, 0},
    {WrapperKind::Edit, "txtprc_iva", "prc_iva", "% IVA", 6, 0},
};

}  // namespace

const maintenance::MaintenanceDescriptor kFrmURIva{
    "frmURIva", " Codici IVA", "ORVURIva.clsUrIva", "ORVURIva.frmUrIva", "ORVBGIva.clsCrIva", "ORVVAIva.clsVcIva", "CA_IVA",
    "tabCodiciIVA", kPages, kFields, "txtcod_iva", "txtdes_iva", {}};

const maintenance::EntryDescriptor kClsURIva{
    "clsURIva", "ORVURIva.clsURIva", guid("{BC24F3AD-4BAA-4639-B7F2-0959261737C4}"), guid("{70BFD41B-56E8-4761-9004-E93DE7A0D6F5}"),
    [] { return Ref<maintenance::MaintenanceForm>(make<frmURIva>()); }};

const ClassInfo& clsURIva::classInfo() {
    static const ClassInfo info = MaintenanceEntry::buildInfo(kClsURIva);
    return info;
}

}  // namespace orv::vatcodes
