/*
 * Loads macro projects from shared libraries and connects each one to the events of a form's
 * binding object. AgganciaProgetto takes the library path from a descriptor, has the library
 * create a project, attaches it and registers a ProjectSink with the binding object; from then on
 * events run from the binding object through the sink to the project. The activator keeps its
 * sinks too, so that the release methods or its own end can cut the projects off while the binding
 * object still holds them. Two small property classes, the macro system's flags and the
 * descriptor's texts, complete the set that classEntries offers.
 */
#include "suite/macro/macro_activator.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/com/dispatch.h"
#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "suite/macro/macro_project.h"

namespace orv::macro {
namespace {

using VT = VarType;
using namespace orv::vb;

Variant none() { return Variant(); }

// The entry point of a project library, loaded once per process. Returns
// nullptr and the reason when the library cannot serve as a macro project.
const MacroEntry* loadEntry(const std::string& path, std::string& why) {
    // One lock covers the map and the loading, so two threads asking for the same path cannot both
    // load it.
    static std::mutex lock;
    static std::map<std::string, void*> loaded;  // path -> handle, kept for the process
    std::lock_guard guard(lock);
    // dlopen looks a bare name up along the system's library search path, and a relative path
    // depends on the working directory, so only an absolute path is accepted.
    if (!std::filesystem::path(path).is_absolute()) {
        why = "il percorso della libreria non è assoluto";
        return nullptr;
    }
    std::error_code ec;
    // The overload with an error code does not throw for a file it cannot examine; that too is
    // reported as a missing library.
    if (!std::filesystem::is_regular_file(path, ec)) {
        why = "la libreria non esiste";
        return nullptr;
    }
    // A reference to the map's slot, created as null for a new path. A later call with the same
    // path finds the handle there and does not load again.
    void*& handle = loaded[path];
    // RTLD_NOW resolves the library's symbols at once, so a missing one fails here with a reason
    // and not in the middle of an event. RTLD_LOCAL keeps its symbols out of the lookups of other
    // libraries, so each project can export the same entry name.
    if (!handle) handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror may return null, and a std::string cannot be assigned from a null pointer.
        const char* e = ::dlerror();
        why = e ? e : "dlopen failed";
        loaded.erase(path);
        return nullptr;
    }
    // The handle stays in the map even if the entry point is missing. It is never closed, because
    // the code and virtual tables of live projects lie inside the library.
    auto fn = reinterpret_cast<MacroEntryFn>(::dlsym(handle, kMacroEntryName));
    if (!fn) {
        why = std::string("la libreria non esporta ") + kMacroEntryName;
        return nullptr;
    }
    const MacroEntry* entry = fn();
    // The version is compared before create is looked at, so a library with another interface
    // version is turned away before its function is used.
    if (!entry || entry->version != kMacroApiVersion || !entry->create) {
        why = "versione dell'interfaccia macro non supportata (attesa " + std::to_string(kMacroApiVersion) + ")";
        return nullptr;
    }
    return entry;
}

// The project attached to one binding object: it receives every event the
// binding object raises. An exception the project lets out becomes a
// ComError, which the binding object reports.
class ProjectSink final : public ComObject<IDispatch> {
public:
    ProjectSink(std::unique_ptr<MacroProject> p, std::vector<std::string> names, std::string projectName)
        : project_(std::move(p)), names_(std::move(names)), projectName_(std::move(projectName)) {}
    ~ProjectSink() override { detach(); }

    // May be called again without harm: the first call drops the project and later ones find
    // nothing. It lets no exception out because the destructors call it.
    void detach() noexcept {
        if (!project_) return;
        try {
            project_->Detach();
        } catch (...) {  // a closing project has nothing more to say
        }
        project_.reset();
    }

    // Events arrive by number alone, so asking for a member by name is refused.
    DispId getIdOfName(std::string_view name) override { throw vbError(vberr::MemberNotSupported, std::string(name)); }
    Variant invoke(DispId id, InvokeKind, std::span<Variant> args) override {
        // After detach the binding object may still hold this sink and raise events; they are then
        // passed over in silence.
        if (!project_) return none();
        // The number is the position in the list of event names. One outside the list still
        // reaches the project, with an empty name.
        const std::string_view name = id >= 0 && static_cast<size_t>(id) < names_.size() ? std::string_view(names_[id]) : "";
        // The event may make others drop their references to this sink. This one keeps it alive
        // until the call is over, as the handlers below still read projectName_.
        Ref<ProjectSink> keep(this);
        try {
            project_->Event({id, name, args});
        } catch (const ComError& e) {
            // Number and description pass unchanged; the project's name is filled in only where
            // the error has no source of its own.
            throw ComError(e.number(), e.description(), e.source().empty() ? projectName_ : e.source());
        } catch (const std::exception& e) {
            throw ComError(kErrore, e.what(), projectName_);
        } catch (...) {
            throw ComError(kErrore, "eccezione sconosciuta", projectName_);
        }
        return none();
    }
    const ClassInfo* typeInfo() override { return nullptr; }

