/*
 * Keeps a toolbar's tools in named bands, raises its events and describes the whole as JSON.
 * Callers address a tool by band and name; toolRef resolves the pair, and click and choose pass
 * the tool found to the event handlers as the single argument. A tool can also be read and changed
 * by property name through its class table, which works on the same fields that the description
 * prints.
 */
#include "platform/forms/toolbar.h"

namespace orv::forms {

namespace {
using VT = orv::VarType;
}  // namespace

// Built once, on the first call. Name, ListCount, ItemData and Text have no setter. ListIndex is
// set through setListIndex for its range check, while the other setters store the value directly.
const ClassInfo& Tool::classInfo() {
    static const ClassInfo info =
        Members<Tool>("Tool", "", kClsid, kIid)
            .get("Name", {}, VT::String, [](Tool& t, CallArgs&) { return Variant(t.name); })
            .get("Caption", {}, VT::String, [](Tool& t, CallArgs&) { return Variant(t.caption); })
            .let("Caption", {param("v", VT::String)}, [](Tool& t, CallArgs& a) { t.caption = a[0].asString(); return Variant(); })
            .get("ToolTipText", {}, VT::String, [](Tool& t, CallArgs&) { return Variant(t.toolTipText); })
            .let("ToolTipText", {param("v", VT::String)}, [](Tool& t, CallArgs& a) { t.toolTipText = a[0].asString(); return Variant(); })
            .get("Enabled", {}, VT::Boolean, [](Tool& t, CallArgs&) { return Variant(t.enabled); })
            .let("Enabled", {param("v", VT::Boolean)}, [](Tool& t, CallArgs& a) { t.enabled = a[0].asBool(); return Variant(); })
            .get("Visible", {}, VT::Boolean, [](Tool& t, CallArgs&) { return Variant(t.visible); })
            .let("Visible", {param("v", VT::Boolean)}, [](Tool& t, CallArgs& a) { t.visible = a[0].asBool(); return Variant(); })
            .get("Checked", {}, VT::Boolean, [](Tool& t, CallArgs&) { return Variant(t.checked); })
            .let("Checked", {param("v", VT::Boolean)}, [](Tool& t, CallArgs& a) { t.checked = a[0].asBool(); return Variant(); })
            .get("PictureIndex", {}, VT::Long, [](Tool& t, CallArgs&) { return Variant(t.pictureIndex); })
            .let("PictureIndex", {param("v", VT::Long)}, [](Tool& t, CallArgs& a) { t.pictureIndex = a[0].asLong(); return Variant(); })
            .get("Id", {}, VT::Long, [](Tool& t, CallArgs&) { return Variant(t.id); })
            .let("Id", {param("v", VT::Long)}, [](Tool& t, CallArgs& a) { t.id = a[0].asLong(); return Variant(); })
            .get("Style", {}, VT::Long, [](Tool& t, CallArgs&) { return Variant(t.style); })
            .let("Style", {param("v", VT::Long)}, [](Tool& t, CallArgs& a) { t.style = a[0].asLong(); return Variant(); })
            .get("ListIndex", {}, VT::Long, [](Tool& t, CallArgs&) { return Variant(t.listIndex); })
            .let("ListIndex", {param("v", VT::Long)}, [](Tool& t, CallArgs& a) { t.setListIndex(a[0].asLong()); return Variant(); })
            .get("ListCount", {}, VT::Long, [](Tool& t, CallArgs&) { return Variant(static_cast<int32_t>(t.list.size())); })
            .get("ItemData", {param("Index", VT::Long)}, VT::Long,
                 [](Tool& t, CallArgs& a) {
                     int32_t i = a[0].asLong();
                     // Checks both ends before the cast to size_t, which would turn -1 into a huge
                     // index. With three items, 0 to 2 are accepted.
                     if (i < 0 || i >= static_cast<int32_t>(t.list.size()))
                         throw vbError(vberr::InvalidCall, t.name + ": no item " + std::to_string(i));
                     return Variant(t.list[static_cast<size_t>(i)].itemData);
                 })
            .get("Text", {}, VT::String,
                 [](Tool& t, CallArgs&) {
                     // With nothing selected, at index -1, the answer is an empty string and not
                     // an error.
                     return Variant(t.listIndex < 0 ? std::string() : t.list[static_cast<size_t>(t.listIndex)].text);
                 })
            .build();
    return info;
}

Tool::Tool(std::string n, ToolKind k, std::string c) : name(std::move(n)), caption(std::move(c)), kind(k) {}

// -1 means no selection and is the one value an empty list accepts. Nothing is raised here, so
// setting ListIndex from code gives no ComboChange; choose() raises it.
void Tool::setListIndex(int32_t i) {
    if (i < -1 || i >= static_cast<int32_t>(list.size()))
        throw vbError(vberr::InvalidPropertyValue, name + ".ListIndex " + std::to_string(i));
    listIndex = i;
}

Json Tool::describe() const {
    Json o = Json::object();
    o.set("name", name);
    o.set("kind", kind == ToolKind::Combo ? "combo" : "button");
    o.set("caption", caption);
    o.set("toolTipText", toolTipText);
    o.set("enabled", enabled);
    o.set("visible", visible);
    o.set("checked", checked);
    o.set("pictureIndex", pictureIndex);
    // A button's description leaves out both list fields, so a reader should test kind before
    // looking for them.
    if (kind == ToolKind::Combo) {
        o.set("list", describeItems(list));
        o.set("listIndex", listIndex);
    }
    return o;
}

// Creates the band when its name first appears, so bands and tools keep the order in which they
// were added.
Tool& Toolbar::addTool(const std::string& band, std::string name, ToolKind kind, std::string caption) {
    Band* b = nullptr;
    for (auto& x : bands_)
        if (x.name == band) b = &x;
    // b points into bands_, and adding another band could move the elements. It stays valid here
    // because no band is added after this line.
    if (!b) b = &bands_.emplace_back(Band{band, {}});
    // Names need to be unique within one band only; two bands may each hold a tool of the same
    // name.
    for (const auto& t : b->tools)
        if (t->name == name) throw vbError(vberr::KeyAlreadyAssociated, band + "." + name);
    b->tools.push_back(make<Tool>(std::move(name), kind, std::move(caption)));
    // The band's list holds a Ref to the tool, not the tool itself, so this reference survives
    // later additions to the list.
    return *b->tools.back();
}

// Tells the two failures apart: the error names the missing tool if the band exists, and the
// missing band otherwise. It throws instead of returning an empty Ref, so callers use the result
// untested.
Ref<Tool> Toolbar::toolRef(std::string_view band, std::string_view name) const {
    for (const auto& b : bands_) {
        if (b.name != band) continue;
        for (const auto& t : b.tools)
            if (t->name == name) return t;
        throw vbError(vberr::InvalidCall, "no tool \"" + std::string(name) + "\" in band \"" + std::string(band) + "\"");
    }
    throw vbError(vberr::InvalidCall, "no band \"" + std::string(band) + "\" in " + this->name());
}

// The temporary Ref ends with this statement; the reference stays usable because the band still
// holds the tool.
Tool& Toolbar::tool(std::string_view band, std::string_view name) const { return *toolRef(band, name); }

void Toolbar::click(std::string_view band, std::string_view name) {
    // The lookup comes first, so an unknown band or tool throws before any handler runs. The span
    // covers this one Variant, which lives until raise returns.
    Variant t(toolRef(band, name));
    raise(toolev::ToolClick, std::span<Variant>(&t, 1));
}

// Acts as a user picking an entry. Both checks come before the event, so a button or an index out
// of range throws with no handler called. The index is stored first, and a handler that reads
// ListIndex or Text sees the new choice. Choosing the current entry again raises the event too,
// and -1 clears the selection.
void Toolbar::choose(std::string_view band, std::string_view name, int32_t index) {
    Ref<Tool> tool = toolRef(band, name);
    if (tool->kind != ToolKind::Combo) throw vbError(vberr::InvalidCall, tool->name + " is not a combo tool");
    tool->setListIndex(index);
    Variant t(tool);
    raise(toolev::ComboChange, std::span<Variant>(&t, 1));
}

void Toolbar::customize() { raise(toolev::Customize); }

// Does not create a band: addTool must have made it first, or this throws.
void Toolbar::setBandCaption(std::string_view band, std::string caption) {
    for (auto& b : bands_)
        if (b.name == band) return void(b.caption = std::move(caption));
    throw vbError(vberr::InvalidCall, "no band " + std::string(band));
}

void Toolbar::describeMore(Json& o) const {
    Json bands = Json::array();
    for (const auto& b : bands_) {
        Json e = Json::object();
        e.set("name", b.name);
        // Optional fields are written only when set: a band without a caption has no "caption"
        // key, and mode 0 leaves out "customizeMode". Readers must take a missing key as that
        // default.
        if (!b.caption.empty()) e.set("caption", b.caption);
        Json tools = Json::array();
        for (const auto& t : b.tools) tools.push(t->describe());
        e.set("tools", std::move(tools));
        bands.push(std::move(e));
    }
    o.set("bands", std::move(bands));
    if (customizeMode_ != 0) o.set("customizeMode", static_cast<int64_t>(customizeMode_));
}

}  // namespace orv::forms
