/*
 * Implements the controls' state, events and description, and gives late-bound callers one member
 * table for all kinds. getIdOfName turns a name into an id, invoke finds the row for that id and
 * call kind, and the row's function calls the control's own methods, so value checks and events
 * are the same by either route. Setters that raise an event first store the new value, and do
 * nothing when it equals the old one. describe() writes what all controls share and lets
 * describeMore add what belongs to the kind.
 */
#include "platform/forms/control.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/com/vb.h"
#include "platform/forms/form.h"
#include "platform/forms/tab_control.h"
#include "platform/forms/toolbar.h"

namespace orv::forms {

using namespace orv::vb;

namespace {

using VT = orv::VarType;
constexpr Guid kControlIid = guid("{7A51E0C3-2B4D-4F6E-8A9B-1C2D3E4F5A61}");


// One table for every control; a member the kind lacks raises 438 (kindOf).
std::vector<MemberInfo> controlRows() {
    // Each row receives a plain Control. Rows for members that only some kinds have go through
    // kindOf, which narrows it or raises. Left, Top, Width and Height can only be read here; Move
    // is the row that changes them.
    ClassInfo info =
        Members<Control>("Control", "", Guid{}, kControlIid)
            .get("Name", {}, VT::String, [](Control& c, CallArgs&) { return Variant(c.name()); })
            .get("Enabled", {}, VT::Boolean, [](Control& c, CallArgs&) { return Variant(c.enabled()); })
            .let("Enabled", {param("v", VT::Boolean)}, [](Control& c, CallArgs& a) { c.setEnabled(a[0].asBool()); return Variant(); })
            .get("Visible", {}, VT::Boolean, [](Control& c, CallArgs&) { return Variant(c.visible()); })
            .let("Visible", {param("v", VT::Boolean)}, [](Control& c, CallArgs& a) { c.setVisible(a[0].asBool()); return Variant(); })
            .get("Left", {}, VT::Long, [](Control& c, CallArgs&) { return Variant(c.geometry().left); })
            .get("Top", {}, VT::Long, [](Control& c, CallArgs&) { return Variant(c.geometry().top); })
            .get("Width", {}, VT::Long, [](Control& c, CallArgs&) { return Variant(c.geometry().width); })
            .get("Height", {}, VT::Long, [](Control& c, CallArgs&) { return Variant(c.geometry().height); })
            .method("Move", {param("Left"), optParam("Top"), optParam("Width"), optParam("Height")}, VT::Empty,
                    [](Control& c, CallArgs& a) { c.setGeometry(moved(c.geometry(), a)); return Variant(); })
            .get("TabIndex", {}, VT::Integer, [](Control& c, CallArgs&) { return Variant(c.tabIndex()); })
            .let("TabIndex", {param("v", VT::Integer)}, [](Control& c, CallArgs& a) { c.setTabIndex(a[0].asInteger()); return Variant(); })
            .get("TabStop", {}, VT::Boolean, [](Control& c, CallArgs&) { return Variant(c.tabStop()); })
            .let("TabStop", {param("v", VT::Boolean)}, [](Control& c, CallArgs& a) { c.setTabStop(a[0].asBool()); return Variant(); })
            .method("SetFocus", {}, VT::Empty, [](Control& c, CallArgs&) { c.form().setFocus(c); return Variant(); })
            .get("ToolTipText", {}, VT::String, [](Control& c, CallArgs&) { return Variant(c.toolTipText()); })
            .let("ToolTipText", {param("v", VT::String)}, [](Control& c, CallArgs& a) { c.setToolTipText(a[0].asString()); return Variant(); })
            .get("Text", {}, VT::String,
                 [](Control& c, CallArgs&) {
                     // Reading Text works for a combo box, tried first, and for a text box.
                     // Writing it, in the row after this one, takes a text box only.
                     if (auto* cb = dynamic_cast<ComboBox*>(&c)) return Variant(cb->text());
                     return Variant(kindOf<TextBox>(c).text());
                 })
            .let("Text", {param("v", VT::String)}, [](Control& c, CallArgs& a) { kindOf<TextBox>(c).setText(a[0].asString()); return Variant(); })
            .get("Value", {}, VT::Integer, [](Control& c, CallArgs&) { return Variant(kindOf<CheckBox>(c).value()); })
            .let("Value", {param("v", VT::Integer)}, [](Control& c, CallArgs& a) { kindOf<CheckBox>(c).setValue(a[0].asInteger()); return Variant(); })
            .get("Caption", {}, VT::String, [](Control& c, CallArgs&) { return Variant(kindOf<Captioned>(c).caption()); })
            .let("Caption", {param("v", VT::String)}, [](Control& c, CallArgs& a) { kindOf<Captioned>(c).setCaption(a[0].asString()); return Variant(); })
            .get("ListIndex", {}, VT::Long, [](Control& c, CallArgs&) { return Variant(kindOf<ComboBox>(c).listIndex()); })
            .let("ListIndex", {param("v", VT::Long)}, [](Control& c, CallArgs& a) { kindOf<ComboBox>(c).setListIndex(a[0].asLong()); return Variant(); })
            .get("ListCount", {}, VT::Long,
                 [](Control& c, CallArgs&) { return Variant(static_cast<int32_t>(kindOf<ComboBox>(c).items().size())); })
            .get("List", {param("Index", VT::Long)}, VT::String,
                 [](Control& c, CallArgs& a) {
                     auto& cb = kindOf<ComboBox>(c);
                     int32_t i = a[0].asLong();
                     // An index outside the list reads as an empty text here, while ItemData
                     // raises for the same index through ComboBox::check.
                     if (i < 0 || i >= static_cast<int32_t>(cb.items().size())) return Variant("");
                     return Variant(cb.items()[static_cast<size_t>(i)].text);
                 })
            .get("ItemData", {param("Index", VT::Long)}, VT::Long,
                 [](Control& c, CallArgs& a) { return Variant(kindOf<ComboBox>(c).itemData(a[0].asLong())); })
            .let("ItemData", {param("Index", VT::Long), param("v", VT::Long)},
                 [](Control& c, CallArgs& a) { kindOf<ComboBox>(c).setItemData(a[0].asLong(), a[1].asLong()); return Variant(); })
            .method("AddItem", {param("Item", VT::String), optParam("Index")}, VT::Empty,
                    [](Control& c, CallArgs& a) {
                        // An Index left out becomes -1, which addItem takes as "append at the
                        // end".
                        kindOf<ComboBox>(c).addItem(a[0].asString(), a.given(1) ? CLng(a[1]) : -1);
                        return Variant();
                    })
            .method("RemoveItem", {param("Index", VT::Long)}, VT::Empty,
                    [](Control& c, CallArgs& a) { kindOf<ComboBox>(c).removeItem(a[0].asLong()); return Variant(); })
            .method("Clear", {}, VT::Empty, [](Control& c, CallArgs&) { kindOf<ComboBox>(c).clear(); return Variant(); })
            .get("Tab", {}, VT::Integer, [](Control& c, CallArgs&) { return Variant(kindOf<TabControl>(c).tab()); })
            .let("Tab", {param("v", VT::Integer)}, [](Control& c, CallArgs& a) { kindOf<TabControl>(c).setTab(a[0].asInteger()); return Variant(); })
            .get("Tabs", {}, VT::Integer, [](Control& c, CallArgs&) { return Variant(kindOf<TabControl>(c).tabs()); })
            .get("TabVisible", {param("Index", VT::Integer)}, VT::Boolean,
                 [](Control& c, CallArgs& a) { return Variant(kindOf<TabControl>(c).page(a[0].asInteger()).visible); })
            .let("TabVisible", {param("Index", VT::Integer), param("v", VT::Boolean)},
                 [](Control& c, CallArgs& a) { kindOf<TabControl>(c).page(a[0].asInteger()).visible = a[1].asBool(); return Variant(); })
            .get("TabEnabled", {param("Index", VT::Integer)}, VT::Boolean,
                 [](Control& c, CallArgs& a) { return Variant(kindOf<TabControl>(c).page(a[0].asInteger()).enabled); })
            .let("TabEnabled", {param("Index", VT::Integer), param("v", VT::Boolean)},
                 [](Control& c, CallArgs& a) { kindOf<TabControl>(c).page(a[0].asInteger()).enabled = a[1].asBool(); return Variant(); })
            .get("TabCaption", {param("Index", VT::Integer)}, VT::String,
                 [](Control& c, CallArgs& a) { return Variant(kindOf<TabControl>(c).page(a[0].asInteger()).caption); })
            .let("TabCaption", {param("Index", VT::Integer), param("v", VT::String)},
                 [](Control& c, CallArgs& a) { kindOf<TabControl>(c).page(a[0].asInteger()).caption = a[1].asString(); return Variant(); })
            .get("PanelText", {param("Index", VT::Long)}, VT::String,
                 [](Control& c, CallArgs& a) { return Variant(kindOf<StatusBar>(c).panelText(a[0].asLong())); })
            .let("PanelText", {param("Index", VT::Long), param("v", VT::String)},
                 [](Control& c, CallArgs& a) { kindOf<StatusBar>(c).setPanelText(a[0].asLong(), a[1].asString()); return Variant(); })
            .get("PanelAutoSize", {param("Index", VT::Long)}, VT::Integer,
                 [](Control& c, CallArgs& a) { return Variant(kindOf<StatusBar>(c).panelAutoSize(a[0].asLong())); })
            .let("PanelAutoSize", {param("Index", VT::Long), param("v", VT::Integer)},
                 [](Control& c, CallArgs& a) { kindOf<StatusBar>(c).setPanelAutoSize(a[0].asLong(), CInt(a[1])); return Variant(); })
            .get("Tool", {param("Band", VT::String), param("Name", VT::String)}, VT::Object,
                 [](Control& c, CallArgs& a) { return Variant(kindOf<Toolbar>(c).toolRef(a[0].asString(), a[1].asString())); })
            .method("CustomizeMode", {param("Mode", VT::Long)}, VT::Empty,
                    [](Control& c, CallArgs& a) { kindOf<Toolbar>(c).setCustomizeMode(CLng(a[0])); return Variant(); },
                    kDispIdCustomizeMode)
            .get("AutoSize", {}, VT::Integer, [](Control& c, CallArgs&) { return Variant(int16_t(kindOf<Toolbar>(c).autoSize)); })
            .let("AutoSize", {param("v", VT::Integer)}, [](Control& c, CallArgs& a) { kindOf<Toolbar>(c).autoSize = CInt(a[0]); return Variant(); })
            // Members with no name of their own, reached by DISPID: each keeps the value it was given.
            .get("Dispid241", {}, VT::Variant, [](Control& c, CallArgs&) { return kindOf<Toolbar>(c).switch241; }, kDispIdSwitch241)
            .let("Dispid241", {param("v")}, [](Control& c, CallArgs& a) { kindOf<Toolbar>(c).switch241 = a[0].deref(); return Variant(); },
                 kDispIdSwitch241)
            .get("Dispid324", {}, VT::Variant, [](Control& c, CallArgs&) { return kindOf<Toolbar>(c).frame324; }, kDispIdFrame324)
            .let("Dispid324", {param("v")}, [](Control& c, CallArgs& a) { kindOf<Toolbar>(c).frame324 = a[0].deref(); return Variant(); },
                 kDispIdFrame324)
            .set("Dispid324", {param("v", VT::Object)},
                 [](Control& c, CallArgs& a) { kindOf<Toolbar>(c).frame324 = a[0].deref(); return Variant(); }, kDispIdFrame324)
            .build();
    // Only the rows are handed on; controlInfo puts them under the name of each control class.
    return info.members();
}

// The table under each class name, so TypeName gives the control's class.
const ClassInfo& controlInfo(const std::string& className) {
    // Entries are never removed and each ClassInfo sits behind its own pointer, so the addresses
    // typeInfo() gives out stay valid while the map grows.
    static std::map<std::string, std::unique_ptr<ClassInfo>> byClass;
    // Indexing creates an empty slot for a class name seen for the first time, which the test
    // below then fills.
    auto& slot = byClass[className];
    if (!slot) {
        // The rows are built once, for the first class asked about, and serve every later class
        // name too.
        static const std::vector<MemberInfo> rows = controlRows();
        slot = std::make_unique<ClassInfo>(className, "", Guid{}, kControlIid, rows);
    }
    return *slot;
}

}  // namespace

// The class name also selects the member table in controlInfo, so it decides what type name a
// caller sees.
Control::Control(std::string className, std::string name) : class_(std::move(className)), name_(std::move(name)) {}

Control::~Control() = default;

Form& Control::form() const {
    // A control can outlive its form. Callers that need the form get error 91's kind of failure
    // here instead of a null reference; raise() and describe() test form_ themselves because they
    // also work without one.
    if (!form_) throw vbError(vberr::ObjectVariableNotSet, "the form of " + name_ + " is gone");
    return *form_;
}

bool Control::effectiveEnabled() const {
    if (!enabled_) return false;
    // The state is looked up through all containers, so an enabled button inside a disabled frame
    // counts as disabled. The control's own flag stays unchanged and takes effect again when the
    // frame is enabled.
    return !container_ || container_->effectiveEnabled();
}

bool Control::effectiveVisible() const {
    if (!visible_) return false;
    if (!container_) return true;
    // A control placed on a tab page also needs that page to be the current one and to be visible.
    // With page_ 2 and tab 0 current the result is false, whatever the control's own flag says. A
    // negative page_, or a container that is no tab control, leaves only the containers'
    // visibility to decide.
    if (page_ >= 0) {
        auto* tab = dynamic_cast<const TabControl*>(container_);
        // page() raises for an index out of range, but it is reached only when the tab control's
        // current page equals page_.
        if (tab && (tab->tab() != page_ || !tab->page(page_).visible)) return false;
    }
    return container_->effectiveVisible();
}

void Control::raise(DispId id, std::span<Variant> args) {
    // While the form is not loaded its controls change silently, so setting initial values runs no
    // handlers. A control without a form does raise its events.
    if (form_ && !form_->loaded()) return;
    // A handler may release the last other reference to this control; this one keeps it alive
    // until the event has been delivered.
    Ref<Control> keep(this);
    events_.raise(id, args);
}

Json Control::describe() const {
    Json o = Json::object();
    o.set("class", class_);
    o.set("name", name_);
    // A control with no container gets a null here rather than an empty name, so the field is
    // present in both cases.
    o.set("container", container_ ? Json(container_->name()) : Json());
    o.set("page", page_);
    o.set("left", geo_.left);
    o.set("top", geo_.top);
    o.set("width", geo_.width);
    o.set("height", geo_.height);
    o.set("enabled", enabled_);
    o.set("visible", visible_);
    o.set("available", available());
    o.set("tabIndex", tabIndex_);
    // Some fields are written only when they differ from the usual case: tabStop when false, the
    // tooltip when not empty, lookup when true. A reader must take a missing field as the usual
    // value.
    if (!tabStop_) o.set("tabStop", false);
    o.set("focus", form_ && form_->activeControl() == this);
    if (!toolTip_.empty()) o.set("toolTipText", toolTip_);
    if (lookup_) o.set("lookup", true);
    // The kind's own fields come last, added to the same object through the virtual call.
    describeMore(o);
    return o;
}

DispId Control::getIdOfName(std::string_view name) {
    // The table covers all kinds, so a name that belongs to another kind is found here as well.
    // ListIndex on a text box gets its id, and the error comes only when the row runs and kindOf
    // refuses the control.
    DispId id = controlInfo(class_).idOfName(name);
    if (id == kDispIdUnknown) throw vbError(vberr::MemberNotSupported, std::string(name));
    return id;
}

Variant Control::invoke(DispId id, InvokeKind kind, std::span<Variant> args) {
    const ClassInfo& ci = controlInfo(class_);
    // Reading and writing a property share one id, so the call kind is needed to pick the row. A
    // property without a row for writing, such as Name, ends in the error below.
    const MemberInfo* m = ci.find(id, kind);
    if (!m) throw vbError(vberr::MemberNotSupported);
    // The called member can raise events whose handlers let go of this control, so it is held
    // until the call returns.
    Ref<Control> keep(this);
    return ci.call(static_cast<Control*>(this), *m, args);
}

const ClassInfo* Control::typeInfo() { return &controlInfo(class_); }

// ---- Text, check, combo, label, button, frame -----------------------------------

void Frame::describeMore(Json& o) const {
    // The caption fields come from the base class; the border is mentioned only when the frame has
    // none.
    Captioned::describeMore(o);
    if (!border_) o.set("border", false);
}

void TextBox::setText(std::string t) {
    // Setting the same text again raises no Change, so a handler that writes back the text it has
    // just read does not call itself without end.
    if (t == text_) return;
    // The text is stored before the event, so a Change handler already reads the new one. Neither
    // locked_ nor maxLength_ is consulted here: a locked box still takes text set by code.
    text_ = std::move(t);
    raise(ctlev::Change);
}

void TextBox::describeMore(Json& o) const {
    o.set("text", text_);
    o.set("maxLength", maxLength_);
    o.set("locked", locked_);
}

void CheckBox::setValue(int16_t v) {
    // Only 0, 1 and 2 are accepted. The test comes first, so a refused value leaves the old one in
    // place and raises no event.
    if (v < 0 || v > 2) throw vbError(vberr::InvalidPropertyValue, name() + ".Value " + std::to_string(v));
    if (v == value_) return;
    value_ = v;
    // Click also follows a change made by code, not only one made by the user.
    raise(ctlev::Click);
}

void CheckBox::describeMore(Json& o) const {
    Captioned::describeMore(o);
    o.set("value", value_);
}

void ComboBox::check(int32_t index) const {
    // Valid indexes run from 0 to the item count less one. An empty list therefore refuses every
    // index, and -1 is refused too, although it is a valid list index for "nothing selected".
    if (index < 0 || index >= static_cast<int32_t>(items_.size()))
        throw vbError(vberr::InvalidCall, name() + ": no item " + std::to_string(index));
}

void ComboBox::addItem(std::string text, int32_t index) {
    // Any negative index appends. The selection needs no correction then, since no existing item
    // moves.
    if (index < 0) {
        items_.push_back({std::move(text), 0});
        return;
    }
    // An index equal to the count is allowed and inserts at the end. With three items 3 passes,
    // while 4 goes to check(), which raises because it is outside the list.
    if (index > static_cast<int32_t>(items_.size())) check(index);
    items_.insert(items_.begin() + index, {std::move(text), 0});
    // The selection follows its item rather than its position: with item 1 selected, an insertion
    // at 0 or at 1 makes it 2. No Click is raised, as the selected item is still the same.
    if (listIndex_ >= index) ++listIndex_;
}

void ComboBox::removeItem(int32_t index) {
    // The index is checked before erase, which has undefined behaviour for a position outside the
    // list.
    check(index);
    items_.erase(items_.begin() + index);
    // Removing the selected item leaves nothing selected. Removing one before it moves the index
    // down, from 2 to 1 when item 0 goes, and removing one after it changes nothing. None of these
    // raises Click.
    if (listIndex_ == index) listIndex_ = -1;
    else if (listIndex_ > index) --listIndex_;
}

void ComboBox::clear() {
    items_.clear();
    // The index must be reset with the items, because text() uses any index that is not negative
    // to read the list. No Click is raised.
    listIndex_ = -1;
}

void ComboBox::setListIndex(int32_t i) {
    // -1 is accepted and clears the selection. Going from a selected item to -1 counts as a change
    // and raises Click like any other.
    if (i < -1 || i >= static_cast<int32_t>(items_.size()))
        throw vbError(vberr::InvalidPropertyValue, name() + ".ListIndex " + std::to_string(i));
    if (i == listIndex_) return;
    listIndex_ = i;
    raise(ctlev::Click);
}

int32_t ComboBox::itemData(int32_t index) const {
    // With nothing selected, passing the list index straight on gives -1, and the check raises for
    // it.
    check(index);
    return items_[static_cast<size_t>(index)].itemData;
}

void ComboBox::setItemData(int32_t index, int32_t v) {
    check(index);
    items_[static_cast<size_t>(index)].itemData = v;
}

// The text is that of the selected item, or empty when none is selected. It is not stored
// separately, so it follows each change of the list or the selection.
std::string ComboBox::text() const { return listIndex_ < 0 ? std::string() : items_[static_cast<size_t>(listIndex_)].text; }

// The comparison is exact, case included. Among equal texts the first one wins, and -1 means that
// none matches, which setListIndex takes as no selection.
int32_t ComboBox::find(std::string_view text) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].text == text) return static_cast<int32_t>(i);
    return -1;
}

