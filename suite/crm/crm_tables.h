// The CRM table objects ORVBGCrm.clsbtCA_PROSPECT, clsbtCO_PROSPECT and
// clsBtCA_CONTATTI: plain members of the table-object template over the CRM
// tables, their keys and columns those of the catalogue. The sites table
// object writes the prospects through them; the subject correlation reads and
// saves contacts.
#pragma once

#include "framework/table/table_object.h"

namespace orv::crm {

using framework::TableMember;
using framework::TableObject;

inline constexpr TableMember kCaProspect{
    "clsbtCA_PROSPECT", "ORVBGCrm.clsbtCA_PROSPECT", "CA_PROSPECT", "ORVVACrm.clsVaCA_PROSPECT",
    guid("{352018DF-1F54-44A5-9282-DDC2BD22B922}"), guid("{91AFEF12-68C1-40CF-ACE4-9DAA82FE6939}")};

inline constexpr TableMember kCoProspect{
    "clsbtCO_PROSPECT", "ORVBGCrm.clsbtCO_PROSPECT", "CO_PROSPECT", "ORVVACrm.clsVaCO_PROSPECT",
    guid("{4385B451-566C-4777-BE1D-9598C5EBEB59}"), guid("{76B2C507-8D00-4553-87C7-4DCEB721A6DE}")};

inline constexpr TableMember kCaContatti{
    "clsBtCA_CONTATTI", "ORVBGCrm.clsBtCA_CONTATTI", "CA_CONTATTI", "ORVVACrm.clsVaCA_CONTATTI",
    guid("{9C7E3242-6DEB-40B1-AC92-999786A80F4D}"), guid("{D2071CB7-9C4E-4ADF-A594-33188C42F632}")};

using clsbtCA_PROSPECT = TableObject<kCaProspect>;
using clsbtCO_PROSPECT = TableObject<kCoProspect>;
using clsBtCA_CONTATTI = TableObject<kCaContatti>;

}  // namespace orv::crm
