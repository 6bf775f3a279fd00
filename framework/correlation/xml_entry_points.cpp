#include "framework/correlation/xml_entry_points.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "framework/correlation/xml_filler.h"
#include "framework/table/words.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/xml/dom_document.h"
#include "suite/interfaces/error_list_view.h"
#include "suite/interfaces/transaction_scope.h"
#include "suite/interfaces/validators.h"
#include "suite/interfaces/xml_node.h"
#include "suite/schema/catalogue.h"

namespace orv::framework {

namespace {

constexpr int32_t kEmptyMaster = static_cast<int32_t>(0x80042296);
constexpr const char* kEmptyMasterText = "Recordset di testata vuoto";
constexpr const char* kEmptyMasterSource = "Export articoli";
constexpr const char* kUnknownType = "Tipo operazione non riconosciuta";
constexpr const char* kTypeNotAllowed = "Tipo operazione non consentita";
constexpr const char* kNotFound = "Elemento non trovato per tipo operazione";
constexpr const char* kKnownTypes =
    "le operazioni ammesse sono Insert, Update e UpdateInsert, nell'attributo operation dell'elemento radice";
constexpr const char* kSaved = " IMPORTATO ";
constexpr const char* kNotSaved = " NON IMPORTATO ";

Ref<ado::Recordset> firstRecordset(const Variant& array) {
    const Variant& a = array.deref();
    if (!a.isArray() || !a.asArray().allocated() || a.asArray().size() == 0) return {};
    const Variant& v = a.asArray().at(a.asArray().lbound()).deref();
    if (!v.holdsObject()) return {};
    return v.asObject<ado::Recordset>();
}

Ref<validation::IclsVcSdk> sdkOf(const Variant& validator) {
    return validator.requiredObject<validation::IclsVcSdk>("l'oggetto di validazione");
}

Variant emptyArray() { return Variant(SafeArray(0, -1)); }

// The database service's number for a connection it cannot open or use.
constexpr int32_t kDatabaseUnusable = static_cast<int32_t>(0x80004005);

// The database service's number for a row that a key or constraint refused
// (a key another writer took among them).
constexpr int32_t kRowRefused = static_cast<int32_t>(0x80040E2F);
constexpr int32_t kRowChanged = static_cast<int32_t>(0x80040E38);  // another writer changed the row first

// The array with `more` after its entries.
Variant extended(const Variant& array, const std::vector<Variant>& more) {
    std::vector<Variant> all;
    if (const Variant& a = array.deref(); a.isArray() && a.asArray().allocated()) all = a.asArray().data();
    all.insert(all.end(), more.begin(), more.end());
    SafeArray out(0, static_cast<int32_t>(all.size()) - 1);
    for (size_t i = 0; i < all.size(); ++i) out.at(static_cast<int32_t>(i)) = all[i];
    return Variant(std::move(out));
}

// The document of a text; one that does not load carries its parse error,
// which the document road reports.
Ref<xml::DomDocument> parsed(const std::string& text) {
    Ref<xml::DomDocument> doc = xml::DomDocument::create();
    doc->loadXML(text, xml::kRecordDocumentLimits);
    return doc;
}

}  // namespace

// ---- one entry point's Init and its close ----

// The Init (rights value 16: none checked) and, on every way out, the close of
// what it opened: the connection with the mode that Init handed back.
class XmlEntryPoints::Hold {
public:
    Hold(CorrelationFrame& f, Variant& tr, const Variant& info) : f_(f), tr_(tr) {
        Variant i = info, bag = Variant::nothing();
        f_.init(tr_, i, bag, modo_, corr::kNone);
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold() {
        try {
            f_.chiudiConnessione(tr_, modo_, false);
        } catch (...) {  // a close on an error path must not hide the error on its way
        }
    }

private:
    CorrelationFrame& f_;
    Variant& tr_;
    int32_t modo_ = 0;
};

// A record document is read and saved as one unit of work: under a savepoint
// of the transaction open on the transaction object, else in a transaction of
// its own. What a failed attempt wrote is undone before the next attempt, a
// document that is not saved leaves nothing written, and the master row locked
// by the read stays locked until the write is done.
class DocumentUnit {
public:
    // The document joins the open transaction when its savepoint was set, and
    // has a transaction of its own otherwise; its unit votes nothing.
    DocumentUnit(IclsDB& db, Variant& tr)
        : db_(db), tr_(tr), savepoint_(db, tr, "orv_documento"), own_(db, tr, savepoint_.set(), {}) {}
    void undo() {
        if (!own_.owned()) return savepoint_.undo();
        own_.rollback();
        own_.begin();
    }
    // Keeps what the document wrote, or undoes it. Under a savepoint the
    // references its rows make are checked first, as its own commit would: a
    // refused one raises, and the savepoint's scope undoes the document alone.
    void end(bool keep) {
        if (!own_.owned()) {
            if (keep) {
                db_.CheckReferences(tr_);
                savepoint_.keep();
            }
            return;
        }
        own_.end(keep);
    }

private:
    IclsDB& db_;
    Variant& tr_;
    SavepointScope savepoint_;  // rolled back to on the way out unless kept
    TransactionScope own_;      // rolled back on the way out unless ended
};

const XmlRoad& XmlEntryPoints::data() const {
    const XmlRoad* s = f_.descriptor().xml;
    if (!s)
        throw vbError(vberr::MemberNotSupported, "questa correlazione non ha punti di ingresso XML",
                      std::string(f_.descriptor().progId));
    return *s;
}

xmlmanager::IclsXmlUtility& XmlEntryPoints::utility() {
    if (!utility_) utility_ = CreateObjectAs<xmlmanager::IclsXmlUtility>(xmlmanager::kUtilityProgId);
    return *utility_;
}

bool XmlEntryPoints::outcome(const Variant& errori, const Variant& warning, bool bloccanti) {
    if (f_.util().EsistonoErrori(errori)) return false;
    return !(bloccanti && f_.util().EsistonoWarning(warning));
}

void XmlEntryPoints::addError(Variant& errori, int32_t numero, const std::string& testo, std::string_view sorgente) {
    f_.util().AggiungiErrore(errori, numero, testo, std::string(sorgente), "", Variant(int32_t{-1}), Variant(int32_t{0}));
}

void XmlEntryPoints::campiPerFiltroDettagliDocumento(const std::string& tabella, Variant& campi,
                                                     Variant& tipi) const {
    data();
    const RecordTable* t = recordTable(f_.descriptor(), tabella);
    if (!t || (t->roads & kFilterKey) == 0) {
        campi = Variant(SafeArray(0, -1, VarType::String));
        tipi = Variant(SafeArray(0, -1, VarType::String));
        return;
    }
    campi = Variant(SafeArray::ofStrings(words(t->key)));
    tipi = Variant(SafeArray::ofStrings(words(t->keyTypes)));
}

// ---- the tables the record keeps outside its recordsets ----

bool XmlEntryPoints::kept(const RecordTable& t, uint8_t road) {
    return (t.roads & kRead) == 0 && (t.roads & road) != 0;
}

Variant XmlEntryPoints::masterValues(ado::Recordset& master) const {
    const std::vector<std::string> columns = words(f_.descriptor().record.front().key);
    SafeArray values(0, static_cast<int32_t>(columns.size()) - 1);
    for (size_t i = 0; i < columns.size(); ++i)
        values.at(static_cast<int32_t>(i)) = master.Fields(Variant(columns[i])).Value();
    return Variant(std::move(values));
}

Ref<ado::Recordset> XmlEntryPoints::keptRows(Variant& tr, const RecordTable& t, const Variant& owner) {
    const schema::Table& table = schema::table(t.name);
    std::string select, where, order;
    for (const schema::Column& c : table.columns)
        if (c.name != "prg_net") select += (select.empty() ? "" : ", ") + c.name;
    for (const std::string& c : words(f_.descriptor().record.front().key))
        where += (where.empty() ? " WHERE " : " AND ") + c + " = ?";
    for (const std::string& k : table.keys) order += (order.empty() ? " ORDER BY " : ", ") + k;
    return f_.db().ApriRecordset(tr, "SELECT " + select + " FROM " + table.name + where + order, owner);
}

void XmlEntryPoints::saveKept(Variant& tr, xml::DomDocument& doc, const Variant& array) {
    Ref<ado::Recordset> master = firstRecordset(array);
    if (f_.descriptor().record.empty() || !master || (master->Bof() && master->Eof())) return;
    const Variant owner = masterValues(*master);
    const std::vector<std::string> ownerColumns = words(f_.descriptor().record.front().key);
    for (const RecordTable& t : f_.descriptor().record) {
        if (!kept(t, kImport)) continue;
        Ref<ado::Recordset> rs = keptRows(tr, t, owner);
        const Variant columns(SafeArray::ofStrings(words(t.key))), types(SafeArray::ofStrings(words(t.keyTypes)));
        bool pending = false;
        for (const xml::Node& n : doc.firstChild().childNodes()) {
            if (n.nodeType() != xml::NodeType::Element || n.nodeName() != t.name) continue;
            const Variant element = xml::nodeVariant(n);
            // The row of the element's key among the record's rows, else a new one.
            const Variant bookmark = utility().FindRow(columns, utility().GetKeyValues(columns, element), types, rs);
            utility().WriteRow(rs, bookmark, element, std::string(t.name));
            // A kept row belongs to the record it came with.
            for (size_t i = 0; i < ownerColumns.size(); ++i)
                rs->setValue(ownerColumns[i], owner.asArray().at(static_cast<int32_t>(i)));
            pending = true;
        }
        if (pending) f_.db().AggiornaBatch(tr, rs, "", 0);
    }
}

// ---- XML ----

bool XmlEntryPoints::readToXml(Variant& tr, const Variant& info, Variant& chiavi, Variant& errori, Variant& warning,
                               bool attiva, bool bloccanti, std::string& document) {
    Hold hold(f_, tr, info);
    if (!writer_.holdsObject()) writer_ = Variant(CreateObject(xmlmanager::kWriterProgId));
    Variant specializer = Variant::nothing();
    Variant array = sdkLeggi(tr, chiavi, info, specializer, errori, warning, bloccanti, attiva);
    Variant built;
    if (outcome(errori, warning, bloccanti)) {
        Ref<ado::Recordset> master = firstRecordset(array);
        if (!master || (master->Bof() && master->Eof())) {
            addError(errori, kEmptyMaster, kEmptyMasterText, kEmptyMasterSource);
        } else {
            Variant bag = Variant::nothing();
            Variant tables = f_.elencoTabelle(tr, info, bag);
            // The rows the record keeps outside its recordsets follow those of the array.
            std::vector<Variant> names, rows;
            for (const RecordTable& t : f_.descriptor().record) {
                if (!kept(t, kExport)) continue;
                names.emplace_back(std::string(t.name));
                rows.emplace_back(keptRows(tr, t, masterValues(*master)));
            }
            tables = extended(tables, names);
            array = extended(array, rows);
            auto writer = writer_.asObject<xmlmanager::IXmlRecordsetWriter>();
            built = writer->WriteDocument(tr, info, tables, std::string(f_.descriptor().progId), array, errori,
                                          warning, Variant::nothing());
        }
    }
    if (!built.holdsObject()) return outcome(errori, warning, bloccanti);
    // A record the import would refuse is not handed out: whoever deletes it
    // after the export could not bring it back.
    std::string text = xml::DomDocument::fromObject(built)->xml();
    if (const auto past = xml::pastLimits(text, xml::kRecordDocumentLimits)) {
        addError(errori, text.size() > xml::kMaxDocumentBytes ? xml::kParseTooLarge : xml::kParseTooComplex,
                 "Il record non si può esportare: " + past->reason + "; il documento non si potrebbe importare",
                 f_.descriptor().progId);
        return false;
    }
    document = std::move(text);
    return outcome(errori, warning, bloccanti);
}

void XmlEntryPoints::caricaRecordsetDaXml(Variant& tr, const Variant& info, xml::DomDocument& document,
                                          Variant& array, Variant& specializer, Variant& errori, Variant& warning,
                                          bool attiva, bool bloccanti) {
    const XmlRoad& s = data();
    const Ref<xml::DomDocument> doc(&document);
    // A text that does not load, or a root without a row element, names no record.
    if (doc->parseError().errorCode != 0) {
        const xml::ParseError& e = doc->parseError();
        addError(errori, e.errorCode,
                 "Documento XML non valido: " + e.reason + " (riga " + std::to_string(e.line) + ", colonna " +
                     std::to_string(e.linepos) + ")",
                 s.fillerProgId);
        return;
    }
    xml::Node row = doc->firstChild().isNothing() ? xml::Node() : doc->firstChild().firstChild();
    if (row.isNothing() || row.nodeType() != xml::NodeType::Element) {
        addError(errori, xmlmanager::kBadDocument,
                 "Il documento XML non contiene un elemento di riga (nulla deve precedere l'elemento radice)",
                 s.fillerProgId);
        return;
    }
    // A record document holds one record: a second master row would be filled
    // over the first, so the document is refused whole.
    const std::string master(f_.descriptor().tables[0].name);
    int32_t position = 0, masters = 0;
    for (const xml::Node& n : doc->firstChild().childNodes()) {
        if (n.nodeType() != xml::NodeType::Element) continue;
        ++position;
        if (n.nodeName() == master && ++masters == 2) {
            addError(errori, xmlmanager::kBadDocument,
                     "Il documento XML contiene un solo record: l'elemento " + master + " in posizione " +
                         std::to_string(position) + " e' una seconda riga di testata",
                     s.fillerProgId);
            return;
        }
    }
    Variant bag = Variant::nothing();
    Variant tables = f_.elencoTabelle(tr, info, bag);
    Variant docV(doc);
    const std::string tipo = utility().GetOperationType(docV);
    Variant chiavi;
    if (tipo != xmlmanager::kInsert) chiavi = masterKeyValues(tr, info, xml::nodeVariant(row));
    if (tipo != xmlmanager::kInsert && tipo != xmlmanager::kUpdate && tipo != xmlmanager::kUpdateInsert)
        addError(errori, -1,
                 std::string(kUnknownType) + ": " +
                     (tipo.empty() ? std::string("il documento non ne indica") : "\"" + tipo + "\"") + " (" +
                     kKnownTypes + ")",
                 s.fillerProgId);
    else if (tipo != xmlmanager::kInsert) {
        try {
            lockedNothing_ = !lockRecord(tr, info, chiavi);
        } catch (const ComError& e) {
            addError(errori, e.number(), e.description(), e.source());
        }
    }
    if (!f_.util().EsistonoErrori(errori))
        array = recordsetPerOperazione(tipo, chiavi, tr, info, errori, warning, bloccanti, specializer, attiva);
    if (outcome(errori, warning, bloccanti)) {
        if (!filler_.holdsObject()) filler_ = Variant(CreateObject(s.fillerProgId));
        filler_.asObject<IXmlToARst>()->FillARstFromXmlDocument(tr, info, docV, array, specializer, tables, errori,
                                                              warning);
    }
}

bool XmlEntryPoints::lockRecord(Variant& tr, const Variant& info, const Variant& chiavi) {
    const std::string master(f_.descriptor().tables[0].name);
    Variant bag = Variant::nothing();
    const Variant columns = f_.campiChiave(tr, master, info, bag);
    const Variant& c = columns.deref();
    if (!c.isArray() || !c.asArray().allocated() || c.asArray().size() == 0) return true;
    const SafeArray& a = c.asArray();
    // The names are the catalogue's key columns; the values are bound.
    std::string where;
    for (int32_t i = a.lbound(); i <= a.ubound(); ++i)
        where += (where.empty() ? "" : " AND ") + vb::CStr(a.at(i)) + " = ?";
    Ref<ado::Recordset> rs = f_.db().ApriRecordsetLettura(
        tr, "SELECT " + vb::CStr(a.at(a.lbound())) + " FROM " + master + " WHERE " + where + " FOR UPDATE", chiavi);
    return rs && !(rs->Bof() && rs->Eof());
}

Variant XmlEntryPoints::masterKeyValues(Variant& tr, const Variant& info, const Variant& element) {
    Variant bag = Variant::nothing();
    Variant columns = f_.campiChiave(tr, std::string(f_.descriptor().tables[0].name), info, bag);
    return utility().GetKeyValues(columns, element);
}

std::string XmlEntryPoints::keyText(Variant& tr, const Variant& info, const Variant& chiavi) {
    Variant bag = Variant::nothing();
    const Variant columns = f_.campiChiave(tr, std::string(f_.descriptor().tables[0].name), info, bag);
    const Variant &c = columns.deref(), &k = chiavi.deref();
    std::string out;
    if (!c.isArray() || !c.asArray().allocated() || !k.isArray() || !k.asArray().allocated()) return out;
    const SafeArray &names = c.asArray(), &values = k.asArray();
    for (size_t i = 0; i < names.size() && i < values.size(); ++i) {
        const auto at = static_cast<int32_t>(i);
        out += (out.empty() ? "" : " ") + vb::CStr(names.at(names.lbound() + at)) + "=" +
               vb::CStr(vb::Concat(values.at(values.lbound() + at).deref(), Variant("")));
    }
    return out;
}

Variant XmlEntryPoints::recordsetPerOperazione(const std::string& tipo, const Variant& chiavi, Variant& tr,
                                               const Variant& info, Variant& errori, Variant& warning,
                                               bool bloccanti, Variant& specializer, bool attiva) {
    const XmlRoad& s = data();
    if (tipo == xmlmanager::kInsert) return sdkNuovo(tr, info, specializer, errori, warning, bloccanti, attiva);
    Variant array = sdkLeggi(tr, chiavi, info, specializer, errori, warning, bloccanti, attiva);
    Ref<ado::Recordset> master = firstRecordset(array);
    if (!master) {
        // A read that could not use the database at all (busy, gone) has said
        // why; the operation type is not at fault then.
        if (!ErrorListView(errori).has(kDatabaseUnusable)) addError(errori, -1, kTypeNotAllowed, s.fillerProgId);
    } else if (master->Bof() && master->Eof()) {
        if (tipo == xmlmanager::kUpdate) {
            addError(errori, -1, std::string(kNotFound) + " Update: nessun record con " + keyText(tr, info, chiavi),
                     s.fillerProgId);
        } else {
            newRecord_ = true;
            array = sdkNuovo(tr, info, specializer, errori, warning, bloccanti, attiva);
        }
    }
    return array;
}

bool XmlEntryPoints::saveFromXml(Variant& tr, const Variant& info, const std::string& xml, Variant& errori,
                                 Variant& warning, bool attiva, bool bloccanti) {
    return saveFromXml(tr, info, *parsed(xml), errori, warning, attiva, bloccanti);
}

bool XmlEntryPoints::asDocument(Variant& tr, Variant& errori, const std::function<bool(DocumentUnit&)>& body) {
    std::optional<DocumentUnit> unit;
    try {
        unit.emplace(f_.db(), tr);
    } catch (const ComError& e) {
        addError(errori, e.number(), e.description(), e.source());
        return false;
    }
    const bool keep = body(*unit);
    try {
        unit->end(keep);
    } catch (const ComError& e) {
        // The database refused the document's rows (a reference left pointing
        // at nothing): nothing of it was written.
        addError(errori, e.number(), e.description(), e.source());
        return false;
    }
    return true;
}

bool XmlEntryPoints::saveFromXml(Variant& tr, const Variant& info, xml::DomDocument& xml, Variant& errori,
                                 Variant& warning, bool, bool bloccanti) {
    Hold hold(f_, tr, info);
    const Variant erroriBefore = errori.deref(), warningBefore = warning.deref();
    bool written = false, ok = false;
    const bool ended = asDocument(tr, errori, [&](DocumentUnit& unit) {
        ok = saveOnce(tr, info, xml, errori, warning, bloccanti, written);
        // An "UpdateInsert" whose record another writer inserted meanwhile runs
        // again, once, as an update of that record, now locked: when its insert
        // met that record's key, or when the record appeared between the lock
        // (which found nothing to lock) and the read, so that another writer's
        // update got in first.
        const bool insertedMeanwhile = newRecord_ ? ErrorListView(errori).has(kRowRefused)
                                                  : lockedNothing_ && ErrorListView(errori).has(kRowChanged);
        if (!ok && insertedMeanwhile) {
            unit.undo();
            errori.assign(erroriBefore);
            warning.assign(warningBefore);
            ok = saveOnce(tr, info, xml, errori, warning, bloccanti, written);
        }
        // What the save wrote stays, also when blocking warnings make the answer False.
        return written;
    });
    if (!ended) {
        if (written) reportNotSaved(warning);
        return false;
    }
    return ok;
}

void XmlEntryPoints::reportNotSaved(Variant& warning) {
    ErrorListEdit l(warning);
    const std::string saved = kSaved;
    for (int32_t i = l.size() - 1; i >= 0; --i) {
        const Variant& text = l.item(i, ListItem::Text);
        if (!text.isString() || text.asString().rfind(saved, 0) != 0) continue;
        l.set(i, ListItem::Text, Variant(kNotSaved + text.asString().substr(saved.size())));
        return;
    }
}

// One attempt at a document, inside its unit of work (a transaction is open);
// `written` tells whether the save wrote the record.
bool XmlEntryPoints::saveOnce(Variant& tr, const Variant& info, xml::DomDocument& xml, Variant& errori,
                              Variant& warning, bool bloccanti, bool& written) {
    newRecord_ = false;
    lockedNothing_ = false;
    written = false;
    Variant array = emptyArray(), specializer = Variant::nothing();
    // Warnings met while reading, creating and filling never stop that phase.
    caricaRecordsetDaXml(tr, info, xml, array, specializer, errori, warning, true, false);
    if (!outcome(errori, warning, bloccanti)) return false;
    bool realWarnings = false;
    salvaSdk(tr, array, specializer, true, corr::kSaveFromXml, errori, warning, info, bloccanti, realWarnings);
    written = f_.lastSaveWritten();
    if (written) {
        try {
            saveKept(tr, xml, array);
        } catch (const ComError& e) {
            // The document is not saved whole: nothing of it stays.
            addError(errori, e.number(), e.description(), e.source());
            reportNotSaved(warning);
            written = false;
            return false;
        }
    }
    // The report entry the save appended is no warning of the record.
    return !f_.util().EsistonoErrori(errori) && !(bloccanti && realWarnings);
}

bool XmlEntryPoints::deleteFromXml(Variant& tr, const Variant& info, const std::string& xml, Variant& errori,
                                   Variant& warning, bool attiva, bool bloccanti) {
    return deleteFromXml(tr, info, *parsed(xml), errori, warning, attiva, bloccanti);
}

bool XmlEntryPoints::deleteFromXml(Variant& tr, const Variant& info, xml::DomDocument& doc, Variant& errori,
                                   Variant& warning, bool, bool bloccanti) {
    if (doc.parseError().errorCode != 0) return false;
    xml::Node root = doc.firstChild();
    if (root.isNothing() || root.nodeType() != xml::NodeType::Element) return false;
    Variant chiavi = masterKeyValues(tr, info, xml::nodeVariant(root));
    const XmlRoad& s = data();
    // A key value missing from the document, or a key no record has, deletes
    // nothing: the caller is told so rather than answered True.
    if (const Variant& k = chiavi.deref(); k.isArray() && k.asArray().allocated()) {
        const SafeArray& a = k.asArray();
        for (int32_t i = a.lbound(); i <= a.ubound(); ++i) {
            const Variant& v = a.at(i).deref();
            if (v.isEmpty() || v.isNull() || vb::CStr(v).empty()) {
                addError(errori, -1, "Il documento non indica la chiave del record da cancellare (" +
                                         std::string(s.masterKey) + ")",
                         s.fillerProgId);
                return false;
            }
        }
    }
    Hold hold(f_, tr, info);
    bool ok = false;
    // The delete is a document as a save is: under its savepoint in the
    // caller's transaction, where the references left to the deleted rows
    // are checked before it is kept; the read and the delete join its unit.
    const bool ended = asDocument(tr, errori, [&](DocumentUnit&) {
        Variant readBag = Variant::nothing();
        Variant array = f_.leggi(tr, chiavi, info, errori, warning, bloccanti, readBag, true);
        if (Ref<ado::Recordset> master = firstRecordset(array);
            !f_.util().EsistonoErrori(errori) && (!master || (master->Bof() && master->Eof()))) {
            addError(errori, -1, std::string(kNotFound) + ": nessun record da cancellare con " + keyText(tr, info, chiavi),
                     s.fillerProgId);
            return false;
        }
        Variant deleteBag = Variant::nothing();
        f_.cancella(tr, array, true, errori, warning, info, bloccanti, deleteBag);
        ok = outcome(errori, warning, bloccanti);
        return ok;
    });
    return ended && ok;
}

// ---- SDK ----

Variant XmlEntryPoints::sdkLeggi(Variant& tr, const Variant& chiavi, const Variant& info, Variant& specializer,
                                 Variant& errori, Variant& warning, bool bloccanti, bool attiva) {
    Variant bag = Variant::nothing();
    Variant array = f_.leggi(tr, chiavi, info, errori, warning, bloccanti, bag, attiva);
    specializer = sdkOf(f_.validatorObject())->CreaSpecializer(tr, info, bag);
    return array;
}

Variant XmlEntryPoints::sdkNuovo(Variant& tr, const Variant& info, Variant& specializer, Variant& errori,
                                 Variant& warning, bool bloccanti, bool attiva) {
    Variant bag = Variant::nothing();
    Variant array = f_.nuovo(tr, info, errori, warning, bloccanti, bag, attiva);
    specializer = sdkOf(f_.validatorObject())->CreaSpecializer(tr, info, bag);
    return array;
}

Variant XmlEntryPoints::sdkSalva(Variant& tr, Variant& array, Variant& specializer, bool attiva, int32_t azione,
                                 Variant& errori, Variant& warning, const Variant& info, bool bloccanti) {
    Hold hold(f_, tr, info);
    bool realWarnings = false;
    return salvaSdk(tr, array, specializer, attiva, azione, errori, warning, info, bloccanti, realWarnings);
}

Variant XmlEntryPoints::salvaSdk(Variant& tr, Variant& array, Variant& specializer, bool attiva, int32_t azione,
                                 Variant& errori, Variant& warning, const Variant& info, bool bloccanti,
                                 bool& realWarnings) {
    const XmlRoad& s = data();
    const bool requery = (azione & corr::kRequery) == corr::kRequery;
    Variant saved = emptyArray();
    auto report = [&](bool written) {
        realWarnings = f_.util().EsistonoWarning(warning);
        Variant named = requery && written ? saved : array;
        std::string key;
        if (Ref<ado::Recordset> master = firstRecordset(named); master && !(master->Bof() && master->Eof()))
            for (const std::vector<std::string> columns = words(s.masterKey); const std::string& column : columns) {
                if (&column != &columns.front()) key += ' ';
                key += vb::CStr(vb::Concat(master->Fields(Variant(column)).Value(), Variant("")));
            }
        f_.util().AggiungiWarning(warning, std::string(written ? kSaved : kNotSaved) + std::string(s.label) + key,
                                  0, "", "", Variant(int32_t{-1}), Variant(int32_t{0}));
    };
    Variant gestVal = Variant::nothing();
    f_.util().ValorizzaGestVal(gestVal, tr);
    try {
        call(specializer.deref(), "PrimaDiSalvaSdk");
    } catch (const ComError& e) {
        // The record is not saved: the hook's own error, and the report says so.
        addError(errori, e.number(), e.description(), e.source());
        report(false);
        return emptyArray();
    }
    auto sdk = sdkOf(f_.validatorObject());
    Variant emptyBag = Variant::nothing();
    f_.util().ApplicaValoriDefaultSdk(array, sdk->ValoriDefaultSdk(tr, info, emptyBag));
    Variant bag = getProperty(specializer.deref(), "ObjectParam");
    // The check's entries join those the caller's list already holds.
    Variant checked = sdk->ValidaSdk(array, warning, gestVal, info, tr, specializer.deref(), bag);
    f_.util().AccodaErrori(errori, checked);
    bool written = false;
    if (outcome(errori, warning, bloccanti)) {
        saved = f_.salva(tr, array, attiva, azione, errori, warning, gestVal, info, false, bag);
        written = f_.lastSaveWritten();
    }
    report(written);
    return requery ? saved : emptyArray();
}

}  // namespace orv::framework
