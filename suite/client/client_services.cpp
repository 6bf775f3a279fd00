#include "suite/client/client_services.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "platform/com/collection.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/closing_log.h"
#include "platform/settings/settings.h"
#include "suite/appparams/app_parameters.h"
#include "suite/client/archive_services.h"
#include "suite/client/grid_export.h"
#include "suite/client/job_launch.h"
#include "suite/client/printer_settings.h"
#include "suite/client/save_phase.h"
#include "suite/interfaces/connection.h"
#include "suite/interfaces/error_list_view.h"
#include "suite/lookup/query_lookup.h"
#include "suite/print/report_printer.h"

namespace orv::client {
namespace {

using VT = VarType;
using namespace orv::vb;

Variant none() { return Variant(); }
// Split gives a SafeArray of Variants; this turns it into plain strings, keeping empty pieces.
// "A||B" cut at "|" gives "A", "" and "B", so callers that mind blanks have to skip them.
std::vector<std::string> pieces(std::string_view s, std::string_view delimiter) {
    std::vector<std::string> out;
    const SafeArray a = Split(s, delimiter);
    for (size_t i = 0; i < a.size(); ++i) out.push_back(CStr(a.at(static_cast<int32_t>(i))));
    return out;
}
Variant object(std::string_view progId) { return Variant(CreateObject(progId)); }

// A short text of a call's arguments for the recording stand-ins.
std::string argText(const Variant& v) {
    // Objects, arrays, Null and missing values are sorted out before CStr, which is meant only for
    // plain values. An argument passed by reference is recorded by the value it has at the time of
    // the call.
    const Variant& d = v.deref();
    if (d.isObject()) return d.isNothing() ? "Nothing" : "<object>";
    if (d.isArray()) return "<array>";
    if (d.isEmpty() || d.isMissing()) return "";
    if (d.isNull()) return "Null";
    return CStr(d);
}
// Writes every argument position, given or not, whereas record() drops the trailing ones that were
// not given.
std::string callText(std::string_view name, CallArgs& a) {
    std::string s(name);
    s += "(";
    for (size_t i = 0; i < a.size(); ++i) s += (i ? "|" : "") + argText(a[i]);
    return s + ")";
}

// ---- Recording stand-ins ---------------------------------------------------------------
struct Recorder {
    // Finished call texts, oldest first. They belong to the instance and go with it; what must
    // outlive it goes into a class log as well.
    std::vector<std::string> calls;
    Variant chiamate() const;
};

// Every call of one class in this process, for whoever holds no instance (a
// program that a form creates and drops): a new instance's ChiamateDellaClasse.
Variant joined(const std::vector<std::string>& calls) {
    // Every call ends with a newline, the last one too, so no calls at all give an empty text.
    std::string s;
    for (const auto& c : calls) s += c + "\n";
    return Variant(s);
}

Variant Recorder::chiamate() const { return joined(calls); }

// The windows of the suite that these stand-ins record and cannot open here:
// the class and member that would open one, and what the person is told is
// not available.
struct NotHere {
    std::string_view owner, member;
    const char* what;
};
// recorded() looks a member up here by its exact class and member name. A recorded member without
// a row is just logged and answers True, without telling the person anything.
constexpr NotHere kNotHere[] = {
    {"clsClient", "VisualizzaAbout", "Informazioni su"},
    {"clsClient", "VisualizzaCustomize", "Personalizzazione della barra degli strumenti"},
    {"clsClientApp", "InformazioniSu", "Informazioni su"},
    {"clsClientApp", "PersonalizzaToolbar", "Personalizzazione della barra degli strumenti"},
    {"clsClientApp", "VisualizzaHelp", "Guida in linea"},
    {"clsClientApp", "VisualizzaSommario", "Sommario della guida"},
    {"clsUsQueryWizard", "Show", "Query builder"},
};

// Sixteen optional by-reference arguments: what a recorded member takes.
std::vector<ParamInfo> sixteen() {
    // By reference and optional, so a caller may pass up to sixteen arguments of its own
    // variables, or none.
    std::vector<ParamInfo> p;
    for (int i = 1; i <= 16; ++i) p.push_back(optByRefParam("a" + std::to_string(i)));
    return p;
}

// The call `name(a…)` as the recording keeps it, in the instance's and the class's log.
void record(Recorder& o, std::vector<std::string>* classLog, const std::string& name, CallArgs& a) {
    // last becomes one past the last argument given, so the omitted tail is not written. With only
    // the first and third given as 5 and 7, the text has three places, the middle one kept between
    // two bars, as in "Show(5||7)".
    size_t last = a.size();
    while (last > 0 && !a.given(last - 1)) --last;
    std::string s = name + "(";
    for (size_t i = 0; i < last; ++i) s += (i ? "|" : "") + argText(a[i]);
    o.calls.push_back(s + ")");
    // The class log gets the same text, so it shows the calls of all instances in the order they
    // were made.
    if (classLog) classLog->push_back(s + ")");
}

// Adds one recorded member per name, then the getters that read the log back. T has to derive from
// Recorder, since the handlers use its calls and chiamate(). Without a class log there is no
// ChiamateDellaClasse member. The table m is extended in place and returned, so the caller can go
// on to build().
template <class T>
Members<T>& recorded(Members<T>& m, std::string_view owner, std::initializer_list<const char*> names,
                     std::vector<std::string>* classLog = nullptr) {
    for (const char* n : names) {
        // Settled once while the table is built; the handler captures the pointer, which stays
        // valid because it points to a literal of kNotHere.
        const char* notHere = nullptr;
        for (const NotHere& r : kNotHere)
            if (r.owner == owner && r.member == n) notHere = r.what;
        m.method(n, sixteen(), VT::Variant, [name = std::string(n), classLog, notHere](T& o, CallArgs& a) {
            // Recorded before the notice, so the call is in the log whatever NotAvailable does.
            record(o, classLog, name, a);
            if (notHere) forms::NotAvailable(notHere);
            return Variant(true);
        });
    }
    m.get("Chiamate", {}, VT::String, [](T& o, CallArgs&) { return o.chiamate(); });
    if (classLog) m.get("ChiamateDellaClasse", {}, VT::String, [classLog](T&, CallArgs&) { return joined(*classLog); });
    return m;
}

// The parts of a SELECT text: the select list and what follows FROM, WHERE and ORDER BY
// at the top level (outside literals and parentheses), each trimmed.
struct QueryParts {
    std::string select, from, where, orderBy;
};
// Finds the first top-level place of each of the four words, then cuts the text between them.
// "SELECT a, b FROM t WHERE x = 1 ORDER BY a" gives "a, b", "t", "x = 1" and "a". A word that does
// not occur leaves its part empty.
QueryParts queryParts(const std::string& sql) {
    // Used only for matching without regard to case. Positions found here index sql itself, which
    // keeps the parts in their own case, so both texts must have the same length.
    const std::string up = UCase(sql);
    struct Mark {
        const char* word;
        size_t at = std::string::npos;
    } marks[] = {{"SELECT "}, {"FROM "}, {"WHERE "}, {"ORDER BY "}};
    int depth = 0;
    bool quoted = false;
    for (size_t i = 0; i < up.size(); ++i) {
        const char ch = up[i];
        // A doubled quote inside a literal flips the flag twice and leaves it as it was, so 'D''A'
        // is skipped as one literal.
        if (ch == '\'') quoted = !quoted;
        if (quoted) continue;
        if (ch == '(') ++depth;
        if (ch == ')') --depth;
        // A word counts only outside parentheses and at the start of the text or after white
        // space. The FROM of a subquery in parentheses is passed over, and so is the end of a name
        // such as DATE_FROM.
        if (depth != 0 || (i > 0 && !std::isspace(static_cast<unsigned char>(up[i - 1])))) continue;
        // The first match wins; a later top-level repetition of the word does not move the mark.
        for (Mark& m : marks)
            if (m.at == std::string::npos && up.compare(i, std::strlen(m.word), m.word) == 0) m.at = i;
    }
    QueryParts out;
    // In the same order as marks, since both are indexed by k below.
    std::string* fields[] = {&out.select, &out.from, &out.where, &out.orderBy};
    for (size_t k = 0; k < std::size(marks); ++k) {
        if (marks[k].at == std::string::npos) continue;
        // A part ends at the nearest mark after its own, or at the end of the text, so the order
        // of the clauses need not be assumed. Words without a mark, such as GROUP BY, stay in the
        // part they follow.
        size_t end = sql.size();
        for (const Mark& m : marks)
            if (m.at != std::string::npos && m.at > marks[k].at) end = std::min(end, m.at);
        const size_t from = marks[k].at + std::strlen(marks[k].word);
        *fields[k] = Trim(sql.substr(from, end - from));
    }
    return out;
}

// The print launcher: the report of the run options (NomeReport, DesQueryUte)
// over the fixed filter, printed at once as the job's print writes it, under
// a run number of its own (one past the highest report of that name in the
// report folder), which the run options carry back. Its caller then hears
// that it closed after a print (ChiusuraUser with the processing indicator it
// was given). Arguments: the caller's callback, the query, the caller kind,
// the fixed filter, …, the run options (8th), …, the processing indicator (11th).
void launchPrint(CallArgs& a) {
    // Zero-based positions, so the eighth argument, the run options, is index 7.
    constexpr size_t kCallback = 0, kWhere = 3, kOpzioni = 7, kIndElab = 10;
    // Without run options or a report name there is nothing to print: the call ends quietly, and
    // ChiusuraUser is not sent either.
    if (!a.given(kOpzioni) || !a[kOpzioni].deref().holdsObject()) return;
    Variant& opzioni = a[kOpzioni].deref();
    const std::string nome = vb::textOf(getProperty(opzioni, "NomeReport"));
    if (Trim(nome).empty()) return;
    // The path for run 0 supplies both the folder and the name pattern. Dropping the last
    // character to get the stem relies on reportPath ending the file name with the run number,
    // here the single digit 0.
    const std::filesystem::path first = print::reportPath(nome, 0);
    const std::string stem = first.filename().string().substr(0, first.filename().string().size() - 1);
    int32_t run = 0;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception; run then stays 0 and the print gets number 1.
    for (const auto& e : std::filesystem::directory_iterator(first.parent_path(), ec)) {
        const std::string f = e.path().filename().string();
        // The length test demands at least one character between the stem and ".pdf", which also
        // keeps the subtraction below from wrapping. With the stem "Vendite", "Vendite12.pdf"
        // leaves "12".
        if (f.size() <= stem.size() + 4 || f.compare(0, stem.size(), stem) != 0 || !f.ends_with(".pdf")) continue;
        const std::string n = f.substr(stem.size(), f.size() - stem.size() - 4);
        // Only digits count, so "VenditeB3.pdf", a report whose name merely begins alike, is
        // ignored. At most nine digits are accepted; 999999999 still fits an int32_t, so stoi
        // cannot overflow, nor can run + 1.
        if (!n.empty() && n.size() < 10 && std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; }))
            run = std::max(run, std::stoi(n));
    }
    // Set before the print, because printRun is handed these options. They keep the number
    // afterwards, which is how the caller learns it. If the highest report is 12, this run is 13.
    letProperty(opzioni, "IdElaborazione", Variant(run + 1));
    // No fixed filter is passed on as empty text, not as a missing value.
    print::printRun(opzioni, Variant(), a.given(kWhere) ? a[kWhere].deref() : Variant(""));
    if (!a.given(kCallback) || !a[kCallback].deref().holdsObject()) return;
    // A copy, passed by reference below: if the callback assigns to it, the caller's own argument
    // stays as it was. Without an indicator the callback gets True.
    Variant indice = a.given(kIndElab) ? a[kIndElab].deref() : Variant(true);
    std::array<Variant, 3> args{Variant(int16_t{0}), Variant(int16_t{0}), Variant::byRef(indice)};
    call(a[kCallback].deref(), "ChiusuraUser", args);
}

