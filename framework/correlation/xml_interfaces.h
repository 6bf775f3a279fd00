// The two interfaces of a correlation's XML and stateless entry points:
// ICorrelationXml (one record to and from an XML text, or in process from a
// document already parsed) and ICorrelationSdk (read, new and save with a
// specializer the caller keeps). The template answers both
// (correlation_object.h); a caller in process queries them on the object.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"
#include "platform/xml/dom_document.h"

namespace orv::framework {

// The component category "XML record correlation": a correlation with the
// XML entry points registers it, the default value of its category key
// (HKEY_CLASSES_ROOT\CLSID\{clsid}\Implemented Categories\{this CATID})
// naming the master row element of its documents, "CA_ANAGRAFICHE" say. A
// caller finds the correlation of a record document there without loading a
// library.
inline constexpr Guid kXmlRecordCategory = guid("{419B7EFD-DDDD-4285-8EBC-623D4DE38864}");

// ICorrelationXml: one record to and from an XML text. The late-bound
// SaveFromXml and DeleteFromXml take the text; in process a caller that has
// already parsed the document hands it on by the *Document members, whose
// document has its root element as its first child (as a text that holds no
// declaration loads) and may be one whose load failed (its parse error is
// then reported as a text's would be).
struct ICorrelationXml : IDispatch {
    static constexpr Guid iid = guid("{5B8D0E2A-7C41-4F93-8A6B-D3E91F27C4A5}");
    using Base = IDispatch;

    virtual bool SaveFromXml(Variant& a_objTransazione, const Variant& a_objInfoSystem,
                             const std::string& a_xmlDocument, Variant& a_vntErrori, Variant& a_vntWarning,
                             bool a_blnTransazioneAttiva, bool a_blnWarningBloccanti) = 0;
    virtual bool ReadToXml(Variant& a_objTransazione, const Variant& a_objInfoSystem, Variant& a_avntValoriChiave,
                           Variant& a_vntErrori, Variant& a_vntWarning, bool a_blnTransazioneAttiva,
                           bool a_blnWarningBloccanti, std::string& a_xmlReadDocument) = 0;
    virtual bool DeleteFromXml(Variant& a_objTransazione, const Variant& a_objInfoSystem,
                               const std::string& a_xmlDocument, Variant& a_vntErrori, Variant& a_vntWarning,
                               bool a_blnTransazioneAttiva, bool a_blnWarningBloccanti) = 0;
    virtual bool SaveFromXmlDocument(Variant& a_objTransazione, const Variant& a_objInfoSystem,
                                     xml::DomDocument& a_objDocument, Variant& a_vntErrori, Variant& a_vntWarning,
                                     bool a_blnTransazioneAttiva, bool a_blnWarningBloccanti) = 0;
    virtual bool DeleteFromXmlDocument(Variant& a_objTransazione, const Variant& a_objInfoSystem,
                                       xml::DomDocument& a_objDocument, Variant& a_vntErrori, Variant& a_vntWarning,
                                       bool a_blnTransazioneAttiva, bool a_blnWarningBloccanti) = 0;

protected:
    ~ICorrelationXml() = default;
};

// ICorrelationSdk: the stateless entry; the caller keeps the array and the specializer between calls.
struct ICorrelationSdk : IDispatch {
    static constexpr Guid iid = guid("{A1C7F3D9-2E58-4B06-9D4F-7B2E8C61A0F3}");
    using Base = IDispatch;

    virtual Variant Salva(Variant& a_objTransazione, Variant& a_vntArrayRecordset, Variant& a_objSpecializer,
                          bool a_blnTransazioneAttiva, int32_t a_enSaveAction, Variant& a_vntErrori,
                          Variant& a_vntWarning, const Variant& a_clsGestVal, const Variant& a_objInfoSystem,
                          bool a_blnWarningBloccanti) = 0;
    virtual Variant Nuovo(Variant& a_objTransazione, const Variant& a_objInfoSystem, Variant& a_objSpecializer,
                          Variant& a_vntErrori, Variant& a_vntWarning, bool a_blnWarningBloccanti,
                          bool a_blnTransazioneAttiva) = 0;
    virtual Variant Leggi(Variant& a_objTransazione, const Variant& a_avntValoriChiave,
                          const Variant& a_objInfoSystem, Variant& a_objSpecializer, Variant& a_vntErrori,
                          Variant& a_vntWarning, bool a_blnWarningBloccanti, bool a_blnTransazioneAttiva) = 0;

protected:
    ~ICorrelationSdk() = default;
};

}  // namespace orv::framework
