/*
 * Finds the recordset row that a row element stands for and writes the element's columns into it.
 * The calls build on each other: GetKeyValues reads the key from the element, FindRow turns it
 * into a bookmark or Null, and WriteRow updates the bookmarked row or, on Null, adds one. Key
 * columns, values and type codes travel as parallel arrays matched by position. Nothing is kept
 * between calls, and the conversion of texts is left to the functions of row_element.h.
 */
#include "suite/xmlmanager/xml_utility.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "platform/com/names.h"
#include "platform/com/vb.h"
#include "platform/xml/dom_document.h"
#include "suite/db/message_text.h"
#include "suite/interfaces/xml_node.h"
#include "suite/xmlmanager/row_element.h"

namespace orv::xmlmanager {
namespace {

constexpr const char* kUtilitySource = "ORVXmlManager.clsXmlUtility";
constexpr int32_t kNoSuchField = 3265;  // ADO: item not found in the collection

// The texts of a one-dimensional array; Missing, Empty and an unallocated array are empty lists.
std::vector<std::string> texts(const Variant& list, const char* what) {
    const Variant& v = list.deref();
    if (v.isMissing() || v.isEmpty()) return {};
    if (!v.isArray()) throw vbError(vberr::TypeMismatch, std::string(what) + " must be an array", kUtilitySource);
    std::vector<std::string> out;
    for (const Variant& e : v.asArray().data()) out.push_back(vb::CStr(e));
    return out;
}

// Keeps the elements as Variants, unlike texts, because a key value may be Null or unset and must
// reach comparable that way.
std::vector<Variant> values(const Variant& list) {
    const Variant& v = list.deref();
    if (v.isMissing() || v.isEmpty()) return {};
    if (!v.isArray()) throw vbError(vberr::TypeMismatch, "the key values must be an array", kUtilitySource);
    return v.asArray().data();
}

std::string trimmedText(const Variant& v) { return vb::Trim(vb::CStr(v)); }

// A GUID without its braces, in lower case, so that both spellings match.
std::string guidText(const Variant& v) {
    // "{AB12}" and "ab12" both become "ab12".
    std::string s = vb::LCase(trimmedText(v));
    if (s.size() >= 2 && s.front() == '{' && s.back() == '}') s = s.substr(1, s.size() - 2);
    return s;
}

// One key column: its field, its code and the key value in the form rows are compared in.
struct KeyColumn {
    std::string name;
    int field;
    char code;
    Variant key;  // Empty when the key value is blank
};

// A key value the column cannot take, by the catalogue's message `why` (column, value).
[[noreturn]] void badKey(const std::string& column, const Variant& key, int32_t why) {
    throw ComError(kBadValue, db::messageText(why, {column, vb::CStr(key)}), kUtilitySource);
}

// The key value, or a field value, in comparable form; Empty when blank.
Variant comparable(const Variant& v, char code, bool isKey, const std::string& column) {
    // Blank values are settled before the code is looked at, so the conversions below work on real
    // content only.
    if (v.isBlankOrEmpty()) return Variant();
    const Variant& x = v.deref();
    switch (code) {
    case 'V':
    case 'C': return Variant(vb::CStr(x));
    case 'G': return Variant(guidText(x));
    case 'I':
        if (x.isString()) {
            // A key text must spell a whole number in the Long range or it is refused. A text from
            // the recordset that does not falls through to the looser CLng, which may still
            // convert or raise.
            auto n = wholeNumber(vb::Trim(x.asString()));
            if (n && *n >= INT32_MIN && *n <= INT32_MAX) return Variant(static_cast<int32_t>(*n));
            if (isKey) badKey(column, x, db::msg::NotAWhole);
        }
        return Variant(vb::CLng(x));
    case 'D':
        if (x.type() == VarType::Date) return x;
        if (x.isString()) {
            // The same split for dates: keys must be in the document's own layout, while a text
            // found in the recordset may be anything CDate accepts.
            if (auto d = parseDate(trimmedText(x))) return Variant(*d);
            if (!isKey) return Variant(vb::CDate(x));
            badKey(column, x, db::msg::NotADate);
        }
        return Variant(vb::CDate(x));
    }
    return Variant();
}

char codeOf(const std::string& code, const std::string& column) {
    // Codes are compared exactly, so a lower-case "v" is refused. Only codes accepted here reach
    // the switch in comparable.
    if (code == "V" || code == "C" || code == "I" || code == "D" || code == "G") return code[0];
    throw ComError(vberr::InvalidCall, "Unknown value-type code \"" + code + "\" for key column " + column, kUtilitySource);
}

}  // namespace

std::string clsXmlUtility::GetOperationType(const Variant& a_objDomDocument) {
    Ref<xml::DomDocument> doc = xml::DomDocument::fromObject(a_objDomDocument.deref());
    xml::Node root = doc->documentElement();
    // A document with no root and a root without the attribute both give an empty string, not an
    // error.
    if (root.isNothing()) return {};
    Variant type = root.getAttribute(kOperationAttribute);
    return type.isNull() ? std::string() : type.asString();
}

Variant clsXmlUtility::GetKeyValues(const Variant& a_astrCampi, const Variant& a_objElement) {
    std::vector<std::string> columns = texts(a_astrCampi, "the key columns");
    xml::Node row = xml::nodeOf(a_objElement.deref());
    // With no columns the upper bound is -1, which makes an empty array.
    SafeArray out(0, static_cast<int32_t>(columns.size()) - 1);
    // A column the row lacks leaves its slot unset, so the values keep the positions of their
    // names. A column marked null gives Null instead.
    for (size_t i = 0; i < columns.size(); ++i)
        if (auto v = columnValue(row, columns[i])) out.set(static_cast<int32_t>(i), std::move(*v));
    return Variant(std::move(out));
}

Variant clsXmlUtility::FindRow(const Variant& a_astrCampi, const Variant& a_avntValori, const Variant& a_astrTipi,
                               const Ref<ado::Recordset>& a_objRs) {
    std::vector<std::string> columns = texts(a_astrCampi, "the key columns");
    std::vector<std::string> codes = texts(a_astrTipi, "the value-type codes");
    std::vector<Variant> keys = values(a_avntValori);
    // Checked first because the loop below indexes all three lists with the same position.
    if (codes.size() != columns.size() || keys.size() != columns.size())
        throw ComError(vberr::InvalidCall, "FindRow needs one key value and one value-type code per key column",
                       kUtilitySource);
    if (!a_objRs) throw vbError(vberr::ObjectVariableNotSet, "the recordset", kUtilitySource);
    if (columns.empty()) return Variant(Null{});  // no key identifies no row: the element is a new row

    std::vector<KeyColumn> key;
    for (size_t i = 0; i < columns.size(); ++i) {
        // Fields, codes and key values are all resolved before the search, so a wrong column or
        // key raises even when the recordset has no rows.
        int field = a_objRs->fieldIndex(columns[i]);
        if (field < 0)
            throw ComError(kNoSuchField, "La colonna chiave " + columns[i] + " non è un campo del recordset",
                           kUtilitySource);
        char code = codeOf(codes[i], columns[i]);
        key.push_back(KeyColumn{columns[i], field, code, comparable(keys[i], code, true, columns[i])});
    }
    // A view of its own, so the caller's position and filter stay as they are.
    Ref<ado::Recordset> rows = a_objRs->Clone();
    for (; !rows->Eof(); rows->MoveNext()) {
        bool all = true;
        for (const KeyColumn& k : key) {
            Variant v = comparable(rows->value(k.field), k.code, false, k.name);
            // Blank matches only blank. Otherwise both sides have been through comparable with the
            // same code: key "007" finds a field holding 7 under code I, but not under C, where
            // "007" and "7" are compared as text. Dates compare with their time, so midnight does
            // not match 10:00 of the same day.
            bool same = k.key.isEmpty() || v.isEmpty() ? k.key.isEmpty() && v.isEmpty()
                        : k.code == 'D'                  ? v.asDate().serial == k.key.asDate().serial
                                                         : v == k.key;
            if (!same) {
                all = false;
                break;
            }
        }
        // The first match wins. ADO bookmarks are interchangeable between a recordset and its
        // clones, so the caller can use this one on its own recordset.
        if (all) return rows->Bookmark();
    }
    // WriteRow takes this Null as the order to add a row.
    return Variant(Null{});
}

void clsXmlUtility::WriteRow(const Ref<ado::Recordset>& a_objRs, const Variant& a_vntBookmark,
                             const Variant& a_objElement, const std::string& a_strNomeElemento) {
    if (!a_objRs) throw vbError(vberr::ObjectVariableNotSet, "the recordset", kUtilitySource);
    xml::Node row = xml::nodeOf(a_objElement.deref());
    const std::vector<ado::FieldInfo>& fields = a_objRs->fieldInfos();

    // Every value is converted before the row is touched, so a value that
    // cannot be written leaves the row as it was.
    std::vector<int> target;
    // Parallel to target: converted[k] belongs to field target[k].
    std::vector<Variant> converted;
    for (const ColumnValue& c : columnValues(row)) {
        int i = a_objRs->fieldIndex(c.name);
        // An unknown column is refused even when an element name is given; only columns that are
        // fields of the recordset can be skipped by the table test below.
        if (i < 0)
            throw ComError(kNoSuchField,
                           "La colonna " + c.name + " dell'elemento " + row.nodeName() + " non è un campo della tabella",
                           kUtilitySource);
        const ado::FieldInfo& f = fields[static_cast<size_t>(i)];
        // The test applies only when both the element name and the field's base table are known.
        // With an empty a_strNomeElemento every column is written.
        if (!a_strNomeElemento.empty() && !f.baseTable.empty() && !sameName(f.baseTable, a_strNomeElemento))
            continue;  // a looked-up column of another table
        target.push_back(i);
        converted.push_back(c.value.isNull() ? Variant(Null{}) : valueFromText(c.value.asString(), f));
    }

    if (a_vntBookmark.deref().isNull()) {
        // An element with no column to write still adds a row, in which no field is set here.
        if (target.empty()) {
            a_objRs->AddNew();
            a_objRs->Update();
            return;
        }
        SafeArray names(0, static_cast<int32_t>(target.size()) - 1), vals(0, static_cast<int32_t>(target.size()) - 1);
        for (size_t k = 0; k < target.size(); ++k) {
            // Uses the recordset's own spelling of the name, which may differ in case from the
            // element's.
            names.set(static_cast<int32_t>(k), Variant(fields[static_cast<size_t>(target[k])].name));
            vals.set(static_cast<int32_t>(k), converted[k]);
        }
        // ADO's AddNew with field and value arrays completes the row itself, so no Update follows
        // as it does above.
        a_objRs->AddNew(Variant(std::move(names)), Variant(std::move(vals)));
        return;
    }
    // Moves the caller's own cursor, which stays on this row afterwards. It stands before the try
    // because no edit is pending yet if the bookmark is refused.
    a_objRs->setBookmark(a_vntBookmark.deref());
    try {
        for (size_t k = 0; k < target.size(); ++k) a_objRs->setValue(target[k], converted[k]);
        a_objRs->Update();
    } catch (const ComError&) {
        // Drops the fields already set, so a failure halfway does not leave a partly changed row
        // pending. The error then goes on to the caller.
        a_objRs->CancelUpdate();
        throw;
    }
}

const ClassInfo& clsXmlUtility::classInfo() {
    using T = clsXmlUtility;
    // Built once, on the first call. The lambdas turn the untyped arguments into the types the
    // methods take, and a method without a result returns an empty Variant.
    static const ClassInfo info =
        Members<T>("clsXmlUtility", kUtilityProgId, guid("{E1B57C30-84A2-4D9F-A6C5-3B90F27D6E18}"),
                   IclsXmlUtility::iid)
            .method("GetOperationType", {param("a_objDomDocument", VarType::Object)}, VarType::String,
                    [](T& o, CallArgs& a) { return Variant(o.GetOperationType(a[0])); })
            .method("GetKeyValues", {param("a_astrCampi"), param("a_objElement", VarType::Object)}, VarType::Variant,
                    [](T& o, CallArgs& a) { return o.GetKeyValues(a[0], a[1]); })
            .method("FindRow",
                    {param("a_astrCampi"), param("a_avntValori"), param("a_astrTipi"),
                     param("a_objRs", VarType::Object)},
                    VarType::Variant,
                    [](T& o, CallArgs& a) {
                        return o.FindRow(a[0], a[1], a[2], a[3].asObject<ado::Recordset>());
                    })
            .method("WriteRow",
                    {param("a_objRs", VarType::Object), param("a_vntBookmark"), param("a_objElement", VarType::Object),
                     param("a_strNomeElemento", VarType::String)},
                    VarType::Empty,
                    [](T& o, CallArgs& a) {
                        o.WriteRow(a[0].asObject<ado::Recordset>(), a[1], a[2], a[3].asString());
                        return Variant();
                    })
            .build();
    return info;
}

}  // namespace orv::xmlmanager
