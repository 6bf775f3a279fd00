/*
 * Turns parallel lists of table names and recordsets into one XML document: a root element, below
 * it one element per row named after its table, and in that one element per column. elementsOf
 * unpacks the two lists, ownFields picks the columns, and textOfValue gives each value's text or
 * none for a null. The root also carries the operation, the caller's program id and the key of the
 * first table's first row.
 */
#include "suite/xmlmanager/recordset_writer.h"

#include <vector>

#include "platform/com/names.h"
#include "platform/com/vb.h"
#include "platform/xml/dom_document.h"
#include "suite/db/catalogue.h"
#include "suite/xmlmanager/row_element.h"

namespace orv::xmlmanager {
namespace {

constexpr const char* kWriterSource = "ORVXmlManager.XmlRecordsetWriter";

// A missing or empty argument counts as an empty list, so two absent lists give a document with a
// bare root. Anything else that is not an array is a type mismatch.
std::vector<Variant> elementsOf(const Variant& list, const char* what) {
    const Variant& v = list.deref();
    if (v.isMissing() || v.isEmpty()) return {};
    if (!v.isArray()) throw vbError(vberr::TypeMismatch, std::string(what) + " must be an array", kWriterSource);
    return v.asArray().data();
}

// The fields a row element carries: those of the table itself, but the row
// version that the database service keeps. A recordset whose fields name no
// base table (a fabricated one) gives all of them.
std::vector<int> ownFields(const std::vector<ado::FieldInfo>& fields, const std::string& table) {
    // One field with a base table is enough to switch the filter on; from then on fields without a
    // base table, such as computed columns, are left out.
    bool anyBase = false;
    for (const auto& f : fields) anyBase = anyBase || !f.baseTable.empty();
    std::vector<int> out;
    // The indexes refer to the recordset's full field list, so they can be used directly to read
    // values. The column prg_net is left out in either case.
    for (size_t i = 0; i < fields.size(); ++i)
        if ((!anyBase || sameName(fields[i].baseTable, table)) && !sameName(fields[i].name, "prg_net"))
            out.push_back(static_cast<int>(i));
    return out;
}

// An empty string does not count as blanks, since it has no white space to preserve.
bool allBlanks(const std::string& s) { return !s.empty() && s.find_first_not_of(" \t\r\n") == std::string::npos; }

}  // namespace

Variant XmlRecordsetWriter::WriteDocument(Variant&, const Variant&, const Variant& a_avntElencoTabelle,
                                          const std::string& a_strProgId, const Variant& a_aobjRecordset, Variant&,
                                          Variant&, const Variant&) {
    std::vector<Variant> tables = elementsOf(a_avntElencoTabelle, "the table list");
    std::vector<Variant> sets = elementsOf(a_aobjRecordset, "the recordset array");
    // The lists are paired by position, so a difference in length would leave a table without its
    // recordset or the reverse.
    if (tables.size() != sets.size())
        throw ComError(kBadDocument, "The table list and the recordset array differ in length", kWriterSource);

    Ref<xml::DomDocument> doc = xml::DomDocument::create();
    xml::Node root = doc->appendChild(doc->createElement(kRootElement));
    root.setAttribute(kOperationAttribute, kUpdateInsert);
    root.setAttribute(kOwnerAttribute, a_strProgId);

    for (size_t t = 0; t < tables.size(); ++t) {
        // An empty slot is skipped but still takes up its position, so later tables keep their own
        // recordsets.
        Ref<ado::Recordset> rs = sets[t].deref().isEmpty() ? Ref<ado::Recordset>() : sets[t].asObject<ado::Recordset>();
        if (!rs) continue;
        const std::string table = vb::UCase(vb::CStr(tables[t]));
        const std::vector<ado::FieldInfo>& fields = rs->fieldInfos();
        const std::vector<int> columns = ownFields(fields, table);
        // The loop moves a clone, which has its own cursor, so the caller's recordset stays on its
        // current row.
        Ref<ado::Recordset> rows = rs->Clone();
        bool first = true;
        for (; !rows->Eof(); rows->MoveNext()) {
            xml::Node row = root.appendChild(doc->createElement(table));
            for (int i : columns) {
                const std::string& name = fields[static_cast<size_t>(i)].name;
                std::optional<std::string> text = textOfValue(rows->value(i));
                xml::Node col = row.appendChild(doc->createElement(name));
                // A null keeps its element and is marked by an attribute, which tells it apart
                // from an empty text.
                if (!text) {
                    col.setAttribute(kNullAttribute, "true");
                    continue;
                }
                col.setText(*text);
                if (allBlanks(*text)) col.setAttribute("xml:space", "preserve");  // kept by the reader's load
            }
            // The master row's key on the root, where a delete from XML reads it.
            if (t == 0 && first) {
                // Taken once, from the first row of the first table. The key is looked up among
                // all fields, not just the written columns. A table unknown to the catalogue, a
                // key column the recordset lacks or a null key value adds no attribute, and a
                // first table without rows adds none at all.
                if (const db::CatalogueTable* cat = db::findTable(table))
                    for (const std::string& k : cat->key) {
                        int i = rows->fieldIndex(k);
                        if (i < 0) continue;
                        if (auto text = textOfValue(rows->value(i))) root.setAttribute(k, *text);
                    }
            }
            first = false;
        }
    }
    return Variant(doc);
}

const ClassInfo& XmlRecordsetWriter::classInfo() {
    using T = XmlRecordsetWriter;
    static const ClassInfo info =
        Members<T>("XmlRecordsetWriter", kWriterProgId, guid("{5B08D2F6-7C93-4A1E-9E64-C2F35A80B7D1}"),
                   IXmlRecordsetWriter::iid)
            .method("WriteDocument",
                    {byRefParam("a_objTransazione"), param("a_objInfoSystem"), param("a_avntElencoTabelle"),
                     param("a_strProgId", VarType::String), param("a_aobjRecordset"), byRefParam("a_vntErrori"),
                     byRefParam("a_vntWarning"), optParam("a_objObject")},
                    VarType::Object,
                    [](T& o, CallArgs& a) {
                        // Hands the arguments over by position, so the parameter list above must
                        // keep the order of WriteDocument.
                        return o.WriteDocument(a[0], a[1], a[2], a[3].asString(), a[4], a[5], a[6], a[7]);
                    })
            .build();
    return info;
}

}  // namespace orv::xmlmanager