// A recording stand-in: ProgID, CLSID and the members it records.
template <int Id>
class Recording final : public DispatchObject<Recording<Id>, IDispatch>, public Recorder {
public:
    static const ClassInfo& classInfo();
};

struct RecordingRow {
    // className is also the owner that recorded() compares with kNotHere, so the two tables must
    // spell it alike.
    const char* className;
    const char* progId;
    Guid clsid;
    std::initializer_list<const char*> members;
};
// The row number is the template argument of Recording, and classInfo picks out special members by
// ProgID. A new row also needs its Recording<n> in classEntries, or the class is not registered
// from here.
const RecordingRow kRecordings[] = {
    {"clsAvvioStampaElab", "ORVAvvioStampaElab.clsAvvioStampaElab", guid("{E315E499-4498-446F-8246-376FE8404F33}"),
     {"Termina", "IUserStampaElabBKG_Termina"}},
    {"clsUsQueryWizard", "ORVQueryBuilder.clsUsQueryWizard", guid("{802A484D-45F3-4934-A3E9-8E91AA974D7C}"),
     {"Inizializza", "Show"}},
};

template <int Id>
const ClassInfo& Recording<Id>::classInfo() {
    static const ClassInfo info = [] {
        const RecordingRow& r = kRecordings[Id];
        // One log for each Id, because every instantiation has its own static. It lives as long as
        // the process, so a new instance can still report the calls of one that a form has
        // dropped.
        static std::vector<std::string> classLog;
        Members<Recording<Id>> m(r.className, r.progId, r.clsid, Guid{});
        // The query builder is its own window: Avvia gives the object back.
        if (std::string_view(r.progId) == "ORVQueryBuilder.clsUsQueryWizard") {
            // Hands back this same instance, so what the caller does next through the result is
            // logged in the same place.
            m.get("Avvia", {}, VT::Object, [](Recording<Id>& o, CallArgs&) {
                o.calls.push_back("Avvia()");
                classLog.push_back("Avvia()");
                return Variant(Ref<IUnknown>(query<IUnknown>(static_cast<IDispatch*>(&o))));
            });
            // A user query's definition (a SELECT text) taken apart: its select list, FROM,
            // ORDER BY and WHERE parts into the 1st, 2nd, 4th and 8th results; the others empty.
            // The call is recorded with the number of arguments it was given.
            std::vector<ParamInfo> p{param("a_strDefinizione", VT::String)};
            for (int i = 1; i <= 16; ++i) p.push_back(optByRefParam("a" + std::to_string(i)));
            m.method("ScomponiQuery", std::move(p), VT::Empty, [](Recording<Id>& o, CallArgs& a) {
                // Ends as the position of the last argument given, counting the definition as the
                // first. If the eighth result is the last one passed, the log reads
                // "ScomponiQuery(9)", even when results before it were left out.
                size_t dati = 1;
                for (size_t i = 1; i <= 16; ++i)
                    if (a.given(i)) dati = i + 1;
                o.calls.push_back("ScomponiQuery(" + std::to_string(dati) + ")");
                classLog.push_back(o.calls.back());
                const QueryParts q = queryParts(CStr(a[0]));
                // Entry i goes to argument i + 1, as argument 0 is the definition. The null
                // entries are assigned empty text; results from the ninth on are not touched and
                // keep the caller's value.
                const std::string* parts[] = {&q.select, &q.from, nullptr, &q.orderBy, nullptr, nullptr, nullptr, &q.where};
                for (size_t i = 0; i < std::size(parts); ++i)
                    if (a.given(i + 1)) a[i + 1].assign(parts[i] ? Variant(*parts[i]) : Variant(""));
                return none();
            });
        }
        if (std::string_view(r.progId) == "ORVAvvioStampaElab.clsAvvioStampaElab")
            for (const char* name : {"Avvia", "IUserStampaElabBKG_Avvia"})
                m.method(name, sixteen(), VT::Variant, [name = std::string(name)](Recording<Id>& o, CallArgs& a) {
                    // Recorded before the launch, so a print that raises an error still leaves its
                    // call in both logs.
                    record(o, &classLog, name, a);
                    launchPrint(a);
                    return Variant(true);
                });
        // The members in the row and the log getters come last, on top of the special ones added
        // above.
        return recorded(m, r.className, r.members, &classLog).build();
    }();
    return info;
}

