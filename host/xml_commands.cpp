// orvhost import FILE…, export PROGID KEY… and delete FILE…: XML record
// documents in and out of the company database through the correlations'
// XML entry points, created by ProgID; a document is parsed once here and
// handed on parsed to the entry that takes a document beside the text.
// import picks the owner correlation from the master row element, as the
// component libraries registered it (the XML record category), and prints,
// per document, " IMPORTATO " or " NON IMPORTATO " with its key and every
// error and warning (an engine's refusal by its message, the statement going
// to the trace); it exits 1 when any document was not imported. export opens
// the database read-only.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/correlation/xml_interfaces.h"
#include "host/command.h"
#include "host/session.h"
#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"
#include "platform/xml/dom_document.h"
#include "suite/db/engine.h"
#include "suite/db/transaction.h"
#include "suite/interfaces/connection.h"
#include "suite/interfaces/database_service.h"
#include "suite/interfaces/error_list_view.h"

namespace orv::host {
namespace {

// The correlations that take record documents, as their libraries registered
// them: each names the master row element of its documents (ProgID order).
std::vector<CategoryMember> xmlCorrelations() { return classesImplementing(framework::kXmlRecordCategory); }

constexpr const char* kSaved = " IMPORTATO ";
constexpr const char* kNotSaved = " NON IMPORTATO ";
constexpr const char* kDeleted = " CANCELLATO";
constexpr const char* kNotDeleted = " NON CANCELLATO";
// The words a report line begins with for an entry of each list.
constexpr const char* kError = "errore";
constexpr const char* kWarning = "avviso";

// One document as read from its file; `problem` says why it cannot be used.
// The document is parsed once: its root element stands as its first child,
// as in the document of the root's text, and the correlation gets it so.
struct Document {
    Ref<xml::DomDocument> dom;
    xml::Node root;
    xml::Node master;  // the root's first child: the master row element
    std::string progId;
    std::string problem;
};

// The file is read as XML reads a file (its declaration or byte-order mark
// gives the encoding); the declaration and what follows the root element are
// left out of the document the correlation gets, as its text would leave them.
// `owners` picks the correlation by the master row element; a document with
// no row element and no owner is given to `byKey`, when there is one, which
// names the correlation whose key its root's attributes are ("" for none).
using KeyOwner = std::function<std::string(const xml::Node& root)>;
Document readDocument(const std::string& path, std::span<const CategoryMember> owners, const KeyOwner& byKey) {
    Document d;
    d.dom = xml::DomDocument::create();
    if (!d.dom->load(path, xml::kRecordDocumentLimits)) {
        const xml::ParseError& e = d.dom->parseError();
        d.problem = e.errorCode == xml::kParseNoFile
                        ? "Il documento non si può leggere: " + e.reason
                        : "Documento XML non valido: " + e.reason +
                              (e.line > 0 ? " (riga " + std::to_string(e.line) + ", colonna " +
                                                std::to_string(e.linepos) + ")"
                                          : std::string());
        return d;
    }
    // The declaration (kept as the first node) has done its work.
    xml::Node root = d.dom->firstChild();
    if (!root.isNothing() && root.nodeType() == xml::NodeType::ProcessingInstruction && root.nodeName() == "xml")
        root = root.nextSibling();
    if (root.isNothing() || root.nodeType() != xml::NodeType::Element) {
        d.problem = "Documento XML non valido: nulla deve precedere l'elemento radice";
        return d;
    }
    while (!(d.dom->firstChild() == root)) d.dom->removeChild(d.dom->firstChild());
    while (!root.nextSibling().isNothing()) d.dom->removeChild(root.nextSibling());
    d.root = root;
    d.master = root.firstChild();
    std::string element = d.master.isNothing() ? std::string() : d.master.nodeName();
    if (d.master.isNothing() || d.master.nodeType() != xml::NodeType::Element) element.clear();
    // A delete document may name its owner on the root and carry no row.
    Variant owner = root.getAttribute("owner");
    for (const CategoryMember& o : owners)
        if (o.value == element) {
            d.progId = o.progId;
            break;
        }
    if (d.progId.empty() && owner.isString()) d.progId = owner.asString();
    if (d.progId.empty() && element.empty() && byKey) {
        d.progId = byKey(root);
        if (d.progId.empty())
            d.problem = "L'elemento radice non indica la correlazione (owner) e i suoi attributi non sono la chiave "
                        "di alcun tipo di record";
        return d;
    }
    if (d.progId.empty())
        d.problem = element.empty() ? "L'elemento radice del documento non contiene un elemento di riga"
                                    : "Nessun tipo di record ha l'elemento di testata " + element;
    return d;
}

// The correlation for a document; a clear error when it is not installed.
Variant correlationFor(const std::string& progId, const std::string& what) {
    try {
        return createComponent(progId);
    } catch (const ComError& e) {
        throw ComError(e.number(),
                       "Nessuna correlazione installata per " + what + " (" + progId + "): " + e.description(),
                       "orvhost");
    }
}

// The message service's text of a number, for an error that brings none.
std::string messageText(int32_t number) {
    try {
        Variant numero(number);
        std::vector<Variant> a{Variant::byRef(numero), Variant(""), Variant(""), Variant(""), Variant("")};
        Variant t = call(Variant(CreateObject("ORVMsgAppMTS.clsMsgAppMTS")), "TestoMessaggio", a);
        if (t.isString() && !t.asString().empty()) return t.asString();
    } catch (const ComError&) {  // no message service: the number stands alone
    }
    return "messaggio " + hexNumber(number);
}

std::string errorText(const ComError& e) { return e.description().empty() ? messageText(e.number()) : e.description(); }

std::string errorLine(const ComError& e) {
    return "    errore " + hexNumber(e.number()) + ": " + errorText(e) +
           (e.source().empty() ? "" : " (" + e.source() + ")") + "\n";
}

// The transaction and system-information objects of one command, on a
// database that exists.
struct Session {
    bool usable = (requireDatabase(), true);  // first: nothing is created before the check
    Variant tr = createComponent("ORVTransazione.clsTransazione");
    Variant info = sessionInfo(tr);
};

// The connection of the command's transaction object, opened once for all
// its documents: each document's save or delete still begins and ends a
// transaction of its own on it, and the database is not opened again per
// document.
class HeldConnection {
public:
    explicit HeldConnection(Session& s)
        : db_(createComponent("ORVDB.clsDB").requiredObject<IclsDB>("the database service", "orvhost")),
          scope_(*db_, s.tr) {}

private:
    Ref<IclsDB> db_;
    ConnectionScope scope_;
};

// The words the trace lines of the refusals met on a document's work begin
// with: the command and its file.
void traceRoad(Session& s, const std::string& words) {
    if (Ref<db::ITransactionState> t = s.tr.queryObject<db::ITransactionState>()) t->state().traceRoad = words;
}

// The entries of an error or warning list, one line each, as the list shows
// them (an engine's refusal by its first line: the rest is in the trace).
void printEntries(std::ostream& out, const Variant& list, std::string_view kind, bool skipReport) {
    const ErrorListView l(list);
    for (int32_t i = 0; i < l.size(); ++i) {
        const int32_t number = l.number(i);
        const std::string source = l.source(i), field = l.field(i);
        std::string text = l.text(i).empty() ? messageText(number) : l.text(i);
        if (skipReport && vb::textOf(l.item(i, ListItem::Number)) == "0" && source.empty() &&
            (text.rfind(kSaved, 0) == 0 || text.rfind(kNotSaved, 0) == 0))
            continue;
        out << "    " << kind << " " << hexNumber(number) << ": " << text;
        if (!source.empty()) out << " (" << source << ")";
        if (!field.empty()) out << " [" << field << "]";
        out << "\n";
    }
}

// The report word the save left in the warning list, "" when it left none.
std::string reportWord(const Variant& warning) {
    const ErrorListView l(warning);
    for (int32_t i = l.size() - 1; i >= 0; --i) {
        const Variant& v = l.item(i, ListItem::Text);
        const std::string text = v.isString() ? v.asString() : std::string();
        if (text.rfind(kNotSaved, 0) == 0) return kNotSaved;
        if (text.rfind(kSaved, 0) == 0) return kSaved;
    }
    return {};
}

// SaveFromXml or DeleteFromXml of the correlation for document `d`. A class
// that has the member by late binding is called in process with the parsed
// document, and answers as the late-bound call would (its error bearing its
// ProgID when it names no source); another is called late-bound with the
// text, and refuses as it does.
bool callXmlEntry(Session& s, const Variant& corr, std::string_view member, Document& d, Variant& errori,
                  Variant& warning, bool bloccanti) {
    const ClassInfo* info = corr.isObject() ? require<IDispatch>(corr.asUnknown())->typeInfo() : nullptr;
    const Ref<framework::ICorrelationXml> x = corr.queryObject<framework::ICorrelationXml>();
    if (!x || !info || info->idOfName(member) == kDispIdUnknown) {
        std::vector<Variant> a{Variant::byRef(s.tr),    s.info,        Variant(d.root.xml()), Variant::byRef(errori),
                               Variant::byRef(warning), Variant(false), Variant(bloccanti)};
        return call(corr, member, a).asBool();
    }
    // The transaction as the late-bound call hands it on: a copy of the variable.
    Variant tr = s.tr;
    try {
        return member == "SaveFromXml" ? x->SaveFromXmlDocument(tr, s.info, *d.dom, errori, warning, false, bloccanti)
                                       : x->DeleteFromXmlDocument(tr, s.info, *d.dom, errori, warning, false, bloccanti);
    } catch (ComError& raised) {
        if (raised.source().empty())
            raised.setSource(info->progId().empty() ? info->className() : info->progId());
        throw;
    }
}

// The key values the save's report entry gives after its label ("… IMPORTATO
// Sede: 000101 D 3"): the key of the record as stored, automatic codes and
// numbers included; empty when the save left no report.
std::vector<std::string> reportedKey(const Variant& warning) {
    const ErrorListView l(warning);
    for (int32_t i = l.size() - 1; i >= 0; --i) {
        const Variant& v = l.item(i, ListItem::Text);
        const std::string text = v.isString() ? v.asString() : std::string();
        const size_t word = text.rfind(kNotSaved, 0) == 0 ? std::string_view(kNotSaved).size()
                            : text.rfind(kSaved, 0) == 0 ? std::string_view(kSaved).size()
                                                         : std::string::npos;
        if (word == std::string::npos) continue;
        const size_t label = text.find(": ", word);
        if (label == std::string::npos) return {};
        // One blank between values: an empty value stays a value.
        std::vector<std::string> values;
        const std::string key = text.substr(label + 2);
        for (size_t from = 0;;) {
            const size_t blank = key.find(' ', from);
            values.push_back(key.substr(from, blank == std::string::npos ? std::string::npos : blank - from));
            if (blank == std::string::npos) return values;
            from = blank + 1;
        }
    }
    return {};
}

// "col=value …" of the master row's key columns, as the correlation names
// them: the values the record was stored under, as the save reported them
// (for the last key columns, when it reports fewer), else as the document
// gives them.
std::string keyText(Session& s, const Variant& corr, const Document& d, const Variant& warning) {
    if (d.master.isNothing()) return {};
    std::vector<Variant> a{Variant::byRef(s.tr), Variant(d.master.nodeName()), s.info};
    Variant cols;
    try {
        cols = call(corr, "CampiChiave", a);
    } catch (const ComError&) {
        return {};
    }
    std::string out;
    if (!cols.isArray() || !cols.asArray().allocated()) return out;
    const SafeArray& c = cols.asArray();
    const std::vector<std::string> reported = reportedKey(warning);
    const size_t columns = static_cast<size_t>(c.size());
    // A value with a blank in it would shift the words: the document's values stand then.
    const bool useReport = !reported.empty() && reported.size() <= columns;
    for (int32_t i = c.lbound(); i <= c.ubound(); ++i) {
        const std::string col = vb::CStr(c.at(i));
        const size_t place = static_cast<size_t>(i - c.lbound());
        std::string value;
        if (useReport && place >= columns - reported.size()) {
            value = reported[place - (columns - reported.size())];
        } else {
            xml::Node n = d.master.selectSingleNode(col);
            Variant attr = d.master.getAttribute(col);
            value = !n.isNothing() ? n.text() : attr.isString() ? attr.asString() : std::string();
        }
        out += (out.empty() ? "" : " ") + col + "=" + value;
    }
    return out;
}

// Progress on the terminal, when there are many documents to go through.
class Progress {
public:
    explicit Progress(size_t total) : total_(total), shown_(total > 1 && ::isatty(STDERR_FILENO)) {}
    ~Progress() {
        if (shown_) std::cerr << "\r\033[K" << std::flush;
    }
    void step(size_t i, const std::string& file) {
        if (shown_) std::cerr << "\r\033[K[" << (i + 1) << "/" << total_ << "] " << file << std::flush;
    }

private:
    size_t total_;
    bool shown_;
};

// Runs `one` on each document file in turn, with progress on a terminal, and
// prints its report (on stdout, or on stderr for a document it did not carry
// through); `refused` is the report of a file that cannot be read or
// whose call raised. The count of documents `one` did not carry through.
template <class One>
size_t forEachDocument(std::span<const std::string> args, std::string_view refused, One&& one,
                       const KeyOwner& byKey = {}) {
    size_t failed = 0;
    const std::vector<CategoryMember> owners = xmlCorrelations();
    Progress progress(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& file = args[i];
        progress.step(i, file);
        Document d = readDocument(file, owners, byKey);
        std::ostringstream out;
        bool ok = false;
        if (d.problem.empty()) {
            try {
                ok = one(file, d, out);
            } catch (const ComError& e) {
                ok = false;
                out << file << ":" << refused << "\n" << errorLine(e);
            }
        } else {
            out << file << ":" << refused << "\n    errore: " << d.problem << "\n";
        }
        if (!ok) ++failed;
        // A document carried through is a result; the report of one that was not is an error.
        (ok ? std::cout : std::cerr) << out.str() << std::flush;
    }
    return failed;
}

int runImport(const Arguments& args) {
    if (args.empty()) return usageError(*findCommand("import"), "serve almeno un file");
    Session s;
    HeldConnection held(s);
    const size_t failed = forEachDocument(args.operands(), kNotSaved, [&](const std::string& file, Document& d,
                                                                   std::ostringstream& out) {
        Variant corr = correlationFor(d.progId, "i documenti " + d.master.nodeName());
        Variant errori, warning;
        traceRoad(s, "orvhost import " + file);
        const bool ok = callXmlEntry(s, corr, "SaveFromXml", d, errori, warning, false);
        std::string word = reportWord(warning);
        if (word.empty()) word = ok ? kSaved : kNotSaved;
        out << file << ":" << word << keyText(s, corr, d, warning) << "\n";
        printEntries(out, errori, kError, false);
        printEntries(out, warning, kWarning, true);
        return ok;
    });
    std::cout << "import: " << (args.size() - failed) << " di " << args.size()
              << (args.size() == 1 ? " documento importato" : " documenti importati") << "\n";
    return failed == 0 ? 0 : 1;
}

// The key columns of the correlation's master table, in key order, as the
// correlation names them; asking reads nothing from the database.
std::vector<std::string> masterKeyColumns(Session& s, const Variant& corr) {
    Variant bag;
    std::vector<Variant> t{Variant::byRef(s.tr), s.info, Variant::byRef(bag)};
    const Variant tables = call(corr, "ElencoTabelle", t);
    if (!tables.isArray() || !tables.asArray().allocated() || tables.asArray().size() == 0) return {};
    std::vector<Variant> k{Variant::byRef(s.tr), tables.asArray().at(tables.asArray().lbound()), s.info,
                           Variant::byRef(bag)};
    const Variant cols = call(corr, "CampiChiave", k);
    std::vector<std::string> out;
    if (!cols.isArray() || !cols.asArray().allocated()) return out;
    for (int32_t i = cols.asArray().lbound(); i <= cols.asArray().ubound(); ++i)
        out.push_back(vb::CStr(cols.asArray().at(i)));
    return out;
}

// The classes whose records orvhost carries as XML, for a text that names
// them; "" when no library registered one.
std::string xmlClasses() {
    std::string out;
    for (const CategoryMember& o : xmlCorrelations()) out += (out.empty() ? "" : ", ") + o.progId;
    return out;
}

// The correlations' error for a key that reads no master row. Its source names
// another record kind, so the command line says what it means instead.
constexpr int32_t kNoMasterRow = static_cast<int32_t>(0x80042296);

// Each entry of `errori` that says no master row was read gets a text that
// names the class and the key asked for.
void nameMissingRecord(Variant& errori, const std::string& progId, const std::vector<std::string>& columns,
                       const std::vector<std::string>& keys) {
    ErrorListEdit l(errori);
    if (l.empty()) return;
    std::string key;
    for (size_t i = 0; i < columns.size() && i < keys.size(); ++i)
        key += (key.empty() ? "" : " ") + columns[i] + "=" + keys[i];
    for (int32_t i = 0; i < l.size(); ++i) {
        if (l.number(i) != kNoMasterRow) continue;
        l.set(i, ListItem::Text, Variant("nessun record con " + key));
        l.set(i, ListItem::Source, Variant(progId));
    }
}

// The master table of the correlation's record, as ElencoTabelle names it first.
std::string masterTable(Session& s, const Variant& corr) {
    Variant bag;
    std::vector<Variant> t{Variant::byRef(s.tr), s.info, Variant::byRef(bag)};
    const Variant tables = call(corr, "ElencoTabelle", t);
    if (!tables.isArray() || !tables.asArray().allocated() || tables.asArray().size() == 0) return "record";
    return vb::CStr(tables.asArray().at(tables.asArray().lbound()));
}

// The file a record goes to under --dir: its master table and key values,
// joined by "-", each byte of a value other than a letter, digit or "_"
// written as %XX. No key value can lead out of the folder, and two keys never
// share a file.
std::string recordFileName(const std::string& table, std::span<const std::string> keys) {
    std::string name = table;
    for (const std::string& k : keys) {
        name += '-';
        for (unsigned char c : k) {
            if (std::isalnum(c) || c == '_') {
                name += static_cast<char>(c);
            } else {
                static constexpr char kHex[] = "0123456789ABCDEF";
                name += '%';
                name += kHex[c >> 4];
                name += kHex[c & 15];
            }
        }
    }
    return name + ".xml";
}

// Reads one record as XML into `document`; on failure says so on stderr
// with the record's entries.
bool exportOne(Session& s, const Variant& corr, const std::string& progId, const std::vector<std::string>& columns,
               std::span<const std::string> key, Variant& document) {
    std::vector<std::string> keys(key.begin(), key.end());
    SafeArray values(0, static_cast<int32_t>(keys.size()) - 1);
    for (size_t i = 0; i < keys.size(); ++i) values.set(static_cast<int32_t>(i), Variant(keys[i]));
    Variant chiavi{std::move(values)}, errori, warning;
    document = Variant(std::string());
    std::vector<Variant> a{Variant::byRef(s.tr),    s.info,        Variant::byRef(chiavi), Variant::byRef(errori),
                           Variant::byRef(warning), Variant(false), Variant(true),          Variant::byRef(document)};
    Variant target = corr;
    if (call(target, "ReadToXml", a).asBool()) return true;
    std::cerr << "export: il record non è stato letto\n";
    nameMissingRecord(errori, progId, columns, keys);
    printEntries(std::cerr, errori, kError, false);
    printEntries(std::cerr, warning, kWarning, false);
    return false;
}

int exportRecords(const Arguments& args) {
    const std::string& progId = args[0];
    Session s;
    Variant corr = createComponent(progId);
    // Only a correlation with the XML entry points writes a record as XML.
    const ClassInfo* info = corr.isObject() ? require<IDispatch>(corr.asUnknown())->typeInfo() : nullptr;
    if (!info || info->idOfName("ReadToXml") == kDispIdUnknown) {
        const std::string classes = xmlClasses();
        return usageError(*findCommand("export"), progId + " non ha l'export XML; " +
                                                      (classes.empty() ? "nessuna classe registrata ce l'ha"
                                                                       : "ce l'hanno " + classes));
    }
    const std::span<const std::string> keys = args.operands().subspan(1);
    const std::vector<std::string> columns = masterKeyColumns(s, corr);
    const std::optional<std::string> dir = args.value("--dir");
    // One value per key column, before anything is read; with --dir, one
    // such group per record.
    const bool fits = dir ? !columns.empty() && !keys.empty() && keys.size() % columns.size() == 0
                          : keys.size() == columns.size();
    if (!fits) {
        std::string names;
        for (const std::string& c : columns) names += (names.empty() ? "" : " ") + c;
        return usageError(*findCommand("export"),
                          progId + " richiede " + std::to_string(columns.size()) +
                              (columns.size() == 1 ? " valore" : " valori") + " della chiave (" + names + ")" +
                              (dir ? " per record" : "") + ", ne " +
                              (keys.size() == 1 ? "è stato dato " : "sono stati dati ") + std::to_string(keys.size()));
    }
    Variant document;
    if (!dir) {
        if (!exportOne(s, corr, progId, columns, keys, document)) return 1;
        std::cout << vb::CStr(document);
        return 0;
    }
    // Each record into a file of its own, written whole or not at all.
    std::error_code ec;
    std::filesystem::create_directories(*dir, ec);
    const std::string table = masterTable(s, corr);
    size_t failed = 0;
    for (size_t i = 0; i < keys.size(); i += columns.size()) {
        const std::span<const std::string> key = keys.subspan(i, columns.size());
        if (!exportOne(s, corr, progId, columns, key, document)) {
            ++failed;
            continue;
        }
        const std::filesystem::path file = std::filesystem::path(*dir) / recordFileName(table, key);
        const std::filesystem::path part = file.string() + ".part";
        {
            std::ofstream out(part, std::ios::binary | std::ios::trunc);
            out << vb::CStr(document);
            out.close();
            if (!out) {
                std::filesystem::remove(part, ec);
                throw std::runtime_error("export: il file " + file.string() + " non si puo' scrivere");
            }
        }
        std::filesystem::rename(part, file);
        std::cout << file.string() << "\n";
    }
    return failed == 0 ? 0 : 1;
}

int runExport(const Arguments& args) {
    if (args.size() < 2) return usageError(*findCommand("export"), "servono il ProgID e i valori della chiave");
    openDatabaseReadOnly();
    try {
        return exportRecords(args);
    } catch (const ComError& e) {
        // A refusal raised on the way (a right the user lacks) with its text.
        std::cerr << "export: il record non è stato letto\n" << errorLine(e);
        return 1;
    }
}

// The correlation whose master key columns are the attributes of a delete
// document's root, each key column once and nothing else; "" when none is.
// The correlations' key columns are asked once, on the first document that
// needs them.
class OwnerByKey {
public:
    explicit OwnerByKey(Session& s) : s_(s) {}
    std::string operator()(const xml::Node& root) {
        if (!asked_) {
            for (const CategoryMember& o : xmlCorrelations()) {
                try {
                    std::vector<std::string> columns = masterKeyColumns(s_, createComponent(o.progId));
                    std::sort(columns.begin(), columns.end());
                    keys_.emplace_back(o.progId, std::move(columns));
                } catch (const ComError&) {  // a correlation that is not installed names no document
                }
            }
            asked_ = true;
        }
        std::vector<std::string> names;
        for (const xml::Node& a : root.attributes()) names.push_back(a.nodeName());
        std::sort(names.begin(), names.end());
        for (const auto& [progId, columns] : keys_)
            if (!columns.empty() && columns == names) return progId;
        return {};
    }

private:
    Session& s_;
    bool asked_ = false;
    std::vector<std::pair<std::string, std::vector<std::string>>> keys_;
};

int runDelete(const Arguments& args) {
    if (args.empty()) return usageError(*findCommand("delete"), "serve almeno un file");
    Session s;
    HeldConnection held(s);
    OwnerByKey byKey(s);
    const size_t failed = forEachDocument(args.operands(), kNotDeleted, [&](const std::string& file, Document& d,
                                                                        std::ostringstream& out) {
        Variant corr = correlationFor(d.progId, "la cancellazione");
        Variant errori, warning;
        traceRoad(s, "orvhost delete " + file);
        const bool ok = callXmlEntry(s, corr, "DeleteFromXml", d, errori, warning, true);
        out << file << ":" << (ok ? kDeleted : kNotDeleted) << "\n";
        printEntries(out, errori, kError, false);
        printEntries(out, warning, kWarning, false);
        return ok;
    }, std::ref(byKey));
    return failed == 0 ? 0 : 1;
}

std::string importDetails() {
    std::string elements;
    for (const CategoryMember& o : xmlCorrelations()) elements += (elements.empty() ? "" : ", ") + o.value;
    if (elements.empty()) elements = "none is registered";
    return detailLine("FILE", "an XML record document (examples/subjects/); its master row element (" + elements +
                                  ") picks the correlation; each document is saved in a transaction of its own");
}

constexpr Flag kExportFlags[] = {{"--dir", "DIR"}};

std::string exportDetails() {
    const std::string classes = xmlClasses();
    return detailLine("PROGID", "the correlation of the record kind: " +
                                    (classes.empty() ? std::string("none is registered") : classes)) +
           detailLine("KEY", "one value per key column of its master table, in key order (a subject: cod_anagra; a "
                             "site: cod_anagra_sede ind_sede cdn_sede; a customer or supplier: ind_clifor cod_clifor; "
                             "a carrier: cod_vettore); with --dir, one such group per record") +
           detailLine("--dir DIR", "write each record to DIR/<master table>-<key values>.xml (made if missing) and "
                                   "print the file's name; exit 1 when any record was not read");
}

std::string deleteDetails() {
    return detailLine("FILE", "an XML delete document (examples/delete/): its root element holds the record's key "
                              "and may name the correlation (owner); without the owner the record kind is the one "
                              "whose key columns the attributes are");
}

const bool xmlAdded = addCommand({"import", "import FILE...",
                               "saves each XML record document through its correlation's SaveFromXml; "
                               "exit 1 when any was not imported",
                               &runImport, &importDetails}) &&
                   addCommand({"export", "export [--dir DIR] PROGID KEY...",
                               "writes the record of the key values (the master key columns in order) as XML; "
                               "with --dir, each record of the key values into a file of DIR",
                               &runExport, &exportDetails, kExportFlags}) &&
                   addCommand({"delete", "delete FILE...",
                               "deletes the record each XML document names (the key on its root element)",
                               &runDelete, &deleteDetails});

}  // namespace
}  // namespace orv::host
