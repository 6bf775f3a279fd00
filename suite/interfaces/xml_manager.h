// The suite's XML-manager library as its callers reach it: the parser
// (ORVXmlManager.XmlParser) with its three events, the XML utility
// (ORVXmlManager.clsXmlUtility) and the recordset-to-XML writer
// (ORVXmlManager.XmlRecordsetWriter), with the record document's layout.
// Header only: a deliverable creates the classes by ProgID and calls them typed.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ado/recordset.h"
#include "platform/com/dispatch.h"

namespace orv::xmlmanager {

inline constexpr const char* kParserProgId = "ORVXmlManager.XmlParser";
inline constexpr const char* kUtilityProgId = "ORVXmlManager.clsXmlUtility";
inline constexpr const char* kWriterProgId = "ORVXmlManager.XmlRecordsetWriter";

// The record document, as the writer builds it and the parser and utility read it:
//   <Record operation="UpdateInsert" owner="ORVBGAnag.clsCrAnagrafiche" cod_anagra="000123">
//     <CA_ANAGRAFICHE><cod_anagra>000123</cod_anagra><des_ragsoc>Rossi</des_ragsoc>
//       <dat_nasc null="true"/></CA_ANAGRAFICHE>
//     <CA_ANAGRAFICHE_STO>...</CA_ANAGRAFICHE_STO>
//   </Record>
// The root element comes first and carries the operation type; the writer adds
// the owner's ProgID and the master row's key values as attributes. Each child
// of the root is one row, named after its table; a row's column values are
// child elements named after the columns (attributes of the row element are
// read as columns too). A column absent from a row is left as it is; a column
// marked null="true" is Null. Values are text: numbers with "." as decimal
// point, dates as "YYYY-MM-DD HH:MM:SS" (the reader also takes "YYYY-MM-DD"
// and a "T" between date and time), Booleans as "true"/"false". The writer
// leaves out the row version prg_net, which the database service keeps.
inline constexpr const char* kRootElement = "Record";
inline constexpr const char* kOperationAttribute = "operation";
inline constexpr const char* kOwnerAttribute = "owner";
inline constexpr const char* kNullAttribute = "null";

// Numbers of the library's errors: a value its field cannot take (ADO's
// conversion failure), and a document or row element not laid out as above.
inline constexpr int32_t kBadValue = static_cast<int32_t>(0x80040E21);
inline constexpr int32_t kBadDocument = vberr::InvalidCall;

// The operation types, compared exactly.
inline constexpr const char* kInsert = "Insert";
inline constexpr const char* kUpdate = "Update";
inline constexpr const char* kUpdateInsert = "UpdateInsert";

// The parser's events (its source interface), by DISPID:
//   BeginParse(a_xmlDocument)                once, before the first row element
//   ParseElement(a_strTagName, a_xmlDataRowElement, a_bolElementChanged)
//                                            once per row element, in document order
//   EndParse()                               once, after the last row element
// The row element comes as a node object (suite/interfaces/xml_node.h);
// a_bolElementChanged is True when the row element carries any column value.
inline constexpr DispId kBeginParse = 1;
inline constexpr DispId kParseElement = 2;
inline constexpr DispId kEndParse = 3;

struct IXmlParser : IDispatch {
    static constexpr Guid iid = guid("{0B5E7F24-93C1-4D6A-A8E2-5C71D94F0B13}");
    using Base = IDispatch;

    virtual void Setup(Variant& a_objTransazione, const Variant& a_objInfoSystem, const std::string& a_strProgId) = 0;
    // Raises the events above for the document's row elements (the element
    // children of its root) and returns when EndParse has run. An error a
    // handler raises ends the parse and reaches the caller. A document
    // without a root raises no event and adds one error entry.
    virtual void Parse(const Variant& a_objDomDocument, Variant& a_vntErrori, Variant& a_vntWarning) = 0;
    // During Parse: appends an error entry (number, text, source) to the
    // error list Parse was given. Outside a Parse it raises error 5.
    virtual void AddError(int32_t a_lngNumero, const std::string& a_strDescrizione,
                          const std::string& a_strSorgente) = 0;
    // Connects an event sink (an IDispatch object) and answers its cookie;
    // Unadvise ends that connection.
    virtual int32_t Advise(const Ref<IUnknown>& a_objSink) = 0;
    virtual void Unadvise(int32_t a_lngCookie) = 0;

protected:
    ~IXmlParser() = default;
};

struct IclsXmlUtility : IDispatch {
    static constexpr Guid iid = guid("{7D21C4B8-5A3E-4F96-B0D7-E2A18C6F5937}");
    using Base = IDispatch;

    // The root's operation type; "" when the document has no root or the root no type.
    virtual std::string GetOperationType(const Variant& a_objDomDocument) = 0;
    // A zero-based array with the element's value of each column, in order:
    // the text, Null for a column marked null, Empty for a column it lacks.
    virtual Variant GetKeyValues(const Variant& a_astrCampi, const Variant& a_objElement) = 0;
    // The bookmark of the first row whose key columns hold the key values,
    // compared by value-type code ("V" text, "C" indicator, "I" integer,
    // "D" date, "G" GUID); Null when no row matches or the lists are empty.
    virtual Variant FindRow(const Variant& a_astrCampi, const Variant& a_avntValori, const Variant& a_astrTipi,
                            const Ref<ado::Recordset>& a_objRs) = 0;
    // Writes the element's column values into the row of the bookmark, or
    // into a new row when the bookmark is Null: all of them or, when one
    // cannot be written, none. Columns of another base table than the
    // element's name are left alone. The recordset ends on that row.
    virtual void WriteRow(const Ref<ado::Recordset>& a_objRs, const Variant& a_vntBookmark,
                          const Variant& a_objElement, const std::string& a_strNomeElemento) = 0;

protected:
    ~IclsXmlUtility() = default;
};

struct IXmlRecordsetWriter : IDispatch {
    static constexpr Guid iid = guid("{C48A2E93-1F65-4B70-9D3C-86E0B5A71F2D}");
    using Base = IDispatch;

    // The document of one record: the rows of each recordset of the array
    // under the name of the table at the same position of the table list.
    // The operation type written is "UpdateInsert".
    virtual Variant WriteDocument(Variant& a_objTransazione, const Variant& a_objInfoSystem,
                                  const Variant& a_avntElencoTabelle, const std::string& a_strProgId,
                                  const Variant& a_aobjRecordset, Variant& a_vntErrori, Variant& a_vntWarning,
                                  const Variant& a_objObject) = 0;

protected:
    ~IXmlRecordsetWriter() = default;
};

}  // namespace orv::xmlmanager
