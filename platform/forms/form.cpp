/*
 * Keeps the state of a form and runs its life: initialise, load, show, hide, unload, and the focus
 * moves between its controls. Automation calls enter through getIdOfName and invoke, which look up
 * the table built by formMembers and end in the same C++ methods that code calls directly. Loaded,
 * visible, active control and the shared list of forms on screen decide which event procedures
 * run. Event code can re-enter the form or unload it, so the methods hold a reference to it and
 * test the state again after such calls.
 */
#include "platform/forms/form.h"

#include <atomic>

#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/toolbar.h"

namespace orv::forms {

using namespace orv::vb;

namespace {

using VT = orv::VarType;
constexpr Guid kFormDispIid = guid("{7A51E0C3-2B4D-4F6E-8A9B-1C2D3E4F5A62}");
constexpr int32_t kControlNotFound = 730;


// The atomic addition returns the new value, so each call gets its own handle even across threads:
// the first is 0x10004, the next 0x10008.
int32_t nextHandle() {
    static std::atomic<int32_t> next{0x10000};
    return next += 4;
}

// The forms on screen, bottom to top; a form leaves it when hidden, unloaded or gone.
std::vector<Form*>& screen() {
    // The pointers own nothing, so a form must take itself out before it dies; the destructor does
    // this through leaveScreen.
    static std::vector<Form*> forms;
    return forms;
}
// Harmless for a form that is not in the list, so callers need not test first.
void leaveScreen(Form* f) { std::erase(screen(), f); }

bool sameName(std::string_view a, std::string_view b) { return StrComp(a, b, Compare::Text) == 0; }

const ClassInfo& baseInfo() {
    static const ClassInfo info("Form", "", Guid{}, kFormDispIid, formMembers());
    return info;
}

}  // namespace

std::vector<MemberInfo> formMembers() {
    ClassInfo info =
        Members<Form>("Form", "", Guid{}, kFormDispIid)
            .get("Name", {}, VT::String, [](Form& f, CallArgs&) { return Variant(f.name()); })
            .get("Caption", {}, VT::String, [](Form& f, CallArgs&) { return Variant(f.caption()); })
            .let("Caption", {param("v", VT::String)}, [](Form& f, CallArgs& a) { f.setCaption(a[0].asString()); return Variant(); })
            .get("Enabled", {}, VT::Boolean, [](Form& f, CallArgs&) { return Variant(f.enabled()); })
            .let("Enabled", {param("v", VT::Boolean)}, [](Form& f, CallArgs& a) { f.setEnabled(a[0].asBool()); return Variant(); })
            .get("Visible", {}, VT::Boolean, [](Form& f, CallArgs&) { return Variant(f.visible()); })
            .get("WindowState", {}, VT::Integer, [](Form& f, CallArgs&) { return Variant(f.windowState()); })
            .let("WindowState", {param("v", VT::Integer)}, [](Form& f, CallArgs& a) { f.setWindowState(a[0].asInteger()); return Variant(); })
            .get("Left", {}, VT::Long, [](Form& f, CallArgs&) { return Variant(f.geometry().left); })
            .get("Top", {}, VT::Long, [](Form& f, CallArgs&) { return Variant(f.geometry().top); })
            .get("Width", {}, VT::Long, [](Form& f, CallArgs&) { return Variant(f.geometry().width); })
            .get("Height", {}, VT::Long, [](Form& f, CallArgs&) { return Variant(f.geometry().height); })
            .method("Move", {param("Left"), optParam("Top"), optParam("Width"), optParam("Height")}, VT::Empty,
                    [](Form& f, CallArgs& a) { f.move(moved(f.geometry(), a)); return Variant(); })
            .get("MousePointer", {}, VT::Integer, [](Form& f, CallArgs&) { return Variant(f.mousePointer()); })
            .let("MousePointer", {param("v", VT::Integer)}, [](Form& f, CallArgs& a) { f.setMousePointer(a[0].asInteger()); return Variant(); })
            .get("KeyPreview", {}, VT::Boolean, [](Form& f, CallArgs&) { return Variant(f.keyPreview()); })
            .let("KeyPreview", {param("v", VT::Boolean)}, [](Form& f, CallArgs& a) { f.setKeyPreview(a[0].asBool()); return Variant(); })
            .get("hWnd", {}, VT::Long, [](Form& f, CallArgs&) { return Variant(f.hWnd()); })
            .method("Show", {optParam("Modal", VT::Integer, int16_t{0}), optParam("OwnerForm")}, VT::Empty,
                    [](Form& f, CallArgs& a) { f.Show(a[0].asInteger()); return Variant(); })
            .method("Hide", {}, VT::Empty, [](Form& f, CallArgs&) { f.Hide(); return Variant(); })
            .method("Unload", {}, VT::Boolean, [](Form& f, CallArgs&) { return Variant(f.Unload(unload::FormCode)); })
            .get("Controls", {param("Name", VT::String)}, VT::Object,
                 [](Form& f, CallArgs& a) { return Variant(Ref<Control>(&f.control(a[0].asString()))); })
            .get("ActiveControl", {}, VT::Object,
                 [](Form& f, CallArgs&) {
                     // Without a focused control the answer is an object Variant holding Nothing,
                     // not Empty, so a caller can test it with Is Nothing.
                     return f.activeControl() ? Variant(Ref<Control>(f.activeControl())) : Variant::nothing();
                 })
            .method("ValidateControls", {}, VT::Empty,
                    [](Form& f, CallArgs&) {
                        // Automation callers get a refused validation as an error, while C++
                        // callers of validateControls get False.
                        if (!f.validateControls()) throw vbError(vberr::InvalidPropertyValue);
                        return Variant();
                    })
            .build();
    return info.members();
}

Form::Form(std::string name, std::string caption) : name_(std::move(name)), caption_(std::move(caption)), hwnd_(nextHandle()) {}

// A control can outlive the form if someone else holds a reference. Its handlers are disconnected
// and its back pointers cleared, so that it does not reach into a destroyed form or container.
Form::~Form() {
    leaveScreen(this);
    for (auto& c : controls_) {
        c->events().disconnectAll();
        c->form_ = nullptr;
        c->container_ = nullptr;
    }
}

void* Form::queryMore(const Guid& iid) noexcept {
    if (iid == Form::iid) return static_cast<Form*>(this);
    return nullptr;
}

const ClassInfo& Form::info() const { return baseInfo(); }

DispId Form::getIdOfName(std::string_view name) {
    DispId id = info().idOfName(name);
    if (id == kDispIdUnknown) throw vbError(vberr::MemberNotSupported, std::string(name), info().progId());
    return id;
}

Variant Form::invoke(DispId id, InvokeKind kind, std::span<Variant> args) {
    const ClassInfo& ci = info();
    // Looked up by number and kind of call together, because a property such as Caption has one
    // row for reading and another for writing.
    const MemberInfo* m = ci.find(id, kind);
    if (!m) throw vbError(vberr::MemberNotSupported, {}, ci.progId());
    // The member may be Unload or Show, whose event code can drop the last outside reference; this
    // one keeps the form alive until the call returns.
    Ref<Form> keep(this);
    return ci.call(static_cast<Form*>(this), *m, args);
}

// Both checks come before any change, so a refused control is left as it was. Names compare
// without regard to case: with "txtNome" present, "TXTNOME" is refused. A container must have been
// adopted by this form first; null means the control sits on the form itself.
void Form::adopt(Ref<Control> c, Control* container, int page) {
    if (find(c->name())) throw vbError(vberr::KeyAlreadyAssociated, "a control named " + c->name() + " exists");
    if (container && container->form_ != this) throw vbError(vberr::InvalidCall, "the container is not on this form");
    c->form_ = this;
    c->container_ = container;
    c->page_ = page;
    controls_.push_back(std::move(c));
}

Control* Form::find(std::string_view name) const noexcept {
    for (const auto& c : controls_)
        if (sameName(c->name(), name)) return c.get();
    return nullptr;
}

Control& Form::control(std::string_view name) const {
    if (Control* c = find(name)) return *c;
    throw ComError(kControlNotFound, "Control '" + std::string(name) + "' not found", name_);
}

void Form::on(Control& c, DispId event, HandlerSink::Handler handler) {
    auto sink = make<HandlerSink>();
    sink->on(event, "", std::move(handler));
    c.events().connect(query<IUnknown>(sink));
}

Toolbar* Form::toolbar() const noexcept {
    for (const auto& c : controls_)
        if (auto* t = dynamic_cast<Toolbar*>(c.get())) return t;
    return nullptr;
}

void Form::setWindowState(int16_t s) {
    if (s < winstate::Normal || s > winstate::Maximized) throw vbError(vberr::InvalidPropertyValue, "WindowState");
    // Setting the same state raises nothing, which also ends the recursion when Form_Resize sets
    // the state it was called for.
    if (s == windowState_) return;
    windowState_ = s;
    Ref<Form> keep(this);
    if (loaded_) Form_Resize();
}

void Form::move(Geometry g) {
    // Only a change of size raises Form_Resize: going from left 100 to left 200 with width and
    // height unchanged just stores the position. The new geometry is stored first, so the event
    // code reads the new values.
    bool resized = g.width != geo_.width || g.height != geo_.height;
    geo_ = g;
    Ref<Form> keep(this);
    if (resized && loaded_) Form_Resize();
}

// Form_Initialize runs once in the life of the object, Form_Load again after each unload. A call
// made while the form is unloading is ignored.
void Form::Load() {
    if (loaded_ || unloading_) return;
    Ref<Form> keep(this);
    if (!initialized_) {
        initialized_ = true;
        Form_Initialize();
    }
    // Set before Form_Load, so that its code can already use setFocus and a nested Load returns at
    // once. Clearing shown_ makes the next Show raise Form_Resize again.
    loaded_ = true;
    shown_ = false;
    Form_Load();
}

void Form::Show(int16_t modal) {
    Ref<Form> keep(this);
    Load();
    if (!loaded_) return;  // the load unloaded the form
    visible_ = true;
    modal_ = modal != 0;
    // Removed before it is added, so a form already on screen moves to the top and is not listed
    // twice.
    leaveScreen(this);
    screen().push_back(this);
    if (!shown_) {
        shown_ = true;
        Form_Resize();
        // Form_Resize may have unloaded the form, which must then not be activated.
        if (!loaded_) return;
    }
    Form_Activate();
}

// The form stays loaded and keeps its active control, so a later Show raises Form_Activate but not
// the first-show Form_Resize.
void Form::Hide() {
    leaveScreen(this);
    visible_ = false;
    modal_ = false;
}

void Form::Activate() {
    if (!loaded_ || !visible_) return;
    Ref<Form> keep(this);
    Form_Activate();
}

// Returns whether the form ends up unloaded: True at once if it was not loaded, False for a nested
// call made from its own unload events. Form_QueryUnload and then Form_Unload can each cancel with
// a nonzero value, and the form stays as it was.
bool Form::Unload(int16_t unloadMode) {
    if (!loaded_ || unloading_) return !loaded_;
    Ref<Form> keep(this);
    unloading_ = true;
    // Clears the flag on each way out, exceptions included; otherwise the form could never load or
    // unload again. Being declared after keep, it is destroyed before it, while the form still
    // exists.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{unloading_};
    int16_t cancel = 0;
    Form_QueryUnload(cancel, unloadMode);
    if (cancel) return false;
    Form_Unload(cancel);
    if (cancel) return false;
    // Changed only after both events agreed, so their code still sees a loaded form. The controls
    // stay adopted, ready for another Load.
    loaded_ = false;
    visible_ = false;
    modal_ = false;
    active_ = nullptr;
    leaveScreen(this);
    return true;
}

// The order is Validate on the old control, then LostFocus on it, then GotFocus on the new one. A
// refused Validate throws and leaves the focus where it was; focusing the control that already has
// it raises nothing.
void Form::setFocus(Control& c) {
    if (&c.form() != this) throw vbError(vberr::InvalidCall, c.name() + " is not on " + name_);
    if (!loaded_ || !c.focusable() || !c.available())
        throw vbError(vberr::InvalidCall, c.name() + " non puo' ricevere il focus");
    if (active_ == &c) return;
    Ref<Form> keep(this);
    Ref<Control> from(active_);
    Ref<Control> to(&c);
    if (from && !validateControls())
        throw ComError(vberr::InvalidPropertyValue,
                       "Il valore indicato non e' valido: correggerlo oppure svuotare il campo prima di proseguire", "forms");
    if (!loaded_) return;
    // Moved before LostFocus is raised, so that event's code already sees the new control as
    // active.
    active_ = to.get();
    if (from) from->raise(ctlev::LostFocus);
    // LostFocus code may have unloaded the form or sent the focus elsewhere; GotFocus would then
    // reach a control that no longer has it.
    if (loaded_ && active_ == to.get()) to->raise(ctlev::GotFocus);
}

// Validates just the active control, and True is the answer when there is none. The handler
// receives cancel by reference and refuses by setting it to True.
bool Form::validateControls() {
    if (!active_) return true;
    Ref<Control> c(active_);
    Variant cancel(false);
    Variant arg = Variant::byRef(cancel);
    c->raise(ctlev::Validate, std::span<Variant>(&arg, 1));
    return !CBool(cancel);
}

Json Form::describe() const {
    Json o = Json::object();
    o.set("form", name_);
    o.set("caption", caption_);
    o.set("loaded", loaded_);
    o.set("visible", visible_);
    o.set("enabled", enabled_);
    o.set("modal", modal_);
    o.set("windowState", windowState_);
    o.set("left", geo_.left);
    o.set("top", geo_.top);
    o.set("width", geo_.width);
    o.set("height", geo_.height);
    o.set("mousePointer", mousePointer_);
    o.set("keyPreview", keyPreview_);
    o.set("activeControl", active_ ? Json(active_->name()) : Json());
    Json list = Json::array();
    for (const auto& c : controls_) list.push(c->describe());
    o.set("controls", std::move(list));
    // The open question is not tied to a form, so each form described while it is open reports the
    // same one.
    const Question* q = answers().open();
    o.set("messageBox", q ? q->describe() : Json());
    return o;
}

// Returns a copy, bottom to top, holding references: a caller can hide or unload forms while
// walking it without disturbing the loop.
std::vector<Ref<Form>> shownForms() {
    std::vector<Ref<Form>> out;
    for (Form* f : screen()) out.emplace_back(f);
    return out;
}

// One list for the whole process, handed out by reference, so what one caller adds or clears the
// others see.
std::vector<WindowCall>& windowCalls() {
    static std::vector<WindowCall> calls;
    return calls;
}

}  // namespace orv::forms
