// ORVXmlManager.XmlRecordsetWriter: the record document of one record, from
// its table list and recordset array (layout in suite/interfaces/xml_manager.h).
// Every row a recordset shows (pending deletes aside) becomes one row element
// with the columns of its own table (not the row version prg_net, which the
// database keeps); the caller's cursor and filter stay.
// The correlations create it "directly": here that is by this ProgID, as no
// deliverable links the suite's library.
#pragma once

#include <string>

#include "suite/interfaces/xml_manager.h"

namespace orv::xmlmanager {

class XmlRecordsetWriter final : public DispatchObject<XmlRecordsetWriter, IXmlRecordsetWriter> {
public:
    static const ClassInfo& classInfo();

    Variant WriteDocument(Variant& a_objTransazione, const Variant& a_objInfoSystem, const Variant& a_avntElencoTabelle,
                          const std::string& a_strProgId, const Variant& a_aobjRecordset, Variant& a_vntErrori,
                          Variant& a_vntWarning, const Variant& a_objObject) override;
};

}  // namespace orv::xmlmanager
