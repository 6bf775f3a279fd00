// Form: the headless stand-in of a window. It holds its controls in design
// order (found by name without regard to case), its caption, enabling,
// visibility, window state, geometry in twips, mouse pointer, key preview and
// a handle, and runs the life of a window: Initialize, Load, Resize,
// Activate (first and later), QueryUnload(Cancel, UnloadMode) and
// Unload(Cancel), each a virtual handler that a form class overrides.
// Focus: one active control; moving the focus raises Validate(Cancel) on the
// control that loses it (a refusal keeps the focus and raises 380), then
// LostFocus, then GotFocus on the new one.
// Unload may be called from inside any handler of the form: the form stays
// alive while a caller holds it, and every event after the unload is dropped.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/forms/control.h"

namespace orv::forms {

class Toolbar;

namespace unload {
inline constexpr int16_t FormControlMenu = 0, FormCode = 1, AppWindows = 2, AppTaskManager = 3, FormMDIForm = 4,
                         FormOwner = 5;
}
namespace winstate {
inline constexpr int16_t Normal = 0, Minimized = 1, Maximized = 2;
}

class Form : public ComObject<IDispatch> {
public:
    // For query<Form>: any form answers this identifier.
    static constexpr Guid iid = guid("{7A51E0C3-2B4D-4F6E-8A9B-1C2D3E4F5A60}");

    Form(std::string name, std::string caption);
    ~Form() override;

    // ---- Design: controls in design order ------------------------------------
    // Adds a control inside `container` (a frame, a tab control with `page`, or nullptr for the form).
    template <class C, class... Args>
    C& addIn(Control* container, int page, Args&&... args) {
        auto c = make<C>(std::forward<Args>(args)...);
        adopt(c, container, page);
        return *c;
    }
    template <class C, class... Args>
    C& add(Args&&... args) {
        return addIn<C>(nullptr, -1, std::forward<Args>(args)...);
    }
    const std::vector<Ref<Control>>& controls() const noexcept { return controls_; }
    Control* find(std::string_view name) const noexcept;
    // Error 730 when there is no control of that name.
    Control& control(std::string_view name) const;
    template <class C>
    C& control(std::string_view name) const {
        return kindOf<C>(control(name));
    }

    // Connects a handler to an event of a control (the form's own code).
    void on(Control& c, DispId event, HandlerSink::Handler handler);

    // ---- Window properties --------------------------------------------------------
    const std::string& name() const noexcept { return name_; }
    const std::string& caption() const noexcept { return caption_; }
    void setCaption(std::string c) { caption_ = std::move(c); }
    bool enabled() const noexcept { return enabled_; }
    void setEnabled(bool v) { enabled_ = v; }
    bool visible() const noexcept { return visible_; }
    int16_t windowState() const noexcept { return windowState_; }
    void setWindowState(int16_t s);  // raises Resize; 380 for an unknown state
    const Geometry& geometry() const noexcept { return geo_; }
    void move(Geometry g);  // raises Resize when the size changes
    int16_t mousePointer() const noexcept { return mousePointer_; }
    void setMousePointer(int16_t p) {
        mousePointer_ = p;
        pointers_.push_back(p);
    }
    // Every pointer the form was given, in order.
    const std::vector<int16_t>& mousePointers() const noexcept { return pointers_; }
    bool keyPreview() const noexcept { return keyPreview_; }
    void setKeyPreview(bool v) { keyPreview_ = v; }
    int32_t hWnd() const noexcept { return hwnd_; }
    bool modal() const noexcept { return modal_; }

    // ---- Life ----------------------------------------------------------------------
    bool loaded() const noexcept { return loaded_; }
    void Load();
    // Loads when needed, shows (modal = 1 for a modal window) and activates.
    void Show(int16_t modal = 0);
    void Hide();
    // Activates the window again (a later Form_Activate).
    void Activate();
    // Runs QueryUnload and Unload; true when the form is unloaded (false
    // when a handler cancelled, or when an unload is already under way).
    bool Unload(int16_t unloadMode = unload::FormCode);

    // ---- Focus ---------------------------------------------------------------------
    Control* activeControl() const noexcept { return active_; }
    // Moves the focus: 5 when the control cannot take it, 380 when the active control refuses its value.
    void setFocus(Control& c);
    // Asks the active control's validate hook (Validate) without moving the focus; false when it refuses.
    bool validateControls();

    // The first toolbar of the form, nullptr when it has none.
    Toolbar* toolbar() const noexcept;

    // ---- Description ---------------------------------------------------------------
    Json describe() const;

    // IDispatch over the form's member table; a form class that adds members
    // of its own overrides info() (formMembers gives the common rows).
    DispId getIdOfName(std::string_view name) override;
    Variant invoke(DispId id, InvokeKind kind, std::span<Variant> args) override;
    const ClassInfo* typeInfo() override { return &info(); }
    virtual const ClassInfo& info() const;

protected:
    virtual void Form_Initialize() {}
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_Resize() {}
    virtual void Form_QueryUnload(int16_t& /*Cancel*/, int16_t /*UnloadMode*/) {}
    virtual void Form_Unload(int16_t& /*Cancel*/) {}
    void* queryMore(const Guid& iid) noexcept override;

private:
    void adopt(Ref<Control> c, Control* container, int page);
    std::string name_, caption_;
    std::vector<Ref<Control>> controls_;
    Control* active_ = nullptr;
    bool enabled_ = true, visible_ = false, loaded_ = false, initialized_ = false, unloading_ = false;
    bool shown_ = false, modal_ = false, keyPreview_ = false;
    int16_t windowState_ = winstate::Normal, mousePointer_ = 0;
    std::vector<int16_t> pointers_;
    int32_t hwnd_;
    Geometry geo_{0, 0, 6000, 4500};
};

// The member rows every form answers by late binding, for a form class's own table.
std::vector<MemberInfo> formMembers();

// The windows on screen, bottom to top: every form shown and not hidden or
// unloaded since; a form shown again comes to the top.
std::vector<Ref<Form>> shownForms();

// What code asked of the window order (bring to the front, top-most and back),
// which a headless form records instead of doing: the handle and the request.
struct WindowCall {
    int32_t hwnd;
    std::string what;  // "front", "topmost", "notopmost"
};
std::vector<WindowCall>& windowCalls();

}  // namespace orv::forms
