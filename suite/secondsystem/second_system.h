// The second system that fiscal subjects are handed to, as the suite reaches
// it by member name: ORVK7DXml.clsK7DXml exports subjects as one XML text of
// our own form (<Soggetti><Soggetto><column>value</column>…), LoginManager.Server
// logs in (nothing to establish here), and ZImpExp.ImportSoggetti receives the
// text: it records every document it receives in ZI_SOGGETTI_RICEVUTI and
// reports a subject without code or business name as an error. The database
// text they are given is the caller's transaction token: the import records
// inside that open transaction, or on the company database when there is none.
#pragma once

#include "platform/com/dispatch.h"

namespace orv::secondsystem {

class clsK7DXml final : public DispatchObject<clsK7DXml, IDispatch> {
public:
    static const ClassInfo& classInfo();
    // The subjects of `codici` (a text array) as one XML text; a code without
    // a subject adds an error entry and no element.
    std::string EsportaXMLDO_CA_ANAGRAFICHE(Variant& codici, Variant& transazione, Variant& info, Variant& errori);
};

class Server final : public DispatchObject<Server, IDispatch> {
public:
    static const ClassInfo& classInfo();
    int32_t GetLoginParamsORV(const std::string& database, bool, Variant& n1, Variant& n2, Variant& n3);
};

class ImportSoggetti final : public DispatchObject<ImportSoggetti, IDispatch> {
public:
    static const ClassInfo& classInfo();
    // True when the document was received without errors; `report` gets the error list.
    bool ImportSoggetto(Variant& xml, int16_t tipo, const std::string& database, bool, Variant& report);
};

}  // namespace orv::secondsystem
