// The XML and stateless (SDK) entry points of a correlation, written once for
// every correlation of the template: read to XML, save from XML by operation
// type, delete from XML, and the SDK read, new and save that hand a record out
// with its specializer. They only choose which template operations to call;
// each closes what its Init opened on every way out, and a save's answer and
// report word come from real errors and whether the rows were written.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "framework/correlation/correlation_frame.h"
#include "framework/correlation/xml_interfaces.h"
#include "platform/com/dispatch.h"
#include "platform/xml/dom_document.h"
#include "suite/interfaces/xml_manager.h"

namespace orv::framework {

class DocumentUnit;

class XmlEntryPoints {
public:
    explicit XmlEntryPoints(CorrelationFrame& frame) : f_(frame) {}

    // The text roads parse the text and take the document road.
    bool saveFromXml(Variant& tr, const Variant& info, const std::string& xml, Variant& errori, Variant& warning,
                     bool attiva, bool bloccanti);
    bool saveFromXml(Variant& tr, const Variant& info, xml::DomDocument& doc, Variant& errori, Variant& warning,
                     bool attiva, bool bloccanti);
    bool readToXml(Variant& tr, const Variant& info, Variant& chiavi, Variant& errori, Variant& warning,
                   bool attiva, bool bloccanti, std::string& document);
    bool deleteFromXml(Variant& tr, const Variant& info, const std::string& xml, Variant& errori,
                       Variant& warning, bool attiva, bool bloccanti);
    bool deleteFromXml(Variant& tr, const Variant& info, xml::DomDocument& doc, Variant& errori, Variant& warning,
                       bool attiva, bool bloccanti);

    Variant sdkSalva(Variant& tr, Variant& array, Variant& specializer, bool attiva, int32_t azione,
                     Variant& errori, Variant& warning, const Variant& info, bool bloccanti);
    Variant sdkNuovo(Variant& tr, const Variant& info, Variant& specializer, Variant& errori, Variant& warning,
                     bool bloccanti, bool attiva);
    Variant sdkLeggi(Variant& tr, const Variant& chiavi, const Variant& info, Variant& specializer,
                     Variant& errori, Variant& warning, bool bloccanti, bool attiva);

    // The key columns and value-type codes of one table (names compared exactly); none for another.
    void campiPerFiltroDettagliDocumento(const std::string& tabella, Variant& campi, Variant& tipi) const;

private:
    // The Init of one entry point and its close. Each public entry point makes
    // one; the steps below run under the Init of the entry point that calls
    // them, so that a document opens and closes the entry's Init once.
    class Hold;
    // One document as one unit of work: `body` runs under a savepoint of the
    // caller's transaction, or a transaction of its own, and tells whether
    // what it wrote stays; kept rows have their references checked first.
    // False when the unit could not begin or its rows were refused (the
    // entry is on the list); the save and the delete both take it.
    bool asDocument(Variant& tr, Variant& errori, const std::function<bool(DocumentUnit&)>& body);
    const XmlRoad& data() const;
    bool outcome(const Variant& errori, const Variant& warning, bool bloccanti);
    void addError(Variant& errori, int32_t numero, const std::string& testo, std::string_view sorgente);
    void caricaRecordsetDaXml(Variant& tr, const Variant& info, xml::DomDocument& doc, Variant& array,
                              Variant& specializer, Variant& errori, Variant& warning, bool attiva, bool bloccanti);
    Variant recordsetPerOperazione(const std::string& tipo, const Variant& chiavi, Variant& tr, const Variant& info,
                                   Variant& errori, Variant& warning, bool bloccanti, Variant& specializer,
                                   bool attiva);
    // The SDK save; `realWarnings` tells whether the list held warnings before its report entry.
    Variant salvaSdk(Variant& tr, Variant& array, Variant& specializer, bool attiva, int32_t azione,
                     Variant& errori, Variant& warning, const Variant& info, bool bloccanti, bool& realWarnings);
    Variant masterKeyValues(Variant& tr, const Variant& info, const Variant& element);
    // "col=value …" of the master key columns and the values `chiavi` gives them, for a message.
    std::string keyText(Variant& tr, const Variant& info, const Variant& chiavi);
    // Locks the master row of the key values, when there is one, until the
    // unit of work ends; false when no row has them.
    bool lockRecord(Variant& tr, const Variant& info, const Variant& chiavi);
    // The report line of the record last saved says it was not imported.
    static void reportNotSaved(Variant& warning);
    bool saveOnce(Variant& tr, const Variant& info, xml::DomDocument& doc, Variant& errori, Variant& warning,
                  bool bloccanti, bool& written);
    xmlmanager::IclsXmlUtility& utility();
    // The tables the record keeps outside its recordsets: whether `t` is one
    // that `road` carries; the master's key values on the master's current
    // row; the record's rows of `t` (updatable) by those values; and the
    // document's elements of each such table written into its rows, each
    // found by its key or added, after the record's save.
    static bool kept(const RecordTable& t, uint8_t road);
    Variant masterValues(ado::Recordset& master) const;
    Ref<ado::Recordset> keptRows(Variant& tr, const RecordTable& t, const Variant& owner);
    void saveKept(Variant& tr, xml::DomDocument& doc, const Variant& array);

    CorrelationFrame& f_;
    Ref<xmlmanager::IclsXmlUtility> utility_;
    Variant filler_, writer_;
    bool newRecord_ = false;  // the last "UpdateInsert" read found no record and made a new one
    bool lockedNothing_ = false;  // the last lock found no row to lock
};

}  // namespace orv::framework