// The telephone call: records the call; a call without a number is refused.
class clsUrVoip final : public DispatchObject<clsUrVoip, IDispatch>, public Recorder {
public:
    static const ClassInfo& classInfo() {
        static const ClassInfo info =
            Members<clsUrVoip>("clsUrVoip", "ORVUrVoip.clsUrVoip", guid("{0256C6CD-2AF3-4550-B4A3-AD8C9C846378}"), Guid{})
                .method("AvviaRichiamata", {byRefParam("a_frmForm"), byRefParam("a_objLibraries"), byRefParam("a_strValore")},
                        VT::Empty,
                        [](clsUrVoip& o, CallArgs& a) {
                            // The text is logged before it is checked, so a refused call shows up
                            // in Chiamate too, as "AvviaRichiamata()" when the number is empty.
                            std::string numero = argText(a[2]);
                            o.calls.push_back("AvviaRichiamata(" + numero + ")");
                            if (Trim(numero).empty())
                                throw ComError(vberr::InvalidCall,
                                               "Nessun numero di telefono da chiamare: indicarlo nella scheda e ripetere la chiamata.",
                                               "ORVUrVoip.clsUrVoip");
                            return none();
                        })
                .method("Chiusura", {}, VT::Empty,
                        [](clsUrVoip& o, CallArgs&) {
                            o.calls.push_back("Chiusura()");
                            // Besides its own log, the closing goes to the form layer's closing
                            // log, which does not depend on this instance.
                            forms::recordClosing("clsUrVoip", "Chiusura");
                            return none();
                        })
                .get("Chiamate", {}, VT::String, [](clsUrVoip& o, CallArgs&) { return o.chiamate(); })
                .build();
        return info;
    }
};

// ---- A keyed collection as an object -------------------------------------------------------
class clsCollection final : public DispatchObject<clsCollection, IDispatch> {
public:
    // Puts the member names of a VB collection, plus Esiste, on top of Collection.
    // DecodificaParametri and EsisteCodiceInCollezione call Add and Esiste by name, so these names
    // and the argument order have to stay.
    static const ClassInfo& classInfo() {
        static const ClassInfo info =
            Members<clsCollection>("clsCollection", "ORVClientApp.clsCollection", guid("{BA90D601-C82D-400C-B8D8-CD8C1B8A9D37}"), Guid{})
                .method("Add", {param("Item"), optParam("Key"), optParam("Before"), optParam("After")}, VT::Empty,
                        [](clsCollection& o, CallArgs& a) { o.c_.Add(a[0].deref(), a[1], a[2], a[3]); return none(); })
                .method("Item", {param("Index")}, VT::Variant, [](clsCollection& o, CallArgs& a) { return o.c_.Item(a[0]); }, 0)
                .method("Remove", {param("Index")}, VT::Empty, [](clsCollection& o, CallArgs& a) { o.c_.Remove(a[0]); return none(); })
                .get("Count", {}, VT::Long, [](clsCollection& o, CallArgs&) { return Variant(o.c_.Count()); })
                .method("Esiste", {param("Key", VT::String)}, VT::Boolean,
                        [](clsCollection& o, CallArgs& a) { return Variant(o.c_.contains(CStr(a[0]))); })
                .build();
        return info;
    }

private:
    Collection c_;
};

