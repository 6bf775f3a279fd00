/*
 * Ties a form control to a database column and to the late-bound members and events of a field.
 * Two tables, built once per kind and cached, describe the events raised and the members answered;
 * invoke finds a member and runs its lambda on the wrapper. Changes in the control arrive through
 * a sink connected by bind, and actions then validates, raises events, tells the dependents and
 * writes the row. Values set by code take another path: setQuietly mutes the sink and syncRow
 * updates the column. InizializzaControllo must come before Recordset and AggiungiDipendente,
 * because binding drops both.
 */
#include "platform/forms/field_wrapper.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/ado/field.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/forms/closing_log.h"
#include "platform/forms/form.h"

namespace orv::forms {

using namespace orv::vb;

namespace {

using VT = orv::VarType;
using N = FieldWrapper::Numbers;
// One bit per kind of wrapper (text box, check box, combo box, label), joined with | to say which
// kinds get a member row. WrapperRows tests them against the numeric value of WrapperKind, so the
// two sets of values must agree.
constexpr uint8_t T = 1, C = 2, B = 4, L = 8;


// Every kind of event with its numbers on the text wrapper and on the check
// and combo wrappers (Pre, Post, the event itself), its macro stem, its own
// name and its own parameters. The pairs without an event of their own are
// declared so that the numbers stay where they are.
struct EventRow {
    // Without a value the row only declares its events: numbers() compares this with the event
    // asked for, and an empty optional matches none.
    std::optional<WrapperEvent> e;
    // Also the key by which eventParams chooses the parameters, so a renamed stem silently loses
    // them.
    const char* stem;
    const char* own;
    // Each triple is Pre, Post, own, and 0 means that the kind has no such event. For
    // DopoModificato with macros on, a text wrapper raises 5, 37, 6 and a combo wrapper 3, 14, 4.
    N edit, checkCombo;
};
const EventRow kEvents[] = {
    {WrapperEvent::ValidazioneCampo, "ValidazioneCampo", "Validazionecampo", {1, 2, 35}, {1, 2, 0}},
    {WrapperEvent::AggiornamentoDaDipendenza, "AggiornamentoDaDipendenza", "AggiornamentoDaDipendenza", {3, 4, 36}, {5, 6, 15}},
    {WrapperEvent::DopoModificato, "DopoModificato", "DopoModificato", {5, 6, 37}, {3, 4, 14}},
    {std::nullopt, "EventoImpostaFiltroGestione", "", {7, 8, 0}, {}},
    {std::nullopt, "EventoFineGestione", "", {9, 10, 0}, {}},
    {WrapperEvent::Decodifica, "Decodifica", "Decodifica", {11, 12, 40}, {}},
    {WrapperEvent::EventoLookUpImpostaFiltro, "EventoLookUpImpostaFiltro", "EventoLookUpImpostaFiltro", {13, 14, 41}, {}},
    {WrapperEvent::EventoLookUpInizializza, "EventoLookUpInizializza", "EventoLookUpInizializza", {15, 16, 42}, {}},
    {std::nullopt, "EventoLookUpTermina", "", {17, 18, 0}, {}},
    {std::nullopt, "EventoLookUpInizio", "", {19, 20, 0}, {}},
    {WrapperEvent::EventoLookUpFine, "EventoLookUpFine", "EventoLookUpFine", {21, 22, 45}, {}},
    {WrapperEvent::GotFocus, "GotFocus", "", {23, 24, 0}, {7, 8, 0}},
    {WrapperEvent::LostFocus, "LostFocus", "LostFocus", {25, 26, 59}, {9, 10, 0}},
    {std::nullopt, "KeyPress", "", {27, 28, 0}, {}},
    {std::nullopt, "KeyDown", "", {29, 30, 0}, {}},
    {std::nullopt, "KeyUp", "", {31, 32, 0}, {}},
    {WrapperEvent::ImpostaChiaviDettaglioDipendente, "ImpostaChiaviDettaglioDipendente", "ImpostaChiaviDettaglioDipendente",
     {33, 34, 70}, {11, 12, 0}},
};

// Parameters shared by the event itself and its Post form; eventInfo appends the cancel flag for
// Pre. They must match in number and order what the callers of fire pass.
std::vector<ParamInfo> eventParams(std::string_view stem) {
    if (stem == "ValidazioneCampo" || stem == "Decodifica") return {byRefParam("a_blnCampoValido", VT::Boolean)};
    if (stem == "AggiornamentoDaDipendenza") return {param("a_strOrigine", VT::String), param("a_vntOpzioni")};
    if (stem == "EventoImpostaFiltroGestione")
        return {byRefParam("a_colNomiProprieta", VT::Object), byRefParam("a_colValori", VT::Object)};
    if (stem == "EventoFineGestione") return {byRefParam("a_blnCampoDaModificare", VT::Boolean)};
    // Has to stand before the prefix test below, which would also match this stem and give it one
    // parameter instead of three.
    if (stem == "EventoLookUpFine")
        return {byRefParam("objLookUp", VT::Object), byRefParam("intRisultato", VT::Integer), byRefParam("Cancel", VT::Integer)};
    if (stem.starts_with("EventoLookUp")) return {byRefParam("objLookUp", VT::Object)};
    if (stem == "KeyPress") return {byRefParam("KeyAscii", VT::Integer)};
    if (stem == "KeyDown" || stem == "KeyUp") return {byRefParam("KeyCode", VT::Integer), byRefParam("Shift", VT::Integer)};
    return {};
}

const N& numbersOf(const EventRow& r, WrapperKind k) { return k == WrapperKind::Edit ? r.edit : r.checkCombo; }

const char* className(WrapperKind k) {
    switch (k) {
    case WrapperKind::Edit: return "clsEdit";
    case WrapperKind::Check: return "clsCheck";
    case WrapperKind::Combo: return "clsCombo";
    default: return "clsLabel";
    }
}

// The event interface of a wrapper kind, in number order.
const ClassInfo& eventInfo(WrapperKind k) {
    // Wrappers keep a pointer to the ClassInfo for their whole life. Holding it through a
    // unique_ptr keeps its address fixed while other kinds are added to the map.
    static std::map<WrapperKind, std::unique_ptr<ClassInfo>> infos;
    auto& slot = infos[k];
    if (slot) return *slot;
    Members<FieldWrapper> m(std::string("__") + className(k), "", Guid{}, Guid{});
    // These rows only describe events for whoever connects a sink, so their bodies do nothing.
    auto nothing = [](FieldWrapper&, CallArgs&) { return Variant(); };
    for (const EventRow& r : kEvents) {
        const N& n = numbersOf(r, k);
        // A zero Pre number leaves the whole row out: Decodifica, for example, is not declared for
        // check boxes and combo boxes.
        if (!n.pre) continue;
        auto post = eventParams(r.stem);
        auto pre = post;
        // The cancel flag is the last parameter, the same place where fire pushes it.
        pre.push_back(byRefParam("a_blnVBACancel", VT::Boolean));
        m.method(std::string("VBA") + r.stem + "Pre", pre, VT::Empty, nothing, n.pre);
        m.method(std::string("VBA") + r.stem + "Post", post, VT::Empty, nothing, n.post);
        if (n.own) m.method(r.own, post, VT::Empty, nothing, n.own);
    }
    slot = std::make_unique<ClassInfo>(m.build());
    return *slot;
}

}  // namespace

// ---- The member table: one row per member, with the kinds that answer it ----

struct WrapperRows {
    explicit WrapperRows(WrapperKind k)
        : only(static_cast<uint8_t>(k)),
          m(className(k), std::string("ORVControlli.") + className(k), Guid{}, FieldWrapper::iid) {}
    uint8_t only;  // the kind whose rows are kept
    Members<FieldWrapper> m;
    using Fn = Members<FieldWrapper>::Fn;

