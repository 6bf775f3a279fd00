// The XML fillers: each writes one record document into its owner's recordset
// array through the XML manager's parser (one event per row element) and
// utility. A filler is data: owner, master key column and row-element table.
// An element that fails adds one error to the parse's list and the next one is
// still written; nothing reaches the database.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/correlation/correlation_descriptor.h"
#include "platform/ado/recordset.h"
#include "platform/com/dispatch.h"
#include "suite/interfaces/utility_service.h"
#include "suite/interfaces/xml_manager.h"

namespace orv::framework {

struct IXmlToARst : IDispatch {
    static constexpr Guid iid = guid("{8C3F5A17-2B6E-4D90-A1C8-59E4B7D20F6A}");
    using Base = IDispatch;

    // Writes the document's row elements into the recordsets of the array
    // (the caller's own recordset objects); errors met per element go to a_vntErrori.
    virtual void FillARstFromXmlDocument(Variant& a_objTransazione, const Variant& a_objInfoSystem,
                                         const Variant& a_objDomDocument, Variant& a_aobjRstDocument,
                                         const Variant& a_objSpecializer, const Variant& a_avntElencoTabelle,
                                         Variant& a_vntErrori, Variant& a_vntWarning) = 0;

protected:
    ~IXmlToARst() = default;
};

// A row element a filler takes (names compared exactly); any other is ignored.
struct FillerElement {
    std::string_view name;
    int32_t entry;    // the recordset of the array it goes into
    bool currentRow;  // starts at the master recordset's current row; else at a new row
    // On an insertion the first such element fills the new row the owner's
    // new record already holds, rather than adding another.
    bool firstIntoNewRow = false;
    // A working column of no table that the element may carry (the writer
    // leaves it to the hook below): its value in the element, Empty when the
    // element lacks it, reaches `written`.
    std::string_view working = {};
    // Run on the row just written from the element (its current row), for
    // working columns that follow the stored ones.
    void (*written)(ado::Recordset& row, const Variant& working) = nullptr;
    // The element's row is looked up and written among all the rows of its
    // recordset, whatever filter the owner's read left on it.
    bool allRows = false;
    // When set, an element is taken only when the predicate accepts its value
    // of the column `when` (Empty when the element lacks it); any other is
    // left like an element of another name.
    std::string_view when = {};
    bool (*takes)(const Variant& value) = nullptr;
};

struct FillerData {
    const char* className;
    const char* progId;
    Guid clsid;
    const char* ownerProgId;  // created anew for every fill, asked for its key lists
    const char* masterKey;    // an empty value of it turns "UpdateInsert" into "Insert"
    std::span<const FillerElement> elements;
    // The owner's record: an update finds an element's row by the owner's
    // filter keys, else by the key of its table there. An element of a table
    // the record keeps outside its recordsets is left to the entry points;
    // any other element that no entry takes is a warning naming it.
    std::span<const RecordTable> record;
};

// The fill and the parser's event handlers, written once for every filler.
class FillerCore {
public:
    explicit FillerCore(const FillerData& data) : data_(data) {}

    void fill(Variant& transazione, const Variant& infoSystem, const Variant& document, Variant& recordsets,
              const Variant& specializer, const Variant& tables, Variant& errori, Variant& warning);
    const std::string& operationType() const noexcept { return operation_; }

private:
    void beginParse(const Variant& document);
    void parseElement(const std::string& tagName, const Variant& row);
    void endParse();
    // The element's value of one column, Empty when it lacks it.
    Variant valueOf(std::string_view column, const Variant& row) const;
    // A warning of this fill naming an element that no entry takes.
    void notTaken(const std::string& tagName);
    Ref<ado::Recordset> entry(int32_t i) const;

    const FillerData& data_;
    Ref<xmlmanager::IXmlParser> parser_;
    Ref<xmlmanager::IclsXmlUtility> utility_;
    Ref<IclsUtilitaAppMTS> lists_;  // adds the warning entries
    Variant* warning_ = nullptr;    // the warning list of the fill in progress
    Variant recordsets_, specializer_, tables_, owner_, document_;
    std::string operation_;
    std::vector<bool> newRowTaken_;  // per element of the table, in this fill
};

template <class Self>
ClassInfo fillerClassInfo(const FillerData& data) {
    return Members<Self>(data.className, data.progId, data.clsid, IXmlToARst::iid)
        .method("FillARstFromXmlDocument",
                {byRefParam("a_objTransazione"), param("a_objInfoSystem"), param("a_objDomDocument", VarType::Object),
                 byRefParam("a_aobjRstDocument"), param("a_objSpecializer"), param("a_avntElencoTabelle"),
                 byRefParam("a_vntErrori"), byRefParam("a_vntWarning")},
                VarType::Empty,
                [](Self& o, CallArgs& a) {
                    o.FillARstFromXmlDocument(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
                    return Variant();
                })
        .build();
}

// A filler class: one FillerData (defined with static storage) gives one class.
template <const FillerData& Data>
class XmlFiller final : public DispatchObject<XmlFiller<Data>, IXmlToARst> {
public:
    static const ClassInfo& classInfo() {
        static const ClassInfo info = fillerClassInfo<XmlFiller>(Data);
        return info;
    }
    void FillARstFromXmlDocument(Variant& a_objTransazione, const Variant& a_objInfoSystem,
                                 const Variant& a_objDomDocument, Variant& a_aobjRstDocument,
                                 const Variant& a_objSpecializer, const Variant& a_avntElencoTabelle,
                                 Variant& a_vntErrori, Variant& a_vntWarning) override {
        core_.fill(a_objTransazione, a_objInfoSystem, a_objDomDocument, a_aobjRstDocument, a_objSpecializer,
                   a_avntElencoTabelle, a_vntErrori, a_vntWarning);
    }

private:
    FillerCore core_{Data};
};

}  // namespace orv::framework