// ---- The hourglass ---------------------------------------------------------------------
class clsPuntatoreMouse final : public DispatchObject<clsPuntatoreMouse, IDispatch> {
public:
    static const ClassInfo& classInfo() {
        static const ClassInfo info =
            Members<clsPuntatoreMouse>("clsPuntatoreMouse", "ORVClientApp.clsPuntatoreMouse",
                                       guid("{D69C58D9-4625-4BA3-8190-91215329F59D}"), Guid{})
                .method("ImpostaPuntatore", {byRefParam("a_frmForm"), param("a_intPuntatore", VT::Integer)}, VT::Empty,
                        [](clsPuntatoreMouse& o, CallArgs& a) {
                            // The form is remembered so that Ripristina needs no argument. The old
                            // pointer has to be read before the new one is written, or there would
                            // be nothing to go back to. Only one step is kept: a second call
                            // before Ripristina replaces both the form and the remembered pointer.
                            o.form_ = a[0].deref();
                            o.before_ = getProperty(o.form_, "MousePointer");
                            letProperty(o.form_, "MousePointer", a[1].deref());
                            return none();
                        })
                .method("Ripristina", {}, VT::Empty, [](clsPuntatoreMouse& o, CallArgs&) { o.restore(); return none(); })
                .build();
        return info;
    }
private:
    void restore() {
        // Does nothing when no pointer was set or it has already been put back, so a repeated
        // Ripristina is harmless.
        if (form_.holdsObject()) letProperty(form_, "MousePointer", before_);
        // Forgetting the form also drops this object's reference to it.
        form_ = Variant();
    }
    Variant form_, before_;
};

// ---- Registry values -------------------------------------------------------------------
class clsRegistryUtil final : public DispatchObject<clsRegistryUtil, IDispatch> {
public:
    static const ClassInfo& classInfo() {
        static const ClassInfo info =
            Members<clsRegistryUtil>("clsRegistryUtil", "ORVClientApp.clsRegistryUtil",
                                     guid("{3089C839-38BD-48B3-A4E8-1B2F009C3E8D}"), Guid{})
                .method("ScriviValore",
                        {param("a_strChiave", VT::String), param("a_strSezione", VT::String), param("a_strNome", VT::String),
                         param("a_strValore"), optByRefParam("a_lngRadice", VT::Long, Variant(settings::HKEY_CURRENT_USER))},
                        VT::Empty,
                        // A stored value is written in the fixed form: a number handed in
                        // reads back the same whatever the session's locale.
                        [](clsRegistryUtil&, CallArgs& a) {
                            // ScriviValore and LeggiValore share the default root
                            // HKEY_CURRENT_USER, so a value written without a root is found again
                            // without one. When a root is given, both calls need the same one.
                            settings::SaveSetting(CStr(a[0]), CStr(a[1]), CStr(a[2]), vb::fixedText(a[3].deref()),
                                                  CLng(a[4]));
                            return none();
                        })
                .method("LeggiValore",
                        {param("a_strChiave", VT::String), param("a_strSezione", VT::String), param("a_strNome", VT::String),
                         optParam("a_strDefault", VT::String, Variant("")),
                         optByRefParam("a_lngRadice", VT::Long, Variant(settings::HKEY_CURRENT_USER))},
                        VT::String,
                        [](clsRegistryUtil&, CallArgs& a) {
                            return Variant(settings::GetSetting(CStr(a[0]), CStr(a[1]), CStr(a[2]), CStr(a[3]), CLng(a[4])));
                        })
                .build();
        return info;
    }
};

// ---- The client: trace, icon, formatting, application parameters --------------------------
class clsClient final : public DispatchObject<clsClient, IDispatch>, public Recorder {
public:
    bool flgAbilFax = false;  // no fax service here: off unless a caller turns it on
    static const ClassInfo& classInfo() {
        static const ClassInfo info = [] {
            Members<clsClient> m("clsClient", "ORVClient.clsClient", guid("{21653B02-63D6-4CAD-84A9-34CAA42EDEF0}"), Guid{});
            m.method("ScriviTrace", {param("a_strTesto", VT::String), byRefParam("a_objTransazione")}, VT::Empty,
                     [](clsClient& o, CallArgs& a) {
                         // Logged first, so the text stays in Chiamate even if the database call
                         // raises an error.
                         o.calls.push_back("ScriviTrace(" + CStr(a[0]) + ")");
                         Variant db = object("ORVDB.clsDB");
                         // The transaction goes by reference to the caller's own variable, so the
                         // trace is written through the caller's transaction and not through a
                         // copy of it.
                         std::vector<Variant> args{Variant::byRef(a[1].deref()), a[0].deref(), Variant("")};
                         call(db, "ScriviTrace", args);
                         return none();
                     });
            m.method("ImpostaIconaProdotto", {param("a_lngHwnd", VT::Long)}, VT::Empty, [](clsClient& o, CallArgs& a) {
                o.calls.push_back(callText("ImpostaIconaProdotto", a));
                return none();
            });
            // Format 0 leaves a text as it is.
            m.method("FormattazioneStatica", {byRefParam("a_strTesto"), optParam("a_intFormato", VT::Integer, Variant(int16_t{0}))},
                     VT::String, [](clsClient&, CallArgs& a) { return Variant(CStr(a[0])); });
            // The condition that keeps the rows of a user-query table meant for the user and company
            // (an empty or Null code is meant for all); the codes as literals with their quotes doubled.
            m.method("IncludiGestioneUtente",
                     {param("a_strCodUtente", VT::String), optParam("a_vntTipoUtente"), param("a_strCodAzienda", VT::String),
                      param("a_strTabella", VT::String), optParam("a_vntAlias"), optParam("a_blnCondizione")},
                     VT::String, [](clsClient&, CallArgs& a) {
                         const std::string t = CStr(a[3]);
                         // The table name becomes part of the SQL text and cannot be a bound
                         // parameter, so only letters, digits and underscores are let through. An
                         // empty name is refused, and so is a qualified one such as "dbo.T",
                         // because of its dot. The cast to unsigned char is needed because isalnum
                         // is undefined for negative values.
                         if (t.empty() || !std::all_of(t.begin(), t.end(), [](unsigned char ch) { return std::isalnum(ch) || ch == '_'; }))
                             throw vbError(vberr::InvalidCall, "IncludiGestioneUtente: nome di tabella non valido: " + t);
                         // For the table T, the column cod_utente and the code D'A this gives
                         // (T.cod_utente = 'D''A' OR T.cod_utente IS NULL OR T.cod_utente = '').
                         // The outer parentheses keep the ORs together when the two conditions are
                         // joined by AND.
                         auto own = [&t](const char* column, const std::string& code) {
                             const std::string c = t + "." + column;
                             return "(" + c + " = '" + Replace(code, "'", "''") + "' OR " + c + " IS NULL OR " + c + " = '')";
                         };
                         return Variant(own("cod_utente", CStr(a[0])) + " AND " + own("cod_azienda", CStr(a[2])));
                     });
            m.get("KeyNomeApplicazione", {}, VT::String, [](clsClient&, CallArgs&) { return Variant("ORV"); });
            m.method("PathBitmap", {optByRefParam("a_objTransazione")}, VT::String, [](clsClient&, CallArgs&) { return Variant(""); });
            // Whether the company manages agricultural VAT. No company datum says so in this
            // installation: the answer is whether the VAT-register module, which the agricultural
            // fields belong to, is active for the session.
            m.method("GestioneIvaAgricola", {byRefParam("a_objTransazione"), byRefParam("a_objInfoSystem")}, VT::Boolean,
                     [](clsClient&, CallArgs& a) {
                         const Variant& info = a[1].deref();
                         // Without system information there is no session to ask, and the answer
                         // is False rather than an error.
                         if (!info.holdsObject()) return Variant(false);
                         std::vector<Variant> args{Variant("REGIVA")};
                         return Variant(CBool(call(info, "ModuloAttivo", args)));
                     });
            m.method("PathFileImpostazioneActiveBar", {optByRefParam("a_objTransazione")}, VT::String,
                     [](clsClient&, CallArgs&) { return Variant(""); });
            launch::addParameterMembers(m);
            m.get("FlgAbilFax", {}, VT::Boolean, [](clsClient& o, CallArgs&) { return Variant(o.flgAbilFax); });
            m.let("FlgAbilFax", {param("v", VT::Boolean)}, [](clsClient& o, CallArgs& a) {
                // Kept in the instance. Libraries hands out one clsClient under several keys, so a
                // value set through one of them is read through the others as well.
                o.flgAbilFax = CBool(a[0]);
                return none();
            });
            addValoreParametro(m);
            recorded(m, "clsClient", {"VisualizzaAbout", "VisualizzaCustomize"});
            return m.build();
        }();
        return info;
    }
};

