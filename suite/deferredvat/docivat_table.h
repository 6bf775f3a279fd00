// ORVBGIvaDifferita.clsBtCG_DOCIVAT_CO, the deferred-VAT table object that the
// company utilities save their links through: a plain member of the
// table-object template over CG_DOCIVAT_DF_COL (a link from a collection or
// payment document to the invoice it makes due), its key and columns the
// catalogue's.
#pragma once

#include "framework/table/table_object.h"

namespace orv::deferredvat {

inline constexpr framework::TableMember kDocIvaTCo{
    "clsBtCG_DOCIVAT_CO", "ORVBGIvaDifferita.clsBtCG_DOCIVAT_CO", "CG_DOCIVAT_DF_COL",
    "ORVVAIvaDifferita.clsVaCG_DOCIVAT_DF_COL", guid("{E4B71C59-2A83-4F06-B9D1-6C3E05A8F721}"),
    guid("{E4B71C59-2A83-4F06-B9D1-6C3E05A8F722}")};

using clsBtCG_DOCIVAT_CO = framework::TableObject<kDocIvaTCo>;

}  // namespace orv::deferredvat
