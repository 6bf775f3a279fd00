/*
 * Describes as data which element of a site's XML document fills which table of its record, by the
 * table's position in kSiteTables, and instantiates the filler that the header declares extern.
 */
#include "masterdata/sites/site_filler.h"

#include "masterdata/sites/site_tables.h"

namespace orv::masterdata {

using namespace orv::framework;
namespace {
constexpr FillerElement kSiteElements[] = {
    {"CA_SEDI", 0, true},
    {"CO_SEDI_AGE", 1, false, true},
};
}  // namespace

const FillerData kSiteFiller{"clsCrSediXML", "ORVBGAnag.clsCrSediXML", guid("{B8E34F61-2C9D-4A07-93F5-7D1E06A4C2B8}"),
                             "ORVBGAnag.clsCrSedi", "cod_anagra_sede", kSiteElements,
                             site_data::kSiteRecord};


}  // namespace orv::masterdata

template class orv::framework::XmlFiller<orv::masterdata::kSiteFiller>;