// ---- The client framework ----------------------------------------------------------------
class clsClientApp final : public DispatchObject<clsClientApp, IDispatch>, public Recorder {
public:
    static const ClassInfo& classInfo();
};

// The after-read, after-new, second save phase and after-delete steps: each
// hands back the recordset array it was given; the second save phase and the
// after-delete step settle the warnings the user accepted (save_phase.h), and
// the second save phase checks that the record was written.
struct Step {
    const char* name;
    // arrayArg is the zero-based position of the recordset array that the step returns; count is
    // how many optional arguments the member declares.
    size_t arrayArg, count;
};
constexpr Step kSteps[] = {
    {"DopoLettura", 1, 10}, {"DopoNuovo", 1, 8}, {"SecondaFaseSalvataggio", 1, 12}, {"DopoCancellazione", 1, 10}};

const ClassInfo& clsClientApp::classInfo() {
    static const ClassInfo info = [] {
        using T = clsClientApp;
        Members<T> m("clsClientApp", "ORVClientApp.clsClientApp", guid("{F878422B-DB6C-4B8C-9317-9189F416149C}"), Guid{});
        for (const Step& s : kSteps) {
            std::vector<ParamInfo> p;
            for (size_t i = 0; i < s.count; ++i) p.push_back(optByRefParam("a" + std::to_string(i + 1)));
            // s is captured by value, because the handler outlives the loop variable.
            m.method(s.name, std::move(p), VT::Variant, [s](T& o, CallArgs& a) {
                o.calls.push_back(s.name);
                const std::string_view name(s.name);
                // The flag and the number are converted only when given; otherwise False and 0
                // stand in for them, so an omitted argument never reaches CBool or CLng. The value
                // returned here is the one secondaFaseSalvataggio gives, not the array taken by
                // the common return below.
                if (name == "SecondaFaseSalvataggio")
                    return secondaFaseSalvataggio({a[0], a[1], a.given(2) && CBool(a[2]), a.given(3) ? CLng(a[3]) : 0, a[4], a[5],
                                                   a[6], a[7], a[8], a[10]});
                // Settles the warnings first and then falls through to the common return, so the
                // array handed back is read after that work is done.
                if (name == "DopoCancellazione")
                    dopoCancellazione(a[0], a[1], a.given(2) && CBool(a[2]), a[3], a[4], a[5], a[6], a[8]);
                return a[s.arrayArg].deref();
            });
        }
        // The error list: one message box with every description, under the caption.
        m.method("VisualizzaErrori",
                 {byRefParam("a_vntErrori"), optParam("a_strTitolo", VT::String, Variant("")), optParam("a_frmForm"),
                  optParam("a_blnFlag"), optParam("a_vntExtra")},
                 VT::Empty, [](T& o, CallArgs& a) {
                     // The errors, then the warnings that a launch passes as the fifth argument.
                     std::string text;
                     int32_t shown = 0;
                     // Index 0 holds the errors and index 4 the optional warnings, in the order
                     // they are shown. The second list is looked at only when it was given.
                     for (size_t arg : {size_t{0}, size_t{4}}) {
                         if (arg == 4 && !a.given(4)) continue;
                         const ErrorListView l(a[arg]);
                         // shown counts across both lists, so a line break stands before every
                         // text but the very first. The errors "A" and "B" with the warning "C"
                         // give three lines in one box.
                         for (int32_t i = 0; i < l.size(); ++i) text += (shown++ ? "\n" : "") + CStr(l.item(i, ListItem::Text));
                     }
                     // Logged even when both lists are empty, in which case no box opens.
                     o.calls.push_back("VisualizzaErrori(" + text + ")");
                     if (shown > 0) forms::MsgBox(text, forms::mb::OKOnly | forms::mb::Critical, CStr(a[1]));
                     return none();
                 });
        // Makes the handler for either dialog mode. It reads the title from a[2], so both members
        // have to keep the parameter order of fileParams.
        auto chooser = [](forms::FileDialog mode) {
            return [mode](T&, CallArgs& a) { return Variant(forms::ChooseFile(mode, CStr(a[2]))); };
        };
        std::vector<ParamInfo> fileParams{optByRefParam("a_objInfoSystem"), optParam("a_lngHwnd"), optParam("a_strTitolo", VT::String, Variant(""))};
        m.method("ScegliFileDaSalvare", fileParams, VT::String, chooser(forms::FileDialog::Save));
        m.method("ScegliFileDaAprire", fileParams, VT::String, chooser(forms::FileDialog::Open));
        m.get("PercorsoInstallazione", {}, VT::String, [](T&, CallArgs&) {
            // getenv gives a null pointer for a variable that is not set, and a std::string must
            // not be built from one; the answer is then empty text.
            const char* p = std::getenv("ORV_INSTALL_DIR");
            return Variant(std::string(p ? p : ""));
        });
        archive::addClientMembers(m);
        launch::addClientMembers(m);
        // The exports of a grid write its rows to a file (grid_export.h); the path comes back
        // in the output argument of the calls that have one (the sixth of EsportaXLS, the fifth else).
        struct Export {
            const char* name;
            exports::Formato formato;
            size_t output;
        };
        for (const Export& e : {Export{"EsportaXLS", exports::Formato::XLS, 5}, Export{"EsportaASCII", exports::Formato::ASCII, 4},
                                Export{"EsportaCSV", exports::Formato::CSV, 4}, Export{"EsportaPRN", exports::Formato::PRN, 6}}) {
            std::vector<ParamInfo> p{byRefParam("a_objGriglia")};
            for (int i = 2; i <= 6; ++i) p.push_back(optByRefParam("a" + std::to_string(i)));
            m.method(e.name, std::move(p), VT::String, [e](T& o, CallArgs& a) {
                // Only the name is logged, without arguments, and before the export, so a failed
                // export is recorded too.
                o.calls.push_back(std::string(e.name) + "()");
                const std::string path = exports::esporta(a[0], e.formato);
                // output is a zero-based position. EsportaPRN has 6 there while the six declared
                // parameters end at index 5, so the size test skips the assignment and its path
                // comes back as the result alone.
                if (e.output < a.size() && a.given(e.output)) a[e.output].assign(Variant(path));
                return Variant(path);
            });
        }
        recorded(m, "clsClientApp", {"InformazioniSu", "PersonalizzaToolbar", "RiferimentoHelp", "VisualizzaHelp", "VisualizzaSommario"});
        return m.build();
    }();
    return info;
}