    // The four row functions drop a row whose mask lacks the current kind. One name may therefore
    // appear twice in build with different masks and signatures, as AzioniSuControlloModificato
    // does, and still be registered once per kind.
    WrapperRows& get(uint8_t k, std::string name, std::vector<ParamInfo> p, VT r, Fn fn) {
        if (k & only) m.get(std::move(name), std::move(p), r, std::move(fn));
        return *this;
    }
    WrapperRows& let(uint8_t k, std::string name, std::vector<ParamInfo> p, Fn fn) {
        if (k & only) m.let(std::move(name), std::move(p), std::move(fn));
        return *this;
    }
    WrapperRows& set(uint8_t k, std::string name, std::vector<ParamInfo> p, Fn fn) {
        if (k & only) m.set(std::move(name), std::move(p), std::move(fn));
        return *this;
    }
    WrapperRows& method(uint8_t k, std::string name, std::vector<ParamInfo> p, VT r, Fn fn) {
        if (k & only) m.method(std::move(name), std::move(p), r, std::move(fn));
        return *this;
    }

    // A stored setting: written once by the form, read back where the forms read it.
    WrapperRows& setting(uint8_t k, const std::string& name, VT type) {
        // Overwrites the entry of the same name or appends a new one, so settings_ holds a name at
        // most once. Both paths call showSettings, so a tool tip or lookup flag set after binding
        // reaches the control at once.
        auto store = [name](FieldWrapper& w, CallArgs& a) {
            for (auto& [n, v] : w.settings_)
                if (n == name) return v = a[0], w.showSettings(), Variant();
            w.settings_.emplace_back(name, a[0]);
            w.showSettings();
            return Variant();
        };
        // Object settings are assigned with Set, the others with a plain assignment, and the row
        // must be registered under the matching kind of call.
        if (type == VT::Object) set(k, name, {param("v", VT::Object)}, store);
        else let(k, name, {param("v", type)}, store);
        // An object setting that was never stored reads as Nothing, so a caller can test it with
        // Is Nothing; the other types read as Empty.
        return get(k, name, {}, type, [name, type](FieldWrapper& w, CallArgs&) {
            Variant v = w.setting(name);
            return v.isEmpty() && type == VT::Object ? Variant::nothing() : v;
        });
    }

