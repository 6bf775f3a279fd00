#include "framework/correlation/xml_filler.h"

#include <algorithm>
#include <vector>

#include "framework/table/words.h"
#include "platform/com/class_registry.h"
#include "platform/com/events.h"
#include "platform/com/vb.h"

namespace orv::framework {

void FillerCore::fill(Variant& transazione, const Variant& infoSystem, const Variant& document, Variant& recordsets,
                      const Variant& specializer, const Variant& tables, Variant& errori, Variant& warning) {
    // The array keeps the caller's recordset objects: the fill writes into them.
    recordsets_ = recordsets.deref();
    specializer_ = specializer.deref();
    tables_ = tables.deref();
    newRowTaken_.assign(data_.elements.size(), false);
    if (!parser_) parser_ = CreateObjectAs<xmlmanager::IXmlParser>(xmlmanager::kParserProgId);
    if (!utility_) utility_ = CreateObjectAs<xmlmanager::IclsXmlUtility>(xmlmanager::kUtilityProgId);
    if (!lists_) lists_ = CreateObjectAs<IclsUtilitaAppMTS>("ORVUtilitaAppMTS.clsUtilitaAppMTS");
    parser_->Setup(transazione, infoSystem, data_.ownerProgId);
    owner_ = Variant();
    owner_ = Variant(CreateObject(data_.ownerProgId));

    // The handlers are connected for this parse only, so the parser never
    // keeps the filler alive.
    auto sink = make<HandlerSink>();
    sink->on(xmlmanager::kBeginParse, "BeginParse", [this](std::span<Variant> a) { beginParse(a[0]); })
        .on(xmlmanager::kParseElement, "ParseElement",
            [this](std::span<Variant> a) { parseElement(vb::CStr(a[0]), a[1]); })
        .on(xmlmanager::kEndParse, "EndParse", [this](std::span<Variant>) { endParse(); });
    struct Connection {
        xmlmanager::IXmlParser& parser;
        int32_t cookie;
        ~Connection() {
            try {
                parser.Unadvise(cookie);
            } catch (const ComError&) {  // already gone: nothing to undo
            }
        }
    } connection{*parser_, parser_->Advise(query<IUnknown>(sink))};
    struct Warnings {
        Variant*& to;
        ~Warnings() { to = nullptr; }
    } warnings{warning_ = &warning};
    parser_->Parse(document, errori, warning);
}

void FillerCore::notTaken(const std::string& tagName) {
    if (!warning_) return;
    lists_->AggiungiWarning(*warning_,
                            "L'elemento " + tagName +
                                " non e' stato importato: non e' una tabella del record (elemento ignorato)",
                            0, data_.progId, "", Variant(int32_t{-1}), Variant(int32_t{0}));
}

Ref<ado::Recordset> FillerCore::entry(int32_t i) const {
    const Variant& v = recordsets_.asArray().at(i);
    if (v.deref().isEmpty()) return {};
    return v.asObject<ado::Recordset>();
}

void FillerCore::beginParse(const Variant& document) {
    document_ = document.deref();
    operation_ = utility_->GetOperationType(document_);
    if (operation_ != xmlmanager::kUpdateInsert) return;
    // An "UpdateInsert" whose record did not exist: the owner made a new
    // record without a code, and the document is an insertion.
    Ref<ado::Recordset> master = entry(0);
    if (!master) throw vbError(vberr::ObjectVariableNotSet, "il recordset principale");
    if (master->Bof() && master->Eof()) return;
    Variant key = master->Fields(Variant(data_.masterKey)).Value();
    if (vb::CStr(vb::Concat(key, Variant(std::string()))).empty()) operation_ = xmlmanager::kInsert;
}

Variant FillerCore::valueOf(std::string_view column, const Variant& row) const {
    const Variant values = utility_->GetKeyValues(Variant(SafeArray::ofStrings({std::string(column)})), row);
    return values.asArray().at(values.asArray().lbound());
}

void FillerCore::parseElement(const std::string& tagName, const Variant& row) {
    try {
        auto it = std::find_if(data_.elements.begin(), data_.elements.end(),
                               [&](const FillerElement& e) { return e.name == tagName; });
        if (it == data_.elements.end()) {
            // The rows the record keeps outside its recordsets are the entry
            // points' to write; an element of no table of the record is lost.
            const auto kept = std::find_if(data_.record.begin(), data_.record.end(), [&](const RecordTable& t) {
                return t.name == tagName && (t.roads & (kRead | kImport)) == kImport;
            });
            if (kept == data_.record.end()) notTaken(tagName);
            return;
        }
        // An element its entry declines (the record makes that row itself) is left.
        if (it->takes && !it->takes(valueOf(it->when, row))) return;
        Ref<ado::Recordset> target = entry(it->entry);
        if (!target) throw vbError(vberr::ObjectVariableNotSet, "recordset " + std::to_string(it->entry));
        // A clone shares the rows and has no filter.
        if (it->allRows) target = target->Clone(-1);
        Variant bookmark = it->currentRow ? entry(0)->Bookmark() : Variant(Null{});
        if (operation_ == xmlmanager::kInsert && it->firstIntoNewRow) {
            if (auto taken = newRowTaken_.begin() + (it - data_.elements.begin()); !*taken) {
                *taken = true;
                Ref<ado::Recordset> fresh = target->Clone(-1);
                fresh->setFilter(ado::adFilterPendingRecords);
                if (!(fresh->Bof() && fresh->Eof()) && fresh->Status() == ado::adRecNew) bookmark = fresh->Bookmark();
            }
        } else if (operation_ != xmlmanager::kInsert) {
            Variant columns{SafeArray(VarType::String)}, types{SafeArray(VarType::String)};
            std::vector<Variant> args{Variant(tagName), Variant::byRef(columns), Variant::byRef(types)};
            call(owner_, "CampiPerFiltroDettagliDocumento", args);
            const Variant& c = columns.deref();
            if (!c.isArray() || !c.asArray().allocated() || c.asArray().size() == 0) {
                // A table whose rows the owner names no filter key for: the
                // key of its rows in the record.
                for (const RecordTable& t : data_.record)
                    if (t.name == tagName) {
                        columns = Variant(SafeArray::ofStrings(words(t.key)));
                        types = Variant(SafeArray::ofStrings(words(t.keyTypes)));
                    }
            }
            Variant keys = utility_->GetKeyValues(columns, row);
            bookmark = utility_->FindRow(columns, keys, types, target);
        }
        utility_->WriteRow(target, bookmark, row, tagName);
        if (it->written) {
            it->written(*target, it->working.empty() ? Variant() : valueOf(it->working, row));
        }
    } catch (const ComError& e) {
        // Only this element is lost; the parse goes on with the next one.
        parser_->AddError(e.number(), e.description(), e.source());
    }
}

void FillerCore::endParse() { document_ = Variant(); }

}  // namespace orv::framework