// ---- The client-side utilities ------------------------------------------------------------
// Opens the transaction's connection for one call when it is not open (a nested open changes nothing).
Ref<ado::Recordset> query(Variant& tr, const std::string& sql, const Variant& values) {
    Variant db = object("ORVDB.clsDB");
    LateConnection cn(db, tr);
    std::vector<Variant> args{Variant::byRef(tr), Variant(sql), values};
    return call(db, "ApriRecordset", args).asObject<ado::Recordset>();
}

class clsUtilitaClient final : public DispatchObject<clsUtilitaClient, IDispatch> {
public:
    static const ClassInfo& classInfo();
};

const ClassInfo& clsUtilitaClient::classInfo() {
    static const ClassInfo info = [] {
        using T = clsUtilitaClient;
        Members<T> m("clsUtilitaClient", "ORVClientApp.clsUtilitaClient", guid("{F059506F-DAA5-441A-B37E-2777DFA31ED6}"), Guid{});
        // A sub-item belongs to a component when its menu row names the component.
        m.method("ControllaCoerenzaSubVoceUser",
                 {byRefParam("a_strSubVoce"), param("a_strNomeComponente", VT::String), optParam("a_objInfoSystem"),
                  optByRefParam("a_objTransazione")},
                 VT::Boolean, [](T&, CallArgs& a) {
                     // A copy, so a transaction created here for a caller that gave none stays
                     // local and is not handed back.
                     Variant tr = a[3].deref();
                     if (!tr.holdsObject()) tr = object("ORVTransazione.clsTransazione");
                     SafeArray v(0, 0);
                     v.set(0, Variant(CStr(a[0])));
                     auto rs = query(tr, "SELECT cod_userservice FROM SY_SUBVOCE WHERE cod_subvoce = ?", Variant(std::move(v)));
                     // An unknown sub-item has no row and belongs to no component, so the answer
                     // is False.
                     if (rs->Eof()) return Variant(false);
                     // The text comparison ignores case, as "clsOrdini" and "CLSORDINI" name the
                     // same component.
                     return Variant(StrComp(CStr(rs->Fields(Variant("cod_userservice")).Value()), CStr(a[1]), Compare::Text) == 0);
                 });
        // The currency data of a transaction, filled by the suite's application utilities.
        m.method("ValorizzaGestVal", {byRefParam("a_clsGestVal"), byRefParam("a_objTransazione")}, VT::Empty,
                 [](T&, CallArgs& a) {
                     // The call works on local copies passed by reference. gest is written back
                     // afterwards, so an object that the utilities create or replace reaches the
                     // caller; the transaction variable is not reassigned.
                     Variant gest = a[0].deref(), tr = a[1].deref();
                     std::vector<Variant> args{Variant::byRef(gest), Variant::byRef(tr)};
                     call(object("ORVUtilitaAppMTS.clsUtilitaAppMTS"), "ValorizzaGestVal", args);
                     a[0].assign(gest);
                     return none();
                 });
        // A search text is one that closes with "*".
        m.method("TestoRicerca", {optByRefParam("a_objTransazione"), param("a_strTesto", VT::String)}, VT::Boolean,
                 [](T&, CallArgs& a) { return Variant(Trim(CStr(a[1])).ends_with('*')); });
        // One handler serves errors and warnings alike: it only tells whether the list has
        // entries, and the caller decides which list to pass.
        auto entries = [](T&, CallArgs& a) { return Variant(!ErrorListView(a[0]).empty()); };
        m.method("EsistonoErrori", {optByRefParam("a_vntErrori")}, VT::Boolean, entries);
        m.method("EsistonoWarning", {optByRefParam("a_vntWarning")}, VT::Boolean, entries);
        m.method("EsisteErrore", {param("a_lngNumero", VT::Long), optByRefParam("a_vntErrori")}, VT::Boolean,
                 [](T&, CallArgs& a) {
                     return Variant(ErrorListView(a[1]).has(CLng(a[0])));
                 });
        for (const char* name : {"StringaNulla", "ValoreVuoto"})
            m.method(name, {optParam("a_vntValore")}, VT::Boolean, [](T&, CallArgs& a) { return Variant(a[0].isBlankOrEmpty()); });
        m.method("VettoreVuoto", {optParam("a_vntVettore")}, VT::Boolean, [](T&, CallArgs& a) {
            const Variant& d = a[0].deref();
            // allocated() is asked first, so an array that was declared but never dimensioned
            // counts as empty without its size being read.
            if (d.isArray()) return Variant(!d.asArray().allocated() || d.asArray().size() == 0);
            // A value that is no array counts as empty only when it is blank itself; any other
            // single value gives False.
            return Variant(d.isBlankOrEmpty());
        });
        // "name=value;name=value" into a collection of (name, value) items keyed by name.
        m.method("DecodificaParametri", {optParam("a_strParametri", VT::String, Variant(""))}, VT::Object, [](T&, CallArgs& a) {
            Variant col = object("ORVClientApp.clsCollection");
            for (const std::string& part : pieces(CStr(a[0]), ";")) {
                // Skips the empty piece after a closing ";" as well as doubled separators.
                if (Trim(part).empty()) continue;
                auto eq = part.find('=');
                // Only the first '=' separates, so "filtro=a=b" gives the name "filtro" and the
                // value "a=b". The name is trimmed and the value is not: "x = 1" gives "x" and "
                // 1". Without '=', substr(0, npos) takes the whole piece as the name and the value
                // is empty.
                std::string name = Trim(part.substr(0, eq)), value = eq == std::string::npos ? "" : part.substr(eq + 1);
                SafeArray item(0, 1);
                item.set(0, Variant(name));
                item.set(1, Variant(value));
                // The pair is stored whole under its name, so a reader who fetches by name finds
                // the name at index 0 and the value at index 1.
                std::vector<Variant> args{Variant(std::move(item)), Variant(name)};
                call(col, "Add", args);
            }
            return col;
        });
        m.method("EsisteCodiceInCollezione", {optParam("a_colCollezione"), param("a_strCodice", VT::String)}, VT::Boolean,
                 [](T&, CallArgs& a) {
                     const Variant& c = a[0].deref();
                     // No collection means that no code is in it, so the answer is False. Any
                     // object passed here has to offer a member Esiste, as clsCollection does.
                     if (!c.holdsObject()) return Variant(false);
                     std::vector<Variant> args{a[1].deref()};
                     return call(c, "Esiste", args);
                 });
        m.method("GetApplicativoVersion", {optByRefParam("a_objTransazione")}, VT::String, [](T&, CallArgs&) { return Variant("1.0"); });
        // A module list "A|B" is active when one of its modules is.
        m.method("ModuloAttivo", {param("a_strModuli", VT::String), optByRefParam("a_objInfoSystem")}, VT::Boolean,
                 [](T&, CallArgs& a) {
                     const Variant& info = a[1].deref();
                     if (!info.holdsObject()) return Variant(false);
                     for (const std::string& mod : pieces(CStr(a[0]), "|")) {
                         // Each name is trimmed, so "A | B" asks for the same modules as "A|B".
                         // The search ends at the first active one, and later modules are not
                         // asked about.
                         std::vector<Variant> args{Variant(Trim(mod))};
                         if (CBool(call(info, "ModuloAttivo", args))) return Variant(true);
                     }
                     return Variant(false);
                 });
        m.method("EsisteCampo", {param("a_strCampo", VT::String), param("a_objRecordset")}, VT::Boolean, [](T&, CallArgs& a) {
            auto rs = a[1].deref().asObject<ado::Recordset>();
            // A value that gives no recordset answers False, and so does a name for which
            // fieldIndex returns a negative number.
            return Variant(rs && rs->fieldIndex(CStr(a[0])) >= 0);
        });
        // The wrappers named by "TABLE.column" (or "column") in the errors' field item are marked:
        // they take the focus in turn, so the last one named keeps it.
        m.method("SegnalaCampiErrati", {byRefParam("a_vntErrori"), optByRefParam("a_avntWrapper"), optParam("a_astrNomi"), optParam("a_frmForm")},
                 VT::Empty, [](T&, CallArgs& a) {
                     const Variant &wrappers = a[1].deref(), &nomi = a[2].deref();
                     // Both arrays are needed and must be dimensioned before their bounds are read
                     // below; otherwise nothing is marked and no error is raised.
                     if (!wrappers.isArray() || !nomi.isArray() || !wrappers.asArray().allocated() || !nomi.asArray().allocated()) return none();
                     const ErrorListView l(a[0]);
                     for (int32_t e = 0; e < l.size(); ++e) {
                         const Variant voce = l.item(e, ListItem::Field);
                         if (!voce.isString()) continue;
                         // "ORDINI.cod_cliente" gives "cod_cliente". Without a dot, find returns
                         // npos, and npos + 1 wraps to 0, so the whole text is kept as the column.
                         const std::string campo = voce.asString().substr(voce.asString().find('.') + 1);
                         const SafeArray &n = nomi.asArray(), &w = wrappers.asArray();
                         // Names and wrappers belong together by index, and only the range that
                         // both arrays cover is walked: names 0 to 4 with wrappers 1 to 3 give 1
                         // to 3. An empty column name skips the loop.
                         for (int32_t i = std::max(n.lbound(), w.lbound()); !campo.empty() && i <= std::min(n.ubound(), w.ubound()); ++i) {
                             const Variant& x = w.at(i).deref();
                             // The name has to match exactly, case included. An entry without a
                             // wrapper object is passed over.
                             if (n.at(i).deref().isString() && n.at(i).deref().asString() == campo && x.holdsObject())
                                 try {
                                     call(x, "SetFocus");
                                 } catch (const ComError&) {  // a field that cannot take the focus stays unmarked
                                 }
                         }
                     }
                     return none();
                 });
        archive::addUtilityMembers(m);
        launch::addUtilityMembers(m);
        return m.build();
    }();
    return info;
}