    static ClassInfo build(WrapperKind kind) {
        WrapperRows r(kind);
        r.method(T | C | B | L, "InizializzaControllo",
                 {byRefParam("a_ctlControllo", VT::Object), byRefParam("a_frmForm", VT::Object), optByRefParam("a_objLibraries"),
                  optByRefParam("a_objVbaGest"), optByRefParam("a_objVBA"), optByRefParam("a_objActivator")},
                 VT::Empty, [](FieldWrapper& w, CallArgs& a) {
                     // asObject asks for Control::iid, which the header says any control answers.
                     // The reference c also keeps the control alive while bind drops the previous
                     // binding, which matters when the same control is bound again.
                     auto c = a[0].asObject<Control>();
                     if (!c) throw vbError(vberr::ObjectVariableNotSet, "InizializzaControllo");
                     w.bind(*c);
                     return Variant();
                 });
        r.set(T | C | B, "GestoreStato", {param("v", VT::Object)}, [](FieldWrapper& w, CallArgs& a) {
            w.setGestoreStato(a[0].asObject<clsGestStato>());
            return Variant();
        });
        r.get(T | C | B, "GestoreStato", {}, VT::Object, [](FieldWrapper& w, CallArgs&) {
            return w.stato_ ? Variant(query<IDispatch>(w.stato_)) : Variant::nothing();
        });
        // These members have no behaviour of their own here: the value goes into settings_ under
        // the member's name and other methods look it up by that name. NomeCampo, for instance, is
        // read by syncRow, bindRecordset and writeRow, so a name changed here must change there
        // too.
        for (auto [k, name, type] : std::initializer_list<std::tuple<uint8_t, const char*, VT>>{
                 {T, "Librerie", VT::Object}, {T | B, "ParametroApplicativo", VT::Long}, {T, "CodiceAzienda", VT::String},
                 {T, "ParametroSessione", VT::String}, {L, "Transazione", VT::Object},
                 {T | C | B, "CampoDatabase", VT::Boolean}, {T | C | B, "BarraStato", VT::Object},
                 {T | C | B, "ControlloTab", VT::Object}, {T | C | B, "NumeroTab", VT::Integer},
                 {T | C | B, "VBAAbilitato", VT::Boolean}, {T | C | B, "Etichetta", VT::String},
                 {T | C | B, "DescrizioneCampo", VT::String}, {T | C | B, "NomeCampo", VT::String},
                 {T | C | B, "ToolTip", VT::String}, {T | C | B, "Bloccato", VT::Boolean}, {T, "TipoDato", VT::Long},
                 {T, "NumDecimali", VT::Integer}, {T, "NumInteri", VT::Integer}, {T, "Allineamento", VT::Integer},
                 {T, "DatiValuta", VT::Object}, {T, "OpzioneValuta", VT::Integer}, {T, "OpzioneA", VT::Integer},
                 {T, "OpzioneB", VT::Integer}, {T, "OpzioneC", VT::Integer}, {T, "OpzioneD", VT::Integer},
                 {T, "ZeriRiempimento", VT::Long}, {T, "LookUpAbilitata", VT::Boolean},
                 {T, "GestioneCorrelataAbilitata", VT::Boolean}, {T, "ColonnaGestioneCorrelata", VT::String},
                 {T, "ColonnaRitornoLookUp", VT::String}, {T, "CampoRitornoLookUp", VT::String},
                 {T, "ColonnaFiltroLookUp", VT::String}, {T, "CampoFiltroLookUp", VT::String},
                 {T, "TabellaLookUp", VT::String}, {T, "LookUpProgId", VT::String},
                 {B, "OpzioneLista", VT::Boolean}})
            r.setting(k, name, type);
        // Unlike the stored settings this goes straight to the text box, so it raises an error
        // while the wrapper is unbound.
        r.let(T, "MaxLunghezza", {param("v", VT::Long)}, [](FieldWrapper& w, CallArgs& a) {
            kindOf<TextBox>(w.control()).setMaxLength(a[0].asLong());
            return Variant();
        });
        r.get(T, "MaxLunghezza", {}, VT::Long, [](FieldWrapper& w, CallArgs&) { return Variant(kindOf<TextBox>(w.control()).maxLength()); });
        r.get(T | C | B | L, "Name", {}, VT::String, [](FieldWrapper& w, CallArgs&) { return Variant(w.Name()); });
        r.get(T | C | B, "Enabled", {}, VT::Boolean, [](FieldWrapper& w, CallArgs&) { return Variant(w.control().enabled()); });
        r.let(T | C | B, "Enabled", {param("v", VT::Boolean)}, [](FieldWrapper& w, CallArgs& a) { w.control().setEnabled(a[0].asBool()); return Variant(); });
        r.get(T | C | B | L, "Visible", {}, VT::Boolean, [](FieldWrapper& w, CallArgs&) { return Variant(w.control().visible()); });
        r.let(T | C | B | L, "Visible", {param("v", VT::Boolean)}, [](FieldWrapper& w, CallArgs& a) { w.control().setVisible(a[0].asBool()); return Variant(); });
        r.method(T | C | B, "SetFocus", {}, VT::Empty, [](FieldWrapper& w, CallArgs&) { w.control().form().setFocus(w.control()); return Variant(); });
        r.get(T | B, "Valore", {}, VT::Variant, [](FieldWrapper& w, CallArgs&) { return w.Valore(); });
        r.let(T | B, "Valore", {param("v")}, [](FieldWrapper& w, CallArgs& a) { w.setValore(a[0]); return Variant(); });
        // A check box has no Valore, so the value is converted to Integer and goes through
        // setValue instead.
        r.let(T | C | B, "ValoreForzato", {param("v")}, [](FieldWrapper& w, CallArgs& a) {
            if (w.kind() == WrapperKind::Check) w.setValue(CInt(a[0]));
            else w.setValore(a[0]);
            return Variant();
        });
        r.get(C, "Value", {}, VT::Integer, [](FieldWrapper& w, CallArgs&) { return Variant(w.Value()); });
        r.let(C, "Value", {param("v", VT::Integer)}, [](FieldWrapper& w, CallArgs& a) { w.setValue(a[0].asInteger()); return Variant(); });
        r.let(C, "ValoreTesto", {param("v", VT::String)}, [](FieldWrapper& w, CallArgs& a) { w.ValoreTesto(a[0].asString()); return Variant(); });
        r.get(B, "Testo", {}, VT::String, [](FieldWrapper& w, CallArgs&) { return Variant(w.Testo()); });
        // The outcome is given twice, in the by-reference third argument and as the return value.
        r.method(T, "AzioniSuControlloModificato",
                 {param("a_blnModificaUtente", VT::Boolean), param("a_blnValida", VT::Boolean),
                  byRefParam("a_blnCampoValido", VT::Boolean), optParam("a_blnDipendenze", VT::Boolean, true)},
                 VT::Boolean, [](FieldWrapper& w, CallArgs& a) {
                     bool valid = w.AzioniSuControlloModificato(a[0].asBool(), a[1].asBool());
                     a[2] = Variant(valid);
                     return Variant(valid);
                 });
        // Check and combo wrappers take no validation argument; actions runs its validation step
        // for text wrappers alone.
        r.method(C | B, "AzioniSuControlloModificato", {param("a_blnModificaUtente", VT::Boolean)}, VT::Boolean,
                 [](FieldWrapper& w, CallArgs& a) { return Variant(w.AzioniSuControlloModificato(a[0].asBool(), false)); });
        r.method(T | C | B, "AggiungiDipendente", {byRefParam("a_objDipendente", VT::Object), optParam("a_strOpzioni", VT::String, "")},
                 VT::Empty, [](FieldWrapper& w, CallArgs& a) {
                     // The dependent must itself be a wrapper, because actions raises the event on
                     // it directly.
                     auto dep = a[0].asObject<FieldWrapper>();
                     if (!dep) throw vbError(vberr::TypeMismatch, "AggiungiDipendente needs a control wrapper");
                     w.AggiungiDipendente(dep, a[1].asString());
                     return Variant();
                 });
        r.set(B, "Lista", {param("v")}, [](FieldWrapper& w, CallArgs& a) { w.setLista(a[0]); return Variant(); });
        r.method(B, "SvuotaLista", {}, VT::Empty, [](FieldWrapper& w, CallArgs&) { w.SvuotaLista(); return Variant(); });
        r.method(B, "AggiungiElemento", {byRefParam("a_strTesto", VT::String), byRefParam("a_intPosizione", VT::Integer)}, VT::Empty,
                 [](FieldWrapper& w, CallArgs& a) {
                     w.AggiungiElemento(CStr(a[0]), CInt(a[1]));
                     return Variant();
                 });
        r.get(L, "Caption", {}, VT::String, [](FieldWrapper& w, CallArgs&) { return Variant(kindOf<Label>(w.control()).caption()); });
        r.let(L, "Caption", {param("v", VT::String)}, [](FieldWrapper& w, CallArgs& a) { kindOf<Label>(w.control()).setCaption(a[0].asString()); return Variant(); });
        r.set(L, "CampoAssociato", {param("v", VT::Object)}, [](FieldWrapper& w, CallArgs& a) {
            w.campoAssociato_ = a[0].asObject<FieldWrapper>();
            return Variant();
        });
        r.get(L, "CampoAssociato", {}, VT::Object, [](FieldWrapper& w, CallArgs&) {
            return w.campoAssociato_ ? Variant(query<IDispatch>(w.campoAssociato_)) : Variant::nothing();
        });
        r.method(T, "LookUp", {}, VT::Integer, [](FieldWrapper& w, CallArgs&) { return Variant(w.LookUp()); });
        r.method(T | C | B, "Termina", {}, VT::Empty, [](FieldWrapper& w, CallArgs&) { w.Termina(); return Variant(); });
        r.set(T | C | B, "Recordset", {param("v", VT::Object)}, [](FieldWrapper& w, CallArgs& a) {
            w.bindRecordset(a[0].asObject<ado::Recordset>());
            return Variant();
        });
        r.get(T | C | B, "ChangeEventsFromCode", {}, VT::Boolean, [](FieldWrapper& w, CallArgs&) { return Variant(w.changeEventsFromCode); });
        r.let(T | C | B, "ChangeEventsFromCode", {param("v", VT::Boolean)}, [](FieldWrapper& w, CallArgs& a) {
            w.changeEventsFromCode = a[0].asBool();
            return Variant();
        });
        return r.m.build();
    }

};

namespace {

const ClassInfo& memberInfo(WrapperKind k) {
    static std::map<WrapperKind, std::unique_ptr<ClassInfo>> infos;
    auto& slot = infos[k];
    if (slot) return *slot;
    slot = std::make_unique<ClassInfo>(WrapperRows::build(k));
    return *slot;
}

}  // namespace

// ---- The wrapper ----------------------------------------------------------------

FieldWrapper::FieldWrapper(WrapperKind kind) : kind_(kind), events_(&eventInfo(kind)) {}

// The sink's handlers hold a bare this, so the connection must be cut before the wrapper goes. The
// error is swallowed because an exception leaving a destructor would end the program.
FieldWrapper::~FieldWrapper() {
    if (control_ && cookie_) {
        try {
            control_->events().disconnect(cookie_);
        } catch (const ComError&) {
            // the form has already let go of its controls' sinks
        }
    }
}

// Label wrappers get zeros for all events, which makes fire return at once; a label may thus be
// registered as a dependent without effect.
FieldWrapper::Numbers FieldWrapper::numbers(WrapperEvent e) const {
    for (const EventRow& r : kEvents)
        if (r.e == e) return kind_ == WrapperKind::Label ? Numbers{} : numbersOf(r, kind_);
    return {};
}

// Raises 438 for an unknown name instead of handing back the unknown identifier, so callers get
// the usual late-binding error.
DispId FieldWrapper::getIdOfName(std::string_view name) {
    DispId id = memberInfo(kind_).idOfName(name);
    if (id == kDispIdUnknown) throw vbError(vberr::MemberNotSupported, std::string(name), className(kind_));
    return id;
}

Variant FieldWrapper::invoke(DispId id, InvokeKind kind, std::span<Variant> args) {
    const ClassInfo& ci = memberInfo(kind_);
    const MemberInfo* m = ci.find(id, kind);
    if (!m) throw vbError(vberr::MemberNotSupported, {}, className(kind_));
    // A member may run handlers that release the last outside reference to the wrapper; this one
    // keeps it alive until the call returns.
    Ref<FieldWrapper> keep(this);
    return ci.call(static_cast<FieldWrapper*>(this), *m, args);
}

const ClassInfo* FieldWrapper::typeInfo() { return &memberInfo(kind_); }

// Called both when a setting is stored and when a control is bound, so the form may do the two in
// either order. Without a stored ToolTip the control keeps the text it already has, while the
// lookup flag is written each time and is true for text wrappers only.
void FieldWrapper::showSettings() {
    if (!control_) return;
    if (Variant tip = setting("ToolTip"); !tip.isEmpty()) control_->setToolTipText(vb::textOf(tip));
    const Variant on = setting("LookUpAbilitata");
    control_->setLookup(kind_ == WrapperKind::Edit && !on.isEmpty() && CBool(on));
}

// Names compare exactly, case included. A setting that was never stored gives Empty, which callers
// take as their default.
Variant FieldWrapper::setting(std::string_view name) const {
    for (const auto& [n, v] : settings_)
        if (n == name) return v;
    return Variant();
}

bool FieldWrapper::macros() const {
    Variant v = setting("VBAAbilitato");
    return !v.isEmpty() && CBool(v);
}

// Checks the control's type before touching the old binding, so a mismatch leaves the wrapper as
// it was. The caller must hold its own reference to the control, since Termina releases the
// wrapper's.
void FieldWrapper::bind(Control& c) {
    bool fits = (kind_ == WrapperKind::Edit && dynamic_cast<TextBox*>(&c)) || (kind_ == WrapperKind::Check && dynamic_cast<CheckBox*>(&c)) ||
                (kind_ == WrapperKind::Combo && dynamic_cast<ComboBox*>(&c)) || (kind_ == WrapperKind::Label && dynamic_cast<Label*>(&c));
    if (!fits) throw vbError(vberr::TypeMismatch, std::string(className(kind_)) + " cannot drive " + c.className() + " " + c.name());
    // Also forgets the dependents, the recordset and the associated field, so these have to be
    // attached after binding. The stored settings survive and are applied again just below.
    Termina();
    control_ = Ref<Control>(&c);
    showSettings();
    // A label wrapper listens to nothing; cookie_ stays 0 and there is nothing to disconnect
    // later.
    if (kind_ == WrapperKind::Label) return;
    auto sink = make<HandlerSink>();
    // Text boxes report a new value with Change, check boxes and combo boxes with Click, so both
    // lead to the same handler.
    sink->on(ctlev::Change, "Change", [this](std::span<Variant>) { onControlChange(); });
    sink->on(ctlev::Click, "Click", [this](std::span<Variant>) { onControlChange(); });
    sink->on(ctlev::Validate, "Validate", [this](std::span<Variant> a) { onValidate(a[0]); });
    sink->on(ctlev::GotFocus, "GotFocus", [this](std::span<Variant>) { fire(WrapperEvent::GotFocus, {}); });
    sink->on(ctlev::LostFocus, "LostFocus", [this](std::span<Variant>) { fire(WrapperEvent::LostFocus, {}); });
    cookie_ = c.events().connect(query<IUnknown>(sink));
}

// Can be called repeatedly: a second call finds no control and no cookie and just records another
// closing. Clearing dependents_ also breaks reference cycles, since two fields that depend on each
// other would otherwise keep each other alive.
void FieldWrapper::Termina() {
    recordClosing(control_ ? control_->name() : std::string("(unbound)"), "Termina");
    if (control_ && cookie_) {
        try {
            control_->events().disconnect(cookie_);
        } catch (const ComError&) {
        }
    }
    cookie_ = 0;
    control_.reset();
    dependents_.clear();
    rs_.reset();
    campoAssociato_.reset();
}

Control& FieldWrapper::control() const {
    if (!control_) throw vbError(vberr::ObjectVariableNotSet, std::string(className(kind_)) + " is not bound to a control");
    return *control_;
}

// Raises up to three events: Pre and Post when VBAAbilitato is on, and the event's own between
// them. A Pre handler that sets the cancel flag suppresses the own event, but Post is still
// raised. A combo's LostFocus has no own number, so it raises 9 and 10 with macros on and nothing
// with them off.
void FieldWrapper::fire(WrapperEvent e, std::vector<Variant> args) {
    Numbers n = numbers(e);
    if (!n.pre) return;
    Ref<FieldWrapper> keep(this);
    bool withMacros = macros();
    Variant cancel(false);
    if (withMacros) {
        // Pre gets its own list so that the extra cancel flag does not reach the own event and
        // Post, which are declared without it.
        std::vector<Variant> pre = args;
        pre.push_back(Variant::byRef(cancel));
        events_.raise(n.pre, pre);
    }
    if (n.own && !CBool(cancel)) events_.raise(n.own, args);
    if (withMacros) events_.raise(n.post, args);
}

// The common path after a value has changed. A failed validation returns false before the state
// manager, the dependents or the row hear of anything. Dependents are told one level deep: their
// own dependents are not notified from here.
bool FieldWrapper::actions(bool userChange, bool validate) {
    Ref<FieldWrapper> keep(this);
    // Starts as true, so a field without a validating handler passes.
    Variant valid(true);
    if (kind_ == WrapperKind::Edit && validate) {
        fire(WrapperEvent::ValidazioneCampo, {Variant::byRef(valid)});
        // Decodifica runs only on a value that ValidazioneCampo accepted, and it can still reject
        // it through the same flag.
        if (CBool(valid)) fire(WrapperEvent::Decodifica, {Variant::byRef(valid)});
        if (!CBool(valid)) return false;
    }
    // Only a change by the user counts as an operation for the state manager; loading a row or
    // setting a value by code does not.
    if (userChange && stato_) {
        Variant flag(true);
        stato_->OperazioneEseguita(operazione::Campo, flag);
    }
    fire(WrapperEvent::DopoModificato, {});
    auto deps = dependents_;  // a handler may add dependents meanwhile
    for (const Dependent& d : deps)
        d.wrapper->fire(WrapperEvent::AggiornamentoDaDipendenza, {Variant(Name()), Variant(d.options)});
    // Comes last, so a value that a handler corrected meanwhile is the one written. Changes by
    // code pass false here and reach the row through syncRow.
    if (userChange) writeRow();
    return true;
}

// Ignores the events that setQuietly causes. Typing in a text box only marks it pending, so
// validation runs once for the finished text and not at each key, whereas a check box or combo
// choice is complete as soon as it is made.
void FieldWrapper::onControlChange() {
    if (settingFromCode_) return;
    if (kind_ == WrapperKind::Edit) pending_ = true;  // committed when the focus leaves
    else actions(true, false);
}

// Does nothing for a text box that was not changed. On failure pending_ stays set, so the next
// attempt to leave the field validates again.
void FieldWrapper::onValidate(Variant& cancel) {
    if (kind_ != WrapperKind::Edit || !pending_) return;
    if (actions(true, true)) pending_ = false;
    else cancel.assign(true);
}

// Runs a change to the control with the sink muted, then raises the follow-up events itself if
// changeEventsFromCode is on and the value differs. Values are compared as Valore reads them: with
// TipoDato 2, going from "5" to "05" is no change, as both read as 5.
void FieldWrapper::setQuietly(const std::function<void()>& set) {
    Variant before = kind_ == WrapperKind::Check ? Variant(Value()) : Valore();
    settingFromCode_ = true;
    // Clears the flag even when the setter throws, as setListIndex can; otherwise the wrapper
    // would ignore the user's input from then on.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{settingFromCode_};
    set();
    // Cleared before the handlers run, so a change they make directly to the control is noticed.
    reset.flag = false;
    Variant after = kind_ == WrapperKind::Check ? Variant(Value()) : Valore();
    // No validation, no state manager and no row write. The callers that must update the row call
    // syncRow afterwards, so handlers of these events run while the column still holds its old
    // value.
    if (changeEventsFromCode && !(before == after)) actions(false, false);
}

// Gives the typed value of the field: the list code for a combo, a number, date or text for a text
// box. A combo without a choice gives Empty.
Variant FieldWrapper::Valore() const {
    if (kind_ == WrapperKind::Combo) {
        auto& cb = kindOf<ComboBox>(control());
        if (cb.listIndex() < 0) return Variant();
        std::string t = cb.text();
        // Maps the shown text back to its code; setLista refuses duplicate texts so that this has
        // one answer. Items added through AggiungiElemento may have no code, and then the text
        // itself is the value.
        for (const auto& [code, txt] : lista_)
            if (txt == t) return code;
        return Variant(t);
    }
    std::string t = kindOf<TextBox>(control()).text();
    const Variant tipo = setting("TipoDato");
    const int32_t type = tipo.isEmpty() ? 0 : CLng(tipo);
    // For these types blank text is Null, not an empty string. Type 4 is read as a date, 2 and 20
    // as a number, and text that does not convert falls through and is returned as typed.
    if (type == 2 || type == 20 || type == 4) {
        if (Trim(t).empty()) return Variant(Null{});
        const Variant v(t);
        if (type == 4 && IsDate(v)) return Variant(CDate(v));
        // A number reads in the session's locale, as the user types it ("1.234,56").
        if (type != 4 && IsNumeric(v)) return Variant(CDbl(v));
    }
    return Variant(t);
}

// Creates the lookup object, hands it the table and the transaction, lets handlers prepare and
// filter it, then runs Esegui. Raises an error when LookUpAbilitata is unset or false.
int16_t FieldWrapper::LookUp() {
    Ref<FieldWrapper> keep(this);
    const Variant on = setting("LookUpAbilitata");
    if (on.isEmpty() || !CBool(on)) throw vbError(vberr::InvalidCall, Name() + " has no lookup");
    const std::string progId = vb::textOf(setting("LookUpProgId"));
    Variant lookup(CreateObject(progId.empty() ? "ORVLookUp.clsLookUpCampo" : progId));
    letProperty(lookup, "Tabella", setting("TabellaLookUp"));
    // The transaction is passed on only when Librerie was set to an object; otherwise the lookup
    // runs without one.
    if (Variant libs = setting("Librerie"); libs.holdsObject()) {
        std::vector<Variant> key{Variant("ORVTransazione_clsTransazione")};
        setProperty(lookup, "Transazione", call(libs, "Item", key));
    }
    fire(WrapperEvent::EventoLookUpInizializza, {Variant::byRef(lookup)});
    fire(WrapperEvent::EventoLookUpImpostaFiltro, {Variant::byRef(lookup)});
    // Passed by reference to EventoLookUpFine, so a handler can replace the result that is
    // returned.
    Variant risultato(CInt(call(lookup, "Esegui")));
    Variant cancel(int16_t{0});
    fire(WrapperEvent::EventoLookUpFine, {Variant::byRef(lookup), Variant::byRef(risultato), Variant::byRef(cancel)});
    return CInt(risultato);
}

// Shows a value set by code and then brings the bound row into line. For a combo, Null and Empty
// clear the choice.
void FieldWrapper::setValore(const Variant& v) {
    if (kind_ == WrapperKind::Combo) {
        auto& cb = kindOf<ComboBox>(control());
        int32_t index = -1;
        // Codes are compared as text, so a numeric code matches its string form. With the list (1,
        // "Open"), (2, "Closed"), the value "2" finds "Closed" and chooses index 1; Valore then
        // gives back the code 2.
        for (const auto& [code, txt] : lista_)
            if (!v.isNull() && !v.isEmpty() && vb::textOf(code) == vb::textOf(v)) index = cb.find(txt);
        // A value that is no code may still be the text of an item, as with items added without a
        // code. Codes therefore take precedence over texts.
        if (index < 0 && !v.isNull() && !v.isEmpty()) index = cb.find(vb::textOf(v));
        setQuietly([&] { cb.setListIndex(index); });
        // A code the list lacks shows nothing; the row keeps its value.
        if (index >= 0 || v.isNull() || v.isEmpty()) syncRow();
        return;
    }
    auto& t = kindOf<TextBox>(control());
    // Amounts and rates show in the session's locale ("22,5"), as Valore reads them back.
    const std::string text = vb::textOf(v);
    setQuietly([&] { t.setText(text); });
    syncRow();
}

int16_t FieldWrapper::Value() const { return kindOf<CheckBox>(control()).value(); }

void FieldWrapper::setValue(int16_t v) {
    auto& c = kindOf<CheckBox>(control());
    setQuietly([&] { c.setValue(v); });
    syncRow();
}

// A value set by code reaches the bound row when it differs from what the row holds
// (Null and the empty text counting as the same), so that the save writes what the form shows.
void FieldWrapper::syncRow() {
    // binding_ is set while bindRecordset shows the row's value, which must not be written
    // straight back. At Bof or Eof there is no current record to compare with.
    if (!rs_ || binding_ || rs_->Bof() || rs_->Eof()) return;
    const std::string column = vb::textOf(setting("NomeCampo"));
    // A field without a column, or whose column the recordset lacks, is left alone without an
    // error.
    if (column.empty() || rs_->fieldIndex(column) < 0) return;
    const Variant held = rs_->Fields(Variant(column)).Value();
    const Variant now = kind_ == WrapperKind::Check ? Variant(Value()) : Valore();
    const bool heldEmpty = held.isBlankOrEmpty();
    const bool nowEmpty = now.isNull() || now.isEmpty() || (now.isString() && now.asString().empty());
    if (heldEmpty && nowEmpty) return;
    // Numbers compare by value, so a column holding 22.5 is not rewritten because the box shows
    // "22,5" in a comma locale. When just one side is empty the test is skipped and the row is
    // written.
    if (!heldEmpty && !nowEmpty && (IsNumeric(held) && IsNumeric(now) ? CDbl(held) == CDbl(now) : CStr(held) == CStr(now))) return;
    writeRow();
}

// Accepts exactly "0" and "1"; the grey state 2 cannot be set this way.
void FieldWrapper::ValoreTesto(const std::string& flag) {
    if (flag != "0" && flag != "1") throw vbError(vberr::InvalidPropertyValue, "ValoreTesto \"" + flag + "\"");
    setValue(flag == "1" ? 1 : 0);
}

std::string FieldWrapper::Testo() const { return kindOf<ComboBox>(control()).text(); }

bool FieldWrapper::AzioniSuControlloModificato(bool userChange, bool validate) {
    // Cleared first because this call stands in for the check on leaving the field; onValidate
    // will not repeat it unless the text changes again.
    pending_ = false;
    return actions(userChange, validate);
}

// Duplicates are not filtered: a wrapper added twice is notified twice, each time with its own
// options.
void FieldWrapper::AggiungiDipendente(Ref<FieldWrapper> dependent, std::string options) {
    if (!dependent) throw vbError(vberr::ObjectVariableNotSet, "AggiungiDipendente");
    if (dependent.get() == this) throw vbError(vberr::InvalidCall, "a field cannot depend on itself");
    dependents_.push_back({std::move(dependent), std::move(options)});
}

// Replaces the codes and the items of a combo from an array or a collection of (code, text) pairs.
// Everything is read and checked in a local list first, so a bad entry leaves the previous list in
// place. The row is not synchronised, so refilling a list does not by itself blank the column.
void FieldWrapper::setLista(const Variant& list) {
    auto& cb = kindOf<ComboBox>(control());
    std::vector<std::pair<Variant, std::string>> items;
    auto take = [&](const Variant& e) {
        const SafeArray& a = e.asArray();
        if (a.size() < 2) throw vbError(vberr::InvalidCall, Name() + ": a list entry is a code and a text");
        // Counts from the array's lower bound, so pairs based at 0 and at 1 both work. Elements
        // after the second are ignored.
        items.emplace_back(a.at(a.lbound()), vb::textOf(a.at(a.lbound() + 1)));
    };
    if (list.isArray()) {
        for (const Variant& e : list.asArray().data()) take(e);
    } else {  // a collection object: Count and Item(1..Count)
        int32_t n = CLng(getProperty(list, "Count"));
        for (int32_t i = 1; i <= n; ++i) {
            std::vector<Variant> at{Variant(i)};
            take(call(list, "Item", at));
        }
    }
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = i + 1; j < items.size(); ++j)
            if (items[i].second == items[j].second)
                throw vbError(vberr::InvalidCall, Name() + ": the text \"" + items[i].second + "\" stands twice in the list");
    lista_ = std::move(items);
    setQuietly([&] {
        cb.clear();
        for (const auto& [code, txt] : lista_) cb.addItem(txt);
    });
}

