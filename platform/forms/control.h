// Controls of the headless form model: text box, check box, combo box, label,
// command button and frame (tab control, status bar and toolbar have their
// own headers). A control has a name, a class name, a container (a frame or a
// tab page, or the form), geometry in twips, its own Enabled and Visible, and
// an event source; sinks connect to it by DISPID. Setting a value from code
// raises the control's own event as the window system would (Change, Click);
// what a front end may input is checked by the form (form_input.h).
// Late binding: every control answers one member table; a member that its
// kind lacks raises 438.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/events.h"
#include "platform/forms/json.h"

namespace orv::forms {

class Form;

// Event identifiers of the controls (Click, KeyDown, KeyPress as the window
// system numbers them).
namespace ctlev {
inline constexpr DispId Click = -600;
inline constexpr DispId KeyDown = -602;
inline constexpr DispId KeyPress = -603;
inline constexpr DispId Change = 2;
inline constexpr DispId GotFocus = 3;
inline constexpr DispId LostFocus = 4;
inline constexpr DispId Validate = 5;  // (Cancel As Boolean) by reference
}  // namespace ctlev

struct Geometry {
    int32_t left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Geometry&) const = default;
};

class Control : public ComObject<IDispatch> {
public:
    // For query<Control>: any control answers this identifier.
    static constexpr Guid iid = guid("{7A51E0C3-2B4D-4F6E-8A9B-1C2D3E4F5A63}");
    Control(std::string className, std::string name);
    ~Control() override;

    const std::string& className() const noexcept { return class_; }
    const std::string& name() const noexcept { return name_; }
    // The form that holds the control; error 91 once the form is gone.
    Form& form() const;
    Control* container() const noexcept { return container_; }
    int page() const noexcept { return page_; }  // tab page inside a tab control, -1 elsewhere