// ---- The user's defaults of a sub-item ---------------------------------------------------------
class clsUrDefault final : public DispatchObject<clsUrDefault, IDispatch> {
public:
    static const ClassInfo& classInfo() {
        static const ClassInfo info =
            Members<clsUrDefault>("clsUrDefault", "ORVURDefOper.clsUrDefault", guid("{B4AED045-C0A9-41D8-BF7C-4B33832AE82A}"), Guid{})
                .method("ApplicaDefaultSY_DEFUTE_SUBVOCE",
                        {byRefParam("a_objTransazione"), byRefParam("a_objInfoSystem"), byRefParam("a_strSubVoce"),
                         byRefParam("a_lngProgQueryUtente"), byRefParam("a_lngCodQuery"), byRefParam("a_avntWrapper"),
                         byRefParam("a_astrNomi")},
                        VT::Empty, [](clsUrDefault&, CallArgs& a) {
                            std::string utente;
                            const Variant& info = a[1].deref();
                            // Without system information the user code stays empty, and the query
                            // then looks for rows stored with an empty code.
                            if (info.holdsObject()) utente = CStr(getProperty(info, "CodUtente"));
                            SafeArray v(0, 1);
                            // The values are in the order of the ? markers in the query: the
                            // sub-item first, then the user.
                            v.set(0, Variant(CStr(a[2])));
                            v.set(1, Variant(utente));
                            auto rs = query(a[0].deref(),
                                            "SELECT cod_campo, des_valore FROM SY_DEFUTE_SUBVOCE WHERE cod_subvoce = ? AND cod_utente = ?",
                                            Variant(std::move(v)));
                            const Variant& names = a[6].deref();
                            const Variant& wrappers = a[5].deref();
                            if (!names.isArray() || !wrappers.isArray()) return none();
                            for (; !rs->Eof(); rs->MoveNext()) {
                                std::string campo = CStr(rs->Fields(Variant("cod_campo")).Value());
                                const SafeArray& n = names.asArray();
                                // Walks the bounds of the names and reads the wrappers at the same
                                // index, so the wrappers array has to cover at least those bounds.
                                // There is no break: if a column name appears twice, both wrappers
                                // get the default.
                                for (int32_t i = n.lbound(); i <= n.ubound(); ++i)
                                    if (CStr(n.at(i)) == campo && wrappers.asArray().at(i).deref().isObject())
                                        letProperty(wrappers.asArray().at(i).deref(), "Valore", rs->Fields(Variant("des_valore")).Value());
                            }
                            return none();
                        })
                .build();
        return info;
    }
};

