/*
 * Connects the VAT-codes form to a macro project: macros see the form's fields and services as
 * members of clsVBIva and receive its events. Connetti attaches the project and creates the
 * collection that AgganciaControllo then fills, so it comes first. Each bound field gets a Twin
 * sink; its events pass through relay, which picks out the macro events and adds the field's macro
 * name, to raise, which calls the macros and turns a failure into a message. Form-level events
 * enter raise through the Fire_ members, those of GestValuta through a sink of their own.
 * Disconnetti detaches the project, and the destructor undoes the event links.
 */
#include "forms/vatcodes/macro_binding.h"

#include <cassert>
#include <cstdio>
#include <filesystem>

#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/form.h"
#include "platform/forms/toolbar.h"
#include "suite/utilities/validation_state.h"

namespace orv::vatcodes {

using namespace orv::vb;
using VT = orv::VarType;

namespace {

constexpr int32_t kAttaccoFallito = static_cast<int32_t>(0x80041453);
constexpr int32_t kLetturaNonConsentita = static_cast<int32_t>(0x80041DB4);
constexpr int32_t kFileNotFound = 53;
// Every tool a macro adds has this identifier, and one of these two styles.
constexpr int32_t kMacroToolId = 100001, kCaptionOnly = 1, kPictureAndCaption = 3;
// Control i has id 0x40030009 + i and service i has 0x40030037 + i. The gap holds 46 controls; a
// 47th would take the id of FormUser.
constexpr DispId kControlsFirstId = 0x40030009, kServicesFirstId = 0x40030037;
constexpr const char* kServiceNames[] = {"FormUser", "GestValuta", "Infosystem", "Transazione", "GestStato", "GestAbilProfiliUtenti"};
// The values index both kServiceNames and services, so the two lists must keep the same order:
// GestStato is 4, hence its id 0x4003003B.
enum Service { FormUser, GestValuta, Infosystem, Transazione, GestStato, GestAbilProfiliUtenti };

Variant none() { return Variant(); }
Variant self(clsVBIva& o) { return Variant(Ref<IUnknown>(query<IUnknown>(static_cast<IDispatch*>(&o)))); }
// Prints the bits, not the sign: kAttaccoFallito, which is -2147216301 as an int32_t, gives
// 80041453, and 53 gives 00000035.
std::string hex(int32_t n) {
    char b[16];
    std::snprintf(b, sizeof b, "%08X", static_cast<uint32_t>(n));
    return b;
}

}  // namespace

// Receives the events of one field wrapper and hands its macro events to the
// binding object; it holds no reference to either.
class clsVBIva::Twin final : public ComObject<IDispatch> {
public:
    // The owner is a plain pointer, so the binding must call drop() before it goes; after that,
    // late events find null and are ignored.
    Twin(clsVBIva* owner, size_t field) : owner_(owner), field_(field) {}
    void drop() noexcept { owner_ = nullptr; }
    DispId getIdOfName(std::string_view name) override { throw vbError(vberr::MemberNotSupported, std::string(name)); }
    Variant invoke(DispId id, InvokeKind, std::span<Variant> args) override {
        if (owner_) owner_->relay(field_, id, args);
        return none();
    }
    const ClassInfo* typeInfo() override { return nullptr; }

private:
    clsVBIva* owner_;
    size_t field_;
};

clsVBIva::clsVBIva() : utilita_(CreateObject("ORVUtilitaAppMTS.clsUtilitaAppMTS")), events_(&macroEventInfo()) {
    // Slots start as Nothing instead of Empty, so a macro reading one before it is set gets an
    // object value it can test with Is Nothing.
    for (auto& c : controls) c = Variant::nothing();
    for (auto& s : services) s = Variant::nothing();
}

clsVBIva::~clsVBIva() {
    // Comes first because the sink connected in setGestValuta captures this object by bare
    // pointer.
    unhookValuta();
    activator_ = vbaSystem_ = vbaGest_ = VBAColControlli = Variant::nothing();
    for (auto& s : services) s = Variant::nothing();
    utilita_ = Variant();
    for (size_t i = 0; i < kMacroFieldCount; ++i) {
        controls[i] = Variant::nothing();
        // Drops the twin, which could otherwise call back into a destroyed object for as long as
        // the wrapper lives on.
        unbind(i);
    }
    events_.disconnectAll();
}

// Replaces the service and moves the event link with it. The old object is unhooked first, or its
// events would go on arriving next to those of the new one.
void clsVBIva::setGestValuta(const Variant& valuta) {
    unhookValuta();
    services[GestValuta] = valuta;
    auto* dati = valuta.holdsObject() ? dynamic_cast<utilities::clsDatiValuta*>(valuta.asObject<IDispatch>().get()) : nullptr;
    // Nothing, or an object of another class, is still stored as the service; it just gets no
    // event link.
    if (!dati) return;
    // The sink captures this object only: unhookValuta disconnects it before this object goes.
    auto sink = make<HandlerSink>();
    sink->on(1, "VBACambiaImpostazioniDecimaliPre", [this](std::span<Variant> a) { raise(37, a); });
    sink->on(2, "VBACambiaImpostazioniDecimaliPost", [this](std::span<Variant> a) { raise(38, a); });
    valutaCookie_ = dati->events().connect(query<IUnknown>(sink));
    valuta_ = query<IUnknown>(static_cast<IDispatch*>(dati));
}

void clsVBIva::unhookValuta() noexcept {
    // With no link there is nothing to undo, so the setter and the destructor can call this
    // without checking.
    if (!valuta_) return;
    if (auto* dati = dynamic_cast<utilities::clsDatiValuta*>(query<IDispatch>(valuta_).get())) {
        try {
            dati->events().disconnect(valutaCookie_);
        } catch (const ComError&) {
        }
    }
    valuta_.reset();
    valutaCookie_ = 0;
}

void clsVBIva::unbind(size_t i) noexcept {
    Bound& b = bound_[i];
    if (!b.twin) return;
    // Cut off before the disconnect, so the twin stays mute even if disconnecting fails.
    b.twin->drop();
    if (auto w = query<forms::FieldWrapper>(b.wrapper)) {
        try {
            w->events().disconnect(b.cookie);
        } catch (const ComError&) {  // already gone with its wrapper
        }
    }
    b = Bound{};
}

// ---- Connection -------------------------------------------------------------------------

void clsVBIva::Connetti(Variant& activator, Variant& vbaSystem, Variant& vbaGest, bool tolerate) {
    activator_ = activator.deref();
    vbaSystem_ = vbaSystem.deref();
    vbaGest_ = vbaGest.deref();
    if (!CBool(getProperty(vbaSystem_, "ModalitaIDE"))) {
        // Cleared before the call because the test below relies on it: the activator receives this
        // object and can set Connected through the member table while AgganciaProgetto runs.
        Connected = false;
        Variant me = self(*this);
        std::vector<Variant> attach{Variant::byRef(me), Variant::byRef(vbaSystem_), Variant::byRef(vbaGest_), Variant(int32_t{0}),
                                    Variant(tolerate)};
        call(activator_, "AgganciaProgetto", attach);
        std::vector<Variant> name{getProperty(vbaGest_, "Name")};
        const bool nameEmpty = CBool(call(utilita_, "StringaNulla", name));
        // A project that did not attach is accepted only if its name is empty and the caller
        // tolerates it. A named project that fails to attach is released and the error is thrown
        // even with tolerate set.
        if (!Connected && !(nameEmpty && tolerate)) {
            std::vector<Variant> release{Variant::byRef(vbaSystem), Variant::byRef(vbaGest)};
            call(activator_, "RilasciaProgetto", release);
            throw ComError(kAttaccoFallito, "", "VBA");
        }
    }
    // Created in IDE mode and after a tolerated failure too, since AgganciaControllo adds to it in
    // either case.
    VBAColControlli = Variant(CreateObject("ORVClientApp.clsCollection"));
}

// Attaches again with the objects kept by Connetti, this time without tolerance. It needs Connetti
// to have run and no Disconnetti since, because that drops the activator.
void clsVBIva::Riconnetti() {
    Variant me = self(*this);
    std::vector<Variant> attach{Variant::byRef(me), Variant::byRef(vbaSystem_), Variant::byRef(vbaGest_), Variant(int32_t{0}),
                                Variant(false)};
    call(activator_, "AgganciaProgetto", attach);
}

void clsVBIva::AgganciaControllo(Variant& wrapper) {
    const std::string name = CStr(getProperty(wrapper, "Name"));
    // Looks the wrapper up by its control name; the index found serves kMacroFields, controls and
    // bound_ alike.
    size_t i = 0;
    while (i < kMacroFieldCount && kMacroFields[i].control != name) ++i;
    if (i == kMacroFieldCount) return;  // not a field of the macro binding
    const MacroField& f = kMacroFields[i];
    const Ref<IUnknown> unk = wrapper.deref().asUnknown();
    controls[i] = Variant(Ref<IUnknown>(query<IUnknown>(query<IDispatch>(unk).get())));
    auto w = query<forms::FieldWrapper>(unk);
    if (!w || w->kind() != f.kind)
        throw vbError(vberr::TypeMismatch, std::string(f.control) + " non e' un campo del suo tipo");
    // A field that is bound again first loses its old twin; otherwise each of its macro events
    // would be raised twice.
    unbind(i);
    auto twin = make<Twin>(this, i);
    bound_[i] = {unk, twin, w->events().connect(query<IUnknown>(twin))};
    // The collection holds the control under its macro name, not under the form's control name.
    std::vector<Variant> add{controls[i], Variant(std::string(f.macroName))};
    call(VBAColControlli, "Add", add);
}

void clsVBIva::Disconnetti() {
    // After a successful call the activator is Nothing, so a second call does nothing.
    if (!activator_.holdsObject()) return;
    std::vector<Variant> detach{Variant::byRef(vbaSystem_), Variant::byRef(vbaGest_)};
    call(activator_, "SganciaProgetto", detach);
    activator_ = Variant::nothing();
}

void clsVBIva::MostraListaMacro() {
    // The activator gets a local copy by reference, so a reassignment there does not reach Macros;
    // MTDlls is passed itself and can be changed.
    Variant macros = Macros;
    std::vector<Variant> args{Variant::byRef(macros), Variant::byRef(MTDlls)};
    call(activator_, "VisualizzaListaMacro", args);
}

// ---- Events ---------------------------------------------------------------------------------

void clsVBIva::report(const MacroEventInfo& e, const ComError& error) {
    // Titled as the form's window, never with the error's source (a ProgID or a project name).
    auto form = services[FormUser].queryObject<forms::Form>();
    const std::string title = form && !form->caption().empty() ? form->caption() : std::string("Macro");
    try {
        forms::MsgBox("Errore della macro nell'evento " + e.name + ": " + error.description() + " (" + hex(error.number()) + ")",
                      forms::mb::OKOnly | forms::mb::Critical, title);
    } catch (const ComError&) {  // nobody to tell: the form goes on all the same
    }
}

void clsVBIva::raise(DispId id, std::span<Variant> args) {
    // A macro may cause the last outside reference to be released; this one keeps the object alive
    // until the call ends.
    Ref<clsVBIva> keep(this);
    try {
        events_.raise(id, args);
    } catch (const ComError& error) {
        const MacroEventInfo& e = macroEvent(id);
        report(e, error);
        // A macro that fails in an event with veto counts as a refusal: the cancel argument is set
        // to True. The index tests cover an event without a cancel parameter, marked by a negative
        // number, and a call that brings too few arguments.
        if (e.veto && e.cancel >= 0 && static_cast<size_t>(e.cancel) < args.size()) args[e.cancel].assign(Variant(true));
    }
}

void clsVBIva::relay(size_t field, DispId wrapperEvent, std::span<Variant> args) {
    const Relay* r = relayOf(kMacroFields[field].kind, wrapperEvent);
    if (!r) return;  // an ordinary event of the wrapper, which the form handles
    Ref<clsVBIva> keep(this);
    std::array<Variant, 6> out;
    assert(args.size() < out.size());
    const size_t n = std::min(args.size(), out.size() - 1);
    // The first byValue arguments go as copies, the rest by reference so that the macro can change
    // them. With two arguments and byValue 1, out[0] is a copy, out[1] a reference and out[2] the
    // field's macro name, three values in all.
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<int>(i) < r->byValue ? Variant(args[i].deref()) : Variant::byRef(args[i].deref());
    out[n] = Variant(std::string(kMacroFields[field].macroName));
    raise(r->macroId, std::span<Variant>(out.data(), n + 1));
}

// ---- Services -------------------------------------------------------------------------------

void clsVBIva::SetFocusControllo(const std::string& strControllo) {
    for (size_t i = 0; i < kMacroFieldCount; ++i) {
        // The comparison uses the macro name. An unknown name, or a field not bound yet, is passed
        // over without an error.
        if (kMacroFields[i].macroName != strControllo) continue;
        if (bound_[i].wrapper) call(Variant(bound_[i].wrapper), "SetFocus");
        return;
    }
}

void clsVBIva::AggiungiBottoneAToolBar(const std::string& nome, const std::string& caption, const std::string& pathImmagine) {
    auto form = query<forms::Form>(services[FormUser].deref().asUnknown());
    if (!form) throw vbError(vberr::ObjectVariableNotSet, "nessuna finestra a cui aggiungere il pulsante");
    forms::Tool& tool = form->control<forms::Toolbar>("actGestione").addTool("tlbStandard", nome, forms::ToolKind::Button, caption);
    tool.id = kMacroToolId;
    // Caption only, or picture and caption; a picture that fails to load leaves the tool as it is.
    tool.style = pathImmagine.empty() ? kCaptionOnly : kPictureAndCaption;
    if (pathImmagine.empty()) return;
    std::error_code ec;
    // The error_code overload turns a file-system failure into false, so a bad path gives VB's
    // error 53 instead of a filesystem_error. The button has already been added by then and
    // remains.
    if (!std::filesystem::is_regular_file(pathImmagine, ec)) throw ComError(kFileNotFound, "Impossibile trovare il file: " + pathImmagine, "");
    tool.pictureIndex = 0;
}

void clsVBIva::NotificaLetturaNonConsentita(Variant& errori) {
    // deref() reaches the caller's own variable, which is passed by reference so that the new
    // entry can arrive in the list the caller holds.
    std::vector<Variant> args{Variant::byRef(errori.deref()), Variant(kLetturaNonConsentita), Variant("Utente non abilitato alla lettura"),
                              Variant("Autorizzazione utente"), Variant(""), Variant(true), Variant(int32_t{0})};
    call(utilita_, "AggiungiErrore", args);
}

bool clsVBIva::permission(const char* flag) const {
    // Read from GestStato at each call and not cached, so GestStato has to be set beforehand.
    return CBool(getProperty(getProperty(services[GestStato], "Abilitazioni"), flag));
}

void clsVBIva::setPermission(const char* flag, bool value) {
    letProperty(getProperty(services[GestStato], "Abilitazioni"), flag, Variant(value));
}

// There is no macro runtime to debug with: the project reference is asked of
// a fresh activator, as the debug attach does, and nothing it fails on is reported.
void clsVBIva::AgganciaDebug(Variant&, Variant& vbaGest) {
    // A project without a name has nothing to attach, so no activator is created.
    if (vb::textOf(getProperty(vbaGest, "Name")).empty()) return;
    try {
        Variant activator(CreateObject("ORVVBAIdeManager.clsVBA_Activator"));
        std::vector<Variant> args{Variant::byRef(vbaSystem_), Variant::byRef(vbaGest_)};
        call(activator, "RiferimentoProgetto", args);
    } catch (const ComError&) {
    }
}

// ---- Member table ---------------------------------------------------------------------------

const ClassInfo& clsVBIva::classInfo() {
    static const ClassInfo info = [] {
        using T = clsVBIva;
        Members<T> m("clsVBIva", "ORVURIva.clsVBIva", guid("{DCD500F5-A35A-4E93-BF0B-215EDE3FA869}"),
                     guid("{4D104A05-7C57-46AA-9805-95A5997325CC}"));
        // The public variables: object references with a get and a set.
        auto variable = [&m](std::string name, DispId id, auto slot) {
            // slot is copied into both lambdas since they outlive this helper. It returns a
            // reference, so get and set work on the same variable under one id.
            m.get(name, {}, VT::Variant, [slot](T& o, CallArgs&) { return slot(o); }, id);
            m.set(name, {param("v", VT::Object)}, [slot](T& o, CallArgs& a) {
                slot(o) = a[0].deref();
                return none();
            }, id);
        };
        variable("MtRuntime", 0x40030000, [](T& o) -> Variant& { return o.MtRuntime; });
        variable("MTDlls", 0x40030001, [](T& o) -> Variant& { return o.MTDlls; });
        variable("VBAColControlli", 0x40030008, [](T& o) -> Variant& { return o.VBAColControlli; });
        for (size_t i = 0; i < kMacroFieldCount; ++i)
            variable(std::string(kMacroFields[i].macroName), kControlsFirstId + static_cast<DispId>(i),
                     [i](T& o) -> Variant& { return o.controls[i]; });
        for (size_t i = 0; i < std::size(kServiceNames); ++i) {
            const DispId id = kServicesFirstId + static_cast<DispId>(i);
            // GestValuta alone needs its own setter: a plain store would skip the event link that
            // setGestValuta makes.
            if (i != GestValuta) {
                variable(kServiceNames[i], id, [i](T& o) -> Variant& { return o.services[i]; });
                continue;
            }
            m.get(kServiceNames[i], {}, VT::Variant, [](T& o, CallArgs&) { return o.services[GestValuta]; }, id);
            m.set(kServiceNames[i], {param("v", VT::Object)}, [](T& o, CallArgs& a) {
                o.setGestValuta(a[0].deref());
                return none();
            }, id);
        }

        m.get("Connected", {}, VT::Boolean, [](T& o, CallArgs&) { return Variant(o.Connected); }, 0x68030008);
        m.let("Connected", {param("v", VT::Boolean)}, [](T& o, CallArgs& a) {
            o.Connected = CBool(a[0]);
            return none();
        }, 0x68030008);
        m.get("Macros", {}, VT::Variant, [](T& o, CallArgs&) { return o.Macros; }, 0x68030007);
        m.let("Macros", {byRefParam("v")}, [](T& o, CallArgs& a) {
            o.Macros = a[0].deref();
            return none();
        }, 0x68030007);

        // One raiser per form-level event: its parameters, passed on as the caller gave them.
        for (const MacroEventInfo& e : macroEvents()) {
            // Events below 35 get no raiser here; the field events among them are raised through
            // relay.
            if (e.id < 35) continue;
            std::vector<ParamInfo> p;
            for (const MacroParam& q : e.params) p.push_back(q.byRef ? byRefParam(q.name) : param(q.name));
            const std::string name = e.id == 58 ? "Fire_VBAAvviaGestioneRichiamata" : "Fire_" + e.name;
            m.method(name, std::move(p), VT::Empty, [id = e.id](T& o, CallArgs& a) {
                const MacroEventInfo& ev = macroEvent(id);
                std::array<Variant, CallArgs::kMaxParams> args;
                // By-reference parameters stay tied to the caller's variables; this is how a
                // cancel value set by a macro, or by raise after a failure, gets back to the
                // caller.
                for (size_t i = 0; i < a.size(); ++i) args[i] = ev.params[i].byRef ? Variant::byRef(a[i]) : Variant(a[i].deref());
                o.raise(id, std::span<Variant>(args.data(), a.size()));
                return none();
            }, e.raiserId);
        }

        m.method("SetFocusControllo", {byRefParam("strControllo", VT::String)}, VT::Empty, [](T& o, CallArgs& a) {
            o.SetFocusControllo(CStr(a[0]));
            return none();
        }, 0x60030461);
        m.method("AgganciaDebug", {byRefParam("a_objVbaSystem"), byRefParam("a_objVbaGest")}, VT::Empty, [](T& o, CallArgs& a) {
            o.AgganciaDebug(a[0], a[1]);
            return none();
        }, 0x60030464);
        m.method("NotificaLetturaNonConsentita", {byRefParam("a_avntErrori")}, VT::Empty, [](T& o, CallArgs& a) {
            o.NotificaLetturaNonConsentita(a[0]);
            return none();
        }, 0x60030466);
        m.get("UtilitaAppMts", {}, VT::Variant, [](T& o, CallArgs&) { return o.utilita_; }, 0x68030006);
        constexpr std::pair<const char*, DispId> kPermissions[] = {
            {"SalvataggioConsentito", 0x68030005}, {"CancellazioneConsentita", 0x68030004}, {"NuovoConsentito", 0x68030003}};
        for (const auto& permission : kPermissions) {
            // The lambdas capture this pointer by value; it refers to a string literal, so it
            // remains valid after kPermissions goes out of scope.
            const char* flag = permission.first;
            const DispId id = permission.second;
            m.get(flag, {}, VT::Boolean, [flag](T& o, CallArgs&) { return Variant(o.permission(flag)); }, id);
            m.let(flag, {param("v", VT::Boolean)}, [flag](T& o, CallArgs& a) {
                o.setPermission(flag, CBool(a[0]));
                return none();
            }, id);
        }
        m.method("AggiungiBottoneAToolBar",
                 {param("a_strNome", VT::String), param("a_strCaption", VT::String), optParam("a_strPathImmagine", VT::String, Variant(""))},
                 VT::Empty, [](T& o, CallArgs& a) {
                     o.AggiungiBottoneAToolBar(CStr(a[0]), CStr(a[1]), CStr(a[2]));
                     return none();
                 }, 0x60030467);
        constexpr std::pair<const char*, DispId> kQuery[] = {
            {"ProgQueryUtente", 0x68030002}, {"CodQuery", 0x68030001}, {"DesParametriQuery", 0x68030000}};
        for (const auto& query : kQuery) {
            const char* name = query.first;
            const DispId id = query.second;
            m.get(name, {}, id == 0x68030000 ? VT::String : VT::Long, [name, id](T& o, CallArgs&) {
                Variant v = getProperty(o.services[FormUser], name);
                // Only DesParametriQuery, id 0x68030000, is text; the other two are converted to
                // Long. No set is registered, so macros can read these but not assign them.
                return id == 0x68030000 ? Variant(CStr(v)) : Variant(CLng(v));
            }, id);
        }

        // Internal operations of the entry class, the form and the macro activator.
        m.method("Connetti", {byRefParam("a_objActivator"), byRefParam("a_objVbaSystem"), byRefParam("a_objVbaGest"),
                              param("a_blnTollera", VT::Boolean)},
                 VT::Empty, [](T& o, CallArgs& a) {
                     o.Connetti(a[0], a[1], a[2], CBool(a[3]));
                     return none();
                 });
        m.method("Riconnetti", {}, VT::Empty, [](T& o, CallArgs&) { o.Riconnetti(); return none(); });
        m.method("AgganciaControllo", {byRefParam("a_objControllo")}, VT::Empty, [](T& o, CallArgs& a) {
            o.AgganciaControllo(a[0]);
            return none();
        });
        m.method("Disconnetti", {}, VT::Empty, [](T& o, CallArgs&) { o.Disconnetti(); return none(); });
        m.method("MostraListaMacro", {}, VT::Empty, [](T& o, CallArgs&) { o.MostraListaMacro(); return none(); });
        // The cookie travels as a signed Long and is cast back in Unadvise; the two casts undo
        // each other, also for cookies above 2147483647.
        m.method("Advise", {param("a_objSink", VT::Object)}, VT::Long,
                 [](T& o, CallArgs& a) { return Variant(static_cast<int32_t>(o.events_.connect(a[0].deref()))); });
        m.method("Unadvise", {param("a_lngCookie", VT::Long)}, VT::Empty, [](T& o, CallArgs& a) {
            o.events_.disconnect(static_cast<uint32_t>(CLng(a[0])));
            return none();
        });
        // The event names by DISPID (element 0 unused), for the activator.
        m.get("NomiEventi", {}, VT::Variant, [](T&, CallArgs&) {
            // The upper bound is inclusive: n events give elements 0 to n. Event ids therefore
            // have to stay within 1 to n, each used once, or a name would fall outside the array
            // or replace another.
            SafeArray names(0, static_cast<int32_t>(macroEvents().size()));
            for (const MacroEventInfo& e : macroEvents()) names.set(e.id, Variant(e.name));
            return Variant(std::move(names));
        });
        return m.build();
    }();
    return info;
}

}  // namespace orv::vatcodes