void ComboBox::describeMore(Json& o) const {
    o.set("list", describeItems(items_));
    o.set("listIndex", listIndex_);
    // The text could be worked out from the list and the index; it is written as well so that a
    // reader need not look it up.
    o.set("text", text());
}

// Keeps the items in list order, so a position in the array is the index that ListIndex and
// ItemData use.
Json describeItems(const std::vector<ComboBox::Item>& items) {
    Json list = Json::array();
    for (const ComboBox::Item& it : items) {
        Json e = Json::object();
        e.set("text", it.text);
        e.set("itemData", it.itemData);
        list.push(std::move(e));
    }
    return list;
}

// Works on a copy and returns it, so the caller's geometry changes only once all conversions have
// succeeded. Only the left position is required. Move with 120 alone on a control at top 300 gives
// left 120 and keeps the top, width and height.
Geometry moved(Geometry g, CallArgs& a) {
    g.left = CLng(a[0]);  // twips may arrive as Single; they are kept rounded
    if (a.given(1)) g.top = CLng(a[1]);
    if (a.given(2)) g.width = CLng(a[2]);
    if (a.given(3)) g.height = CLng(a[3]);
    return g;
}

// ---- Tab control and status bar ---------------------------------------------------

TabControl::TabControl(std::string name, std::vector<std::string> captions) : Control("SSTab", std::move(name)) {
    // Each page starts enabled and visible, in the order of the captions.
    for (auto& c : captions) pages_.push_back({std::move(c), true, true});
}