void FieldWrapper::SvuotaLista() {
    auto& cb = kindOf<ComboBox>(control());
    setQuietly([&] { cb.clear(); });
}

// Position -32768 is turned into -1, which addItem takes as the end of the list; other positions
// are passed on unchanged.
void FieldWrapper::AggiungiElemento(const std::string& t, int32_t position) {
    auto& cb = kindOf<ComboBox>(control());
    cb.addItem(t, position == -32768 ? -1 : position);
}

// Attaches the recordset and shows its current value. Passing nothing detaches the field and
// leaves the control's value as it is.
void FieldWrapper::bindRecordset(Ref<ado::Recordset> rs) {
    rs_ = std::move(rs);
    if (!rs_) return;
    // Keeps syncRow from writing while the value is loaded; the guard clears the flag even if a
    // conversion or the column lookup throws.
    binding_ = true;
    struct Bound {
        bool& flag;
        ~Bound() { flag = false; }
    } bound{binding_};
    std::string column = vb::textOf(setting("NomeCampo"));
    if (column.empty()) throw vbError(vberr::InvalidCall, Name() + " has no NomeCampo to bind");
    Variant v = rs_->Fields(Variant(column)).Value();
    // A check box cannot show Null, so a blank column loads as clear.
    if (kind_ == WrapperKind::Check) setValue(v.isBlank() ? int16_t{0} : CInt(v));
    else setValore(v);
}

// Stores what the field reads as, not the raw text: a blank box with TipoDato 2 is written as
// Null. Without a recordset it does nothing, so unbound fields can share the same path through
// actions.
void FieldWrapper::writeRow() {
    if (!rs_) return;
    Variant v = kind_ == WrapperKind::Check ? Variant(Value()) : Valore();
    rs_->Fields(Variant(vb::textOf(setting("NomeCampo")))).setValue(v);
}

}  // namespace orv::forms
