/*
 * Ties the carrier document's elements to the record's tables and instantiates the XML filler
 * built on that data.
 */
#include "masterdata/groups/carrier_filler.h"

#include "masterdata/groups/carrier_correlation.h"

namespace orv::masterdata {

using namespace orv::framework;
namespace {
// The numbers follow the table order of carrier_data::kRecord: 0 the carrier, 1 its vehicles.
constexpr FillerElement kCarrierElements[] = {
    {"CO_VETTORI", 0, true},
    {"CO_VETTORI_MEZ", 1, false},
};
}  // namespace

const FillerData kCarrierFiller{"clsCrVettoriXML", "ORVBGAnag.clsCrVettoriXML",
                                guid("{058AE380-978B-4C7A-86BC-A721B2EC1EBF}"), "ORVBGAnag.clsCrVettori", "cod_vettore",
                                kCarrierElements, carrier_data::kRecord};


}  // namespace orv::masterdata

template class orv::framework::XmlFiller<orv::masterdata::kCarrierFiller>;