// ---- Libraries -------------------------------------------------------------------------------
class clsLibraries final : public DispatchObject<clsLibraries, IDispatch> {
public:
    static const ClassInfo& classInfo();
    // Every access has to go through fold; an entry stored under an unfolded key with capitals
    // would never be found.
    std::map<std::string, Variant> members;  // folded keys
    // Lowercases the key, so callers may write it in any case.
    static std::string fold(const Variant& key) { return LCase(CStr(key)); }
};

// The services a session's Libraries holds, by key, and the class each is a new instance of.
struct Service {
    // key is what callers ask Item for; progId is what Inizializza creates. They may name
    // different classes, as several keys are served by one class here.
    const char* key;
    const char* progId;
};
// Rows with the same ProgID share one object within a session's Libraries, so state such as the
// clsClient call log is common to all of their keys.
constexpr Service kServices[] = {
    {"ORVVBAIdeManager_clsVBA_Activator", "ORVVBAIdeManager.clsVBA_Activator"},
    {"ORVUtilitaAppMTS_clsUtilitaAppMTS", "ORVClientApp.clsUtilitaClient"},
    {"ORVUtilitaMTS_clsUtilitaMTS", "ORVClientApp.clsUtilitaClient"},
    {"ORVMsgAppMTS_clsMsgAppMTS", "ORVMsgAppMTS.clsMsgAppMTS"},
    {"ORVMsgMTS_clsMsgMTS", "ORVMsgMTS.clsMsgMTS"},
    {"ORVClientApp_clsRegistryUtil", "ORVClientApp.clsRegistryUtil"},
    {"ParametriAppMTS_clsParametriAppMTS", "ORVClient.clsClient"},
    {"ParametriAppMTS_clsParAppAccessMTS", "ORVClient.clsClient"},
    {"ORVParametriMTS_clsParametriMTS", "ORVParametriMTS.clsParametriMTS"},
    {"ORVIndMTS_clsIndMTS", "ORVIndMTS.clsIndMTS"},
    {"ORVParametriMTS_clsParametriAccessiMTS", "ORVClient.clsClient"},
    {"ORVClientApp_clsHelpMTS", "ORVClientApp.clsClientApp"},
    {"ORVClientApp_clsClientApp", "ORVClientApp.clsClientApp"},
    {"ORVClient_clsClient", "ORVClient.clsClient"},
    {"ORVFormattazioni_clsFormattazioni", "ORVClient.clsClient"},
    {"ORVSystem_clsElabSystem", "ORVClient.clsClient"},
};

const ClassInfo& clsLibraries::classInfo() {
    static const ClassInfo info = [] {
        using T = clsLibraries;
        Members<T> m("clsLibraries", "ORVClientApp.clsLibraries", guid("{4D161EDF-21CD-4DD3-854F-0E0802AEB78C}"), Guid{});
        // A key the session does not hold gives Nothing (the macro system, the indicator lists).
        m.method("Item", {param("a_strChiave", VT::String)}, VT::Object,
                 [](T& o, CallArgs& a) {
                     // Asking for an unknown key does not add it. Callers have to test the result
                     // for Nothing before they use it, or ask Esiste first.
                     auto it = o.members.find(fold(a[0]));
                     return it == o.members.end() ? Variant::nothing() : it->second;
                 },
                 0);
        m.method("Aggiungi", {param("a_strChiave", VT::String), param("a_objServizio")}, VT::Empty, [](T& o, CallArgs& a) {
            // A key that is already there gets the new service in place of the old one. A form can
            // use this after Inizializza to put in a service of its own.
            o.members[fold(a[0])] = a[1].deref();
            return none();
        });
        m.method("Esiste", {param("a_strChiave", VT::String)}, VT::Boolean,
                 [](T& o, CallArgs& a) { return Variant(o.members.count(fold(a[0])) > 0); });
        // The session's services: the transaction and system information given, the others new instances.
        m.method("Inizializza", {byRefParam("a_objTransazione"), byRefParam("a_objInfoSystem")}, VT::Empty, [](T& o, CallArgs& a) {
            // The objects themselves are stored, not references to the caller's variables, so a
            // later change to those variables does not alter the session.
            o.members[fold(Variant("ORVTransazione_clsTransazione"))] = a[0].deref();
            o.members[fold(Variant("ORVSystem_clsInfoSystem"))] = a[1].deref();
            // Remembers what this call has created. It starts empty each time, so a second
            // Inizializza replaces the services with new instances, while keys added by Aggiungi
            // that are not in the table stay.
            std::map<std::string, Variant> made;
            for (const Service& s : kServices) {
                // try_emplace reports fresh only for the first row with a given ProgID. Later rows
                // find the object already made and store that same one under their own key.
                auto [it, fresh] = made.try_emplace(s.progId);
                if (fresh) it->second = object(s.progId);
                o.members[fold(Variant(s.key))] = it->second;
            }
            return none();
        });
        return m.build();
    }();
    return info;
}

}  // namespace

// A class has to be listed here for its ProgID to be registered by this module, and code above
// depends on that: kServices and DecodificaParametri create some of these classes by ProgID. The
// Recording numbers are row numbers of kRecordings and have to change together with it.
std::vector<ClassEntry> classEntries() {
    return {classEntry<clsLibraries>(),      classEntry<clsClientApp>(),  classEntry<clsPuntatoreMouse>(),
            classEntry<clsRegistryUtil>(),   classEntry<clsUtilitaClient>(), classEntry<clsClient>(),
            classEntry<clsUrDefault>(),  classEntry<clsCollection>(),
            classEntry<clsUrVoip>(),         classEntry<Recording<0>>(),  classEntry<Recording<1>>(),
            classEntry<lookup::clsLookUp>(), printers::classEntry()};
}

}  // namespace orv::client