const TabControl::Page& TabControl::page(int index) const {
    // Pages count from 0, unlike the panels of a status bar.
    if (index < 0 || index >= tabs()) throw vbError(vberr::InvalidPropertyValue, name() + ": no page " + std::to_string(index));
    return pages_[static_cast<size_t>(index)];
}

// Shares the range check of the const overload. Casting the const away is allowed because this
// object is not const here.
TabControl::Page& TabControl::page(int index) { return const_cast<Page&>(std::as_const(*this).page(index)); }

void TabControl::setTab(int16_t index) {
    // Called only for its range check, which raises before anything changes. A hidden or disabled
    // page passes, so code can make it the current one.
    page(index);
    if (index == tab_) return;
    // Click hands its handler the page that was current before, so the old index is saved before
    // tab_ takes the new one. The handler reads the new one from the control.
    Variant previous(tab_);
    tab_ = index;
    raise(ctlev::Click, std::span<Variant>(&previous, 1));
}

void TabControl::describeMore(Json& o) const {
    // All pages are listed, hidden ones too, so that the number in "tab" matches a position in the
    // array.
    Json pages = Json::array();
    for (const Page& p : pages_) {
        Json e = Json::object();
        e.set("caption", p.caption);
        e.set("enabled", p.enabled);
        e.set("visible", p.visible);
        pages.push(std::move(e));
    }
    o.set("pages", std::move(pages));
    o.set("tab", tab_);
}