    // The number of an exception that is no ComError: 447, the operation could not be done.
    static constexpr int32_t kErrore = static_cast<int32_t>(0x800A01BF);

private:
    // Also serves as the attached flag: null means detached.
    std::unique_ptr<MacroProject> project_;
    std::vector<std::string> names_;
    std::string projectName_;
};

// The activator the shell calls by name. It owns references to the sinks of the projects it
// attached and keeps a text record of the calls it receives.
class clsVBA_Activator final : public DispatchObject<clsVBA_Activator, IDispatch> {
public:
    static const ClassInfo& classInfo();
    // Dropping the references would not be enough, since the binding object may hold the sinks
    // longer, so each project is detached explicitly.
    ~clsVBA_Activator() override {
        for (auto& s : sinks_) s->detach();
    }

    // Attaches the descriptor's project to the binding object.
    void attach(Variant& binding, const Variant& descriptor) {
        // A library or project that cannot be loaded is shown in a message and ends the method
        // without an exception, so the form goes on without its macros. The name serves that
        // message and later the source of the project's errors.
        const std::string name = vb::textOf(getProperty(descriptor, "Name"));
        const std::string path = vb::textOf(getProperty(descriptor, "Libreria"));
        if (path.empty()) return fail(name, path, "il descrittore non indica la libreria del progetto");
        std::string why;
        const MacroEntry* entry = loadEntry(path, why);
        if (!entry) return fail(name, path, why);
        std::unique_ptr<MacroProject> project;
        try {
            project = entry->create();
        } catch (const std::exception& e) {
            return fail(name, path, e.what());
        }
        if (!project) return fail(name, path, "il progetto non è stato creato");
        std::vector<std::string> names;
        // The names are copied from the lower bound upwards, so the first is number 0 in the sink
        // whatever the bounds of the array. A value that is no array leaves the list empty, and
        // events then come without names.
        const Variant list = getProperty(binding, "NomiEventi");
        if (list.isArray())
            for (int32_t i = list.asArray().lbound(); i <= list.asArray().ubound(); ++i) names.push_back(CStr(list.asArray().at(i)));
        SafeArray macros;
        try {
            IDispatch* host = query<IDispatch>(binding.deref().asUnknown()).get();
            // The project is attached and asked for its macros before the sink is registered, so
            // no event reaches one whose Attach failed. On failure the local pointer destroys the
            // project on return, and Connected is not set.
            project->Attach(*host);
            const std::vector<std::string> offered = project->Macros();
            // The upper bound is the count less one: three macros give 0 to 2, and none gives the
            // empty range 0 to -1.
            macros = SafeArray(0, static_cast<int32_t>(offered.size()) - 1);
            int32_t i = 0;
            for (const std::string& m : offered) macros.set(i++, Variant(m));
        } catch (const ComError& e) {
            return fail(name, path, e.description());
        } catch (const std::exception& e) {
            return fail(name, path, e.what());
        }
        // The project now belongs to the sink; the local pointer is empty from here on.
        auto sink = make<ProjectSink>(std::move(project), std::move(names), name);
        std::vector<Variant> advise{Variant(Ref<IUnknown>(query<IUnknown>(sink.get())))};
        call(binding, "Advise", advise);
        sinks_.push_back(sink);
        // The list goes by reference, so this variable must outlive the property call below.
        Variant m(std::move(macros));
        std::vector<Variant> let{Variant::byRef(m)};
        callByName(binding, "Macros", InvokeKind::PropertyLet, let);
        // Set last, once the sink and the macro list are in place.
        letProperty(binding, "Connected", Variant(true));
    }
    // The form closes or the project is released: the projects attached here receive nothing more.
    void detachAll() {
        for (auto& s : sinks_) s->detach();
        sinks_.clear();
    }

