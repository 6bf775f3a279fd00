// clsCrVettori: a carrier (CO_VETTORI) with its vehicles (CO_VETTORI_MEZ),
// both read by the carrier code; the first Init joins the carrier's subject
// (eleven columns) and each vehicle's owner (its name), both outer joins. The
// frame of groups_frame.h with the carrier's own steps: the detail-key copy
// gives vehicles without a carrier code the carrier's, and the vehicle rule
// makes the carrier's own plate one of its vehicles before the checks.
#pragma once

#include <string_view>

#include "framework/correlation/correlation_object.h"
#include "masterdata/groups/groups_frame.h"

namespace orv::masterdata {

using namespace orv::framework;

namespace carrier_data {

inline constexpr std::string_view kCarrierSelect[] = {
    ", CA_ANAGRAFICHE.des_contatto",   ", CA_ANAGRAFICHE.sig_fax_res",      ", CA_ANAGRAFICHE.sig_prov_res",
    ", CA_ANAGRAFICHE.sig_tel_res",    ", CA_ANAGRAFICHE.cod_naz_res",      ", CA_ANAGRAFICHE.des_localita_res",
    ", CA_ANAGRAFICHE.cod_cap_res",    ", CA_ANAGRAFICHE.des_indir_res",    ", CA_ANAGRAFICHE.cod_piva ",
    ", CA_ANAGRAFICHE.des_ragsoc ",    ", CA_ANAGRAFICHE.cod_cfisc ",
};
inline constexpr std::string_view kCarrierFrom[] = {
    "LEFT OUTER JOIN CA_ANAGRAFICHE ON CO_VETTORI.cod_vettore = CA_ANAGRAFICHE.cod_anagra ",
};
inline constexpr std::string_view kVehicleSelect[] = {", CA_ANAGRAFICHE.des_ragsoc "};
inline constexpr std::string_view kVehicleFrom[] = {
    " LEFT OUTER JOIN CA_ANAGRAFICHE ON CO_VETTORI_MEZ.cod_propr = CA_ANAGRAFICHE.cod_anagra ",
};

inline constexpr CorrelationTable kTables[] = {
    {"CO_VETTORI", "ORVBGAnag.clsBtCO_VETTORI", " FROM CO_VETTORI AS CO_VETTORI ",
     " WHERE CO_VETTORI.cod_vettore= ? ", {{kCarrierSelect, kCarrierFrom, {}}}, "cod_vettore"},
    {"CO_VETTORI_MEZ", "ORVBGAnag.clsBtCO_VETTORI_MEZ", " FROM CO_VETTORI_MEZ AS CO_VETTORI_MEZ ",
     " WHERE CO_VETTORI_MEZ.cod_vettore= ? ", {{kVehicleSelect, kVehicleFrom, {}}}, "cod_vettore sig_targa"},
};

inline constexpr std::string_view kDetailKeys[] = {"cod_vettore"};

// The record: the carrier and its vehicles, each found by its key.
inline constexpr RecordTable kRecord[] = {
    {"CO_VETTORI", "cod_vettore", "V", kWholeRecord | kFilterKey},
    {"CO_VETTORI_MEZ", "cod_vettore sig_targa", "V V", kWholeRecord | kFilterKey},
};
static_assert(recordMatchesArray(kTables, kRecord));

// The XML road: the filler and the report label.
inline constexpr XmlRoad kXml{"ORVBGAnag.clsCrVettoriXML", "Vettore: ", "cod_vettore"};

}  // namespace carrier_data

inline constexpr CorrelationDescriptor kVettori{"clsCrVettori",
                                                "ORVBGAnag.clsCrVettori",
                                                "COGSVETT|Z_TARGHEVETT|Z_VETTORI",
                                                "ORVVAAnag.clsVcVettori",
                                                carrier_data::kTables,
                                                guid("{ACF096AE-9A19-46EC-A20A-C342FC226629}"),
                                                guid("{72DD75D9-182D-400F-90E0-53130486321D}"),
                                                &carrier_data::kXml,
                                                carrier_data::kRecord};

class CarrierFrame : public GroupsFrame {
public:
    explicit CarrierFrame(const CorrelationDescriptor& d) : GroupsFrame(d, carrier_data::kDetailKeys) {}

    // The carrier's own plate (sig_targa of the current carrier row) added as
    // one of its vehicles when no vehicle row holds that carrier and plate.
    void regolaTargaVettore(Variant& recordsets);

protected:
    void prepareBeforeChecks(SaveState& s) override { regolaTargaVettore(s.working); }
};

using clsCrVettori = Correlation<kVettori, CarrierFrame>;

}  // namespace orv::masterdata
