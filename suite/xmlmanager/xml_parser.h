// ORVXmlManager.XmlParser: walks a record document for its event sinks. Parse
// raises BeginParse, then ParseElement for each element child of the root in
// document order, then EndParse (DISPIDs in suite/interfaces/xml_manager.h);
// while it runs, AddError appends entries to the error list Parse was given.
// Setup names the owner; nothing of the transaction or system information is
// kept, so a parser never holds its caller's connection open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/events.h"
#include "suite/interfaces/xml_manager.h"

namespace orv::xmlmanager {

class clsXmlParser final : public DispatchObject<clsXmlParser, IXmlParser> {
public:
    clsXmlParser();
    static const ClassInfo& classInfo();
    // The source interface: the three events with their DISPIDs.
    static const ClassInfo& eventInfo();

    void Setup(Variant& a_objTransazione, const Variant& a_objInfoSystem, const std::string& a_strProgId) override;
    void Parse(const Variant& a_objDomDocument, Variant& a_vntErrori, Variant& a_vntWarning) override;
    void AddError(int32_t a_lngNumero, const std::string& a_strDescrizione, const std::string& a_strSorgente) override;
    int32_t Advise(const Ref<IUnknown>& a_objSink) override;
    void Unadvise(int32_t a_lngCookie) override;

private:
    EventSource events_;
    std::string owner_;
    std::vector<Variant*> lists_;  // the error list of each Parse running, innermost last
};

}  // namespace orv::xmlmanager