    bool enabled() const noexcept { return enabled_; }
    void setEnabled(bool v) { enabled_ = v; }
    bool visible() const noexcept { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    // Enabled and visible through every container: a disabled frame disables
    // what it holds, a control on a tab page shows only while the page is current.
    bool effectiveEnabled() const;
    bool effectiveVisible() const;
    bool available() const { return effectiveEnabled() && effectiveVisible(); }
    virtual bool focusable() const { return false; }

    const Geometry& geometry() const noexcept { return geo_; }
    void setGeometry(Geometry g) { geo_ = g; }
    int16_t tabIndex() const noexcept { return tabIndex_; }
    void setTabIndex(int16_t i) { tabIndex_ = i; }
    bool tabStop() const noexcept { return tabStop_; }
    void setTabStop(bool v) { tabStop_ = v; }
    // What a front end shows beside the control: its tool tip, and whether its
    // field offers a lookup (both given by the field's wrapper).
    const std::string& toolTipText() const noexcept { return toolTip_; }
    void setToolTipText(std::string t) { toolTip_ = std::move(t); }
    bool lookup() const noexcept { return lookup_; }
    void setLookup(bool v) { lookup_ = v; }

    EventSource& events() noexcept { return events_; }
    // Raises an event of the control; dropped while its form is not loaded (before Load, after Unload).
    void raise(DispId id, std::span<Variant> args = {});

    // The description a front end renders: class, name, container, geometry,
    // enabling, then what the kind adds.
    Json describe() const;

    // IDispatch over the control members table.
    DispId getIdOfName(std::string_view name) override;
    Variant invoke(DispId id, InvokeKind kind, std::span<Variant> args) override;
    const ClassInfo* typeInfo() override;

protected:
    virtual void describeMore(Json&) const {}
    void* queryMore(const Guid& iid) noexcept override { return iid == Control::iid ? static_cast<Control*>(this) : nullptr; }

private:
    friend class Form;
    std::string class_, name_;
    Form* form_ = nullptr;
    Control* container_ = nullptr;
    int page_ = -1;
    bool enabled_ = true, visible_ = true, tabStop_ = true, lookup_ = false;
    int16_t tabIndex_ = 0;
    std::string toolTip_;
    Geometry geo_;
    EventSource events_;
};

class TextBox : public Control {
public:
    explicit TextBox(std::string name) : Control("TextBox", std::move(name)) {}
    const std::string& text() const noexcept { return text_; }
    // Raises Change when the text differs.
    void setText(std::string t);
    int32_t maxLength() const noexcept { return maxLength_; }  // 0: no limit
    void setMaxLength(int32_t n) { maxLength_ = n; }
    bool locked() const noexcept { return locked_; }
    void setLocked(bool v) { locked_ = v; }
    bool focusable() const override { return true; }

protected:
    void describeMore(Json& o) const override;

private:
    std::string text_;
    int32_t maxLength_ = 0;
    bool locked_ = false;
};

// A control that shows a caption: the base of labels, buttons, frames and check boxes.
class Captioned : public Control {
public:
    Captioned(std::string className, std::string name, std::string caption)
        : Control(std::move(className), std::move(name)), caption_(std::move(caption)) {}
    const std::string& caption() const noexcept { return caption_; }
    void setCaption(std::string c) { caption_ = std::move(c); }

protected:
    void describeMore(Json& o) const override { o.set("caption", caption_); }

private:
    std::string caption_;
};

class CheckBox : public Captioned {
public:
    CheckBox(std::string name, std::string caption = {}) : Captioned("CheckBox", std::move(name), std::move(caption)) {}
    int16_t value() const noexcept { return value_; }
    // 0 clear, 1 ticked, 2 grey; raises Click when the value differs; 380 for any other value.
    void setValue(int16_t v);
    bool focusable() const override { return true; }

protected:
    void describeMore(Json& o) const override;

private:
    int16_t value_ = 0;
};

class ComboBox : public Control {
public:
    struct Item {
        std::string text;
        int32_t itemData = 0;
    };
    explicit ComboBox(std::string name) : Control("ComboBox", std::move(name)) {}
    const std::vector<Item>& items() const noexcept { return items_; }
    // At the end, or before `index`; 5 for an index beyond the list.
    void addItem(std::string text, int32_t index = -1);
    void removeItem(int32_t index);  // 5 out of range
    void clear();
    int32_t listIndex() const noexcept { return listIndex_; }
    // -1 chooses nothing; raises Click when the choice differs; 380 out of range.
    void setListIndex(int32_t i);
    int32_t itemData(int32_t index) const;  // 5 out of range
    void setItemData(int32_t index, int32_t v);
    // The chosen item's text (a drop-down list shows nothing else).
    std::string text() const;
    int32_t find(std::string_view text) const;  // -1 when absent
    bool focusable() const override { return true; }

protected:
    void describeMore(Json& o) const override;

private:
    void check(int32_t index) const;
    std::vector<Item> items_;
    int32_t listIndex_ = -1;
};

// A list's items as the description gives them (combo boxes and combo tools).
Json describeItems(const std::vector<ComboBox::Item>& items);

// The geometry that Move(Left, [Top, Width, Height]) gives from `g`: the arguments left out keep their value.
Geometry moved(Geometry g, CallArgs& args);

class Label : public Captioned {
public:
    Label(std::string name, std::string caption = {}) : Captioned("Label", std::move(name), std::move(caption)) {}
};

class CommandButton : public Captioned {
public:
    CommandButton(std::string name, std::string caption = {})
        : Captioned("CommandButton", std::move(name), std::move(caption)) {}
    bool focusable() const override { return true; }
};

// A container: what it holds is enabled and visible only while it is. A
// frame without border only groups and places what it holds.
class Frame : public Captioned {
public:
    Frame(std::string name, std::string caption = {}) : Captioned("Frame", std::move(name), std::move(caption)) {}
    bool border() const noexcept { return border_; }
    void setBorder(bool v) { border_ = v; }

protected:
    void describeMore(Json& o) const override;

private:
    bool border_ = true;
};

// Raises 438 unless `c` is a T (a late-bound member its kind lacks).
template <class T>
T& kindOf(Control& c) {
    auto* p = dynamic_cast<T*>(&c);
    if (!p) throw vbError(vberr::MemberNotSupported, c.className() + " " + c.name());
    return *p;
}

}  // namespace orv::forms