// Texts start empty and AutoSize values at 0. Both lists get one entry per panel and keep that
// length, so one slot number serves both.
StatusBar::StatusBar(std::string name, int panels)
    : Control("StatusBar", std::move(name)), texts_(static_cast<size_t>(panels)), autoSizes_(static_cast<size_t>(panels)) {}

// Panels count from 1 for callers and from 0 in the lists: panel 1 is slot 0, and 0 is refused.
// Each panel accessor goes through this check.
size_t StatusBar::slot(int32_t index) const {
    if (index < 1 || index > panels()) throw vbError(vberr::InvalidPropertyValue, name() + ": no panel " + std::to_string(index));
    return static_cast<size_t>(index - 1);
}

const std::string& StatusBar::panelText(int32_t index) const { return texts_[slot(index)]; }

void StatusBar::setPanelText(int32_t index, std::string text) { texts_[slot(index)] = std::move(text); }

int16_t StatusBar::panelAutoSize(int32_t index) const { return autoSizes_[slot(index)]; }

void StatusBar::setPanelAutoSize(int32_t index, int16_t value) {
    // The panel is checked before the value, so a call with both wrong reports the missing panel.
    // Nothing is stored unless both are valid.
    const size_t i = slot(index);
    if (value < 0 || value > 2) throw vbError(vberr::InvalidPropertyValue, name() + ": AutoSize " + std::to_string(value));
    autoSizes_[i] = value;
}

// The panels' texts; their AutoSize values beside them once any is not 0.
void StatusBar::describeMore(Json& o) const {
    Json panels = Json::array();
    for (const auto& t : texts_) panels.push(Json(t));
    o.set("panels", std::move(panels));
    // Leaving the field out means that every panel has AutoSize 0. As soon as one differs, the
    // values of all panels are written, in the same order as the texts.
    if (std::ranges::all_of(autoSizes_, [](int16_t v) { return v == 0; })) return;
    Json sizes = Json::array();
    for (int16_t v : autoSizes_) sizes.push(Json(int{v}));
    o.set("panelAutoSize", std::move(sizes));
}

}  // namespace orv::forms
