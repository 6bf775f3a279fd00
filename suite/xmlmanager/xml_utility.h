// ORVXmlManager.clsXmlUtility: what the fillers and the XML entry points ask
// of a record document (layout in suite/interfaces/xml_manager.h): its
// operation type, the key values of a row element, the recordset row that
// holds those keys, and the writing of a row element into a recordset row.
#pragma once

#include <string>

#include "suite/interfaces/xml_manager.h"

namespace orv::xmlmanager {

class clsXmlUtility final : public DispatchObject<clsXmlUtility, IclsXmlUtility> {
public:
    static const ClassInfo& classInfo();

    std::string GetOperationType(const Variant& a_objDomDocument) override;
    Variant GetKeyValues(const Variant& a_astrCampi, const Variant& a_objElement) override;
    Variant FindRow(const Variant& a_astrCampi, const Variant& a_avntValori, const Variant& a_astrTipi,
                    const Ref<ado::Recordset>& a_objRs) override;
    void WriteRow(const Ref<ado::Recordset>& a_objRs, const Variant& a_vntBookmark, const Variant& a_objElement,
                  const std::string& a_strNomeElemento) override;
};

}  // namespace orv::xmlmanager