    // Whether UserAttivabile refuses a component: its ProgID is among the
    // comma-separated Rifiutati (compared without regard to case).
    bool refused(const std::string& progId) const {
        const std::string wanted = LCase(progId);
        // The missing last comma is taken to be at the end of the text. For "A.x, B.y", 8
        // characters long, the first part ends at 3, the second runs from 4 to 8, and the next
        // start, 9, ends the loop.
        for (size_t from = 0; from <= rifiutati.size();) {
            const size_t comma = std::min(rifiutati.find(',', from), rifiutati.size());
            const std::string r = LCase(Trim(rifiutati.substr(from, comma - from)));
            // Empty parts are skipped, so an empty list or a stray comma does not refuse a
            // component whose ProgID is empty.
            if (!r.empty() && r == wanted) return true;
            from = comma + 1;
        }
        return false;
    }

    // One line of text for each recorded call, oldest first; read through Chiamate.
    std::vector<std::string> calls;
    bool avviaConDebug = false;
    std::string rifiutati;

private:
    void fail(const std::string& name, const std::string& path, const std::string& why) {
        forms::MsgBox("Impossibile caricare il progetto macro \"" + name + "\" (" + path + "): " + why,
                      forms::mb::OKOnly | forms::mb::Critical, "Macro");
    }
    std::vector<Ref<ProjectSink>> sinks_;
};

// Objects and arrays are written as fixed words, so recording a call does not depend on what they
// contain; only simple values go through textOf.
std::string argText(const Variant& v) {
    const Variant& d = v.deref();
    if (d.isObject()) return d.isNothing() ? "Nothing" : "<object>";
    if (d.isArray()) return "<array>";
    return vb::textOf(d);
}

const ClassInfo& clsVBA_Activator::classInfo() {
    static const ClassInfo info = [] {
        using T = clsVBA_Activator;
        Members<T> m("clsVBA_Activator", "ORVVBAIdeManager.clsVBA_Activator", guid("{C7FCBD9D-559F-4713-8A09-B16B1433CC43}"),
                     guid("{3E803842-260D-4D8A-840B-D7A47963FF5A}"));
        // Writes a call as its name and arguments, for example "UserAttivabile(Nothing|<object>)".
        // The handlers hold it by value because they outlive this function.
        auto record = [](T& o, std::string_view name, CallArgs& a) {
            std::string s(name);
            s += "(";
            for (size_t i = 0; i < a.size(); ++i) s += (i ? "|" : "") + argText(a[i]);
            o.calls.push_back(s + ")");
        };
        m.method("AgganciaProgetto",
                 {byRefParam("a_objVBIva"), byRefParam("a_objVbaSystem"), byRefParam("a_objVbaGest"), optParam("a_lngOpzioni", VT::Long),
                  optParam("a_blnTollera", VT::Boolean, Variant(false))},
                 VT::Empty, [record](T& o, CallArgs& a) {
                     record(o, "AgganciaProgetto", a);
                     // The first argument is the binding object and the third the descriptor. If
                     // either holds no object, the call is recorded and nothing is attached.
                     if (a[0].holdsObject() && a[2].holdsObject()) o.attach(a[0], a[2].deref());
                     return none();
                 });
        // The three names do the same: they release every project this activator attached,
        // whatever arguments come with the call. The captured name points to a string literal, so
        // it stays valid in the handler.
        for (const char* n : {"RilasciaProgetto", "SganciaProgetto", "ChiudiProgettoAttivo"})
            m.method(n, {optByRefParam("a_objVbaSystem"), optByRefParam("a_objVbaGest")}, VT::Empty, [record, n](T& o, CallArgs& a) {
                record(o, n, a);
                o.detachAll();
                return none();
            });
        m.method("VisualizzaListaMacro", {optByRefParam("a_vntMacro"), optByRefParam("a_objDlls")}, VT::Empty,
                 [record](T& o, CallArgs& a) { record(o, "VisualizzaListaMacro", a); return none(); });
        m.method("AttivaEditorVBA", {optByRefParam("a_objVbaSystem"), optByRefParam("a_objVbaGest"), optByRefParam("a_objVBIva")},
                 VT::Empty, [record](T& o, CallArgs& a) { record(o, "AttivaEditorVBA", a); return none(); });
        m.method("RiferimentoProgetto", {optByRefParam("a_objVbaSystem"), optByRefParam("a_objVbaGest")}, VT::String,
                 [record](T& o, CallArgs& a) {
                     record(o, "RiferimentoProgetto", a);
                     return Variant(a[1].holdsObject() ? vb::textOf(getProperty(a[1].deref(), "Libreria")) : std::string());
                 });
        m.method("UserAttivabile", {optByRefParam("a_objVbaSystem"), optByRefParam("a_objVbaGest")}, VT::Boolean,
                 [record](T& o, CallArgs& a) {
                     record(o, "UserAttivabile", a);
                     // Without a descriptor there is no component to refuse, so the answer is
                     // True.
                     return Variant(!a[1].holdsObject() || !o.refused(vb::textOf(getProperty(a[1].deref(), "Componente"))));
                 });
        m.get("Rifiutati", {}, VT::String, [](T& o, CallArgs&) { return Variant(o.rifiutati); });
        m.let("Rifiutati", {param("v", VT::String)}, [](T& o, CallArgs& a) {
            o.rifiutati = CStr(a[0]);
            return none();
        });
        m.get("AvviaConDebug", {}, VT::Boolean, [](T& o, CallArgs&) { return Variant(o.avviaConDebug); });
        m.let("AvviaConDebug", {param("v", VT::Boolean)}, [](T& o, CallArgs& a) {
            o.avviaConDebug = CBool(a[0]);
            return none();
        });
        m.get("Chiamate", {}, VT::String, [](T& o, CallArgs&) {
            std::string s;
            for (const auto& c : o.calls) s += c + "\n";
            return Variant(s);
        });
        return m.build();
    }();
    return info;
}

// The macro system: its IDE-mode flag, and EditorConsentito, whether it
// allows the macro editor (the print/processing forms' editor and debug steps
// ask this one). Both are False until the shell sets them.
class clsVbaSystem final : public DispatchObject<clsVbaSystem, IDispatch> {
public:
    static const ClassInfo& classInfo() {
        static const ClassInfo info = [] {
            Members<clsVbaSystem> m("clsVbaSystem", "ORVSystem.clsVbaSystem", guid("{5C0B7E41-2D6A-4F8B-9A3C-71E0D4B2C915}"),
                                    guid("{82467364-F15B-4CD1-876A-F7D6F5ECE98A}"));
            // Each property is a name paired with a pointer to its member, so both share the same
            // reading and writing code. The handlers copy that pointer and apply it to the object
            // they are called on.
            for (const auto& entry : {std::pair{"ModalitaIDE", &clsVbaSystem::ide_}, std::pair{"EditorConsentito", &clsVbaSystem::editor_}}) {
                const char* name = entry.first;
                bool clsVbaSystem::*flag = entry.second;
                m.get(name, {}, VT::Boolean, [flag](clsVbaSystem& o, CallArgs&) { return Variant(o.*flag); });
                m.let(name, {param("v", VT::Boolean)}, [flag](clsVbaSystem& o, CallArgs& a) {
                    o.*flag = CBool(a[0]);
                    return none();
                });
            }
            return m.build();
        }();
        return info;
    }

private:
    bool ide_ = false, editor_ = false;
};

// The macro descriptor: texts the shell and the entry class set.
constexpr const char* kDescriptorTexts[] = {"Name", "NomeForm", "ClasseMacro", "CodPersonalizzazione", "Componente", "Libreria"};

// The position in the list of names is also the position of the text in the object, so a name
// added to the list brings its property and its storage along.
class clsVbaGest final : public DispatchObject<clsVbaGest, IDispatch> {
public:
    static const ClassInfo& classInfo() {
        static const ClassInfo info = [] {
            Members<clsVbaGest> m("clsVbaGest", "ORVSystem.clsVbaGest", guid("{9E4F2A17-6B3D-4C85-A1E2-3F7B8D0C6A52}"),
                                  guid("{6E00FBCF-5768-4CFD-BB39-4998F83128FF}"));
            for (size_t i = 0; i < std::size(kDescriptorTexts); ++i) {
                m.get(kDescriptorTexts[i], {}, VT::String, [i](clsVbaGest& o, CallArgs&) { return Variant(o.texts_[i]); });
                m.let(kDescriptorTexts[i], {param("v", VT::String)}, [i](clsVbaGest& o, CallArgs& a) {
                    o.texts_[i] = CStr(a[0]);
                    return none();
                });
            }
            return m.build();
        }();
        return info;
    }

private:
    std::string texts_[std::size(kDescriptorTexts)];
};

}  // namespace

// The classes above are local to this source, so this list is how they reach the outside.
std::vector<ClassEntry> classEntries() {
    return {classEntry<clsVBA_Activator>(), classEntry<clsVbaSystem>(), classEntry<clsVbaGest>()};
}

}  // namespace orv::macro
