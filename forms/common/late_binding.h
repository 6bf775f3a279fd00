// Small helpers of the forms' late-bound calls, shared by the maintenance
// framework, the print/processing template and every form over them:
// by-reference slots, the master recordset of a recordset array, a property
// that a stand-in may lack, the layout and export tools of a grid.
#pragma once

#include <string>
#include <vector>

#include "platform/ado/recordset.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"
#include "platform/forms/toolbar.h"

namespace orv::latebound {

inline Variant byRef(Variant& v) { return Variant::byRef(v); }
inline bool emptyArray(const Variant& v) {
    const Variant& d = v.deref();
    return !d.isArray() || !d.asArray().allocated() || d.asArray().size() == 0;
}
// The parts of a text between its delimiters, as they stand.
inline std::vector<std::string> pieces(std::string_view s, std::string_view delimiter) {
    std::vector<std::string> out;
    const SafeArray a = vb::Split(s, delimiter);
    for (size_t i = 0; i < a.size(); ++i) out.push_back(vb::CStr(a.at(static_cast<int32_t>(i))));
    return out;
}
// Element 0 of a recordset array; an empty reference when it holds none.
inline Ref<ado::Recordset> first(const Variant& array) {
    if (emptyArray(array)) return {};
    const SafeArray& a = array.deref().asArray();
    const Variant& v = a.at(a.lbound()).deref();
    return v.isObject() ? v.asObject<ado::Recordset>() : Ref<ado::Recordset>{};
}
inline Variant oneRecordset(const Ref<ado::Recordset>& rs) {
    SafeArray a(0, 0);
    a.set(0, rs ? Variant(rs) : Variant::nothing());
    return Variant(std::move(a));
}
// A property of an outside object that its stand-in may not have: `def` then.
inline Variant optional(const Variant& obj, std::string_view name, Variant def) {
    if (!obj.holdsObject()) return def;
    try {
        return getProperty(obj, name);
    } catch (const ComError& e) {
        if (e.number() == vberr::MemberNotSupported) return def;
        throw;
    }
}
// Sets a property that a stand-in may lack; false when it has no such member.
inline bool optionalLet(const Variant& obj, std::string_view name, Variant value) {
    if (!obj.holdsObject()) return false;
    try {
        letProperty(obj, name, std::move(value));
        return true;
    } catch (const ComError& e) {
        if (e.number() == vberr::MemberNotSupported) return false;
        throw;
    }
}
// A late-bound call with its arguments in place (by-reference slots as given).
inline Variant callWith(const Variant& obj, std::string_view name, std::vector<Variant> args) { return call(obj, name, args); }

// Adds a (key, value) item under its key to a collection of start parameters.
inline void addParameter(Variant& collection, const std::string& key, const std::string& value) {
    SafeArray item(0, 1);
    item.set(0, Variant(key));
    item.set(1, Variant(value));
    std::vector<Variant> args{Variant(std::move(item)), Variant(key)};
    call(collection, "Add", args);
}

// The layout tools of a detail grid: the grid member each calls and the
// layout level it hands.
struct LayoutTool {
    std::string_view tool;
    const char* member;
    int16_t livello;
};
inline constexpr LayoutTool kLayoutTools[] = {
    {"mnuConfLayoutCom", "PersonalizzaLayOut", 3},         {"mnuConfLayoutAzi", "PersonalizzaLayOut", 2},
    {"mnuConfLayoutPro", "PersonalizzaLayOut", 1},         {"mnuConfLayoutPers", "PersonalizzaLayOut", 0},
    {"mnuResetLayoutAsVista", "SetLayout", 5},             {"mnuResetLayoutAsUte", "SetLayout", 0},
    {"mnuResetLayoutAsPro", "SetLayout", 1},               {"mnuResetLayoutAsCom", "SetLayout", 3},
    {"mnuResetLayoutAsAzi", "SetLayout", 2},               {"mnuResetLayoutAsDef", "SetLayout", 4},
    {"mnuSalvaLayoutPersonale", "SalvaLayoutCorrente", 0}, {"mnuSalvaLayoutPro", "SalvaLayoutCorrente", 1},
    {"mnuSalvaLayoutAziendale", "SalvaLayoutCorrente", 2}, {"mnuSalvaLayoutComune", "SalvaLayoutCorrente", 3}};

// Whether `tool` is one of the grid export tools below.
inline bool isExportTool(std::string_view tool) {
    return tool == "expXLS" || tool == "expASCII" || tool == "expCSV" || tool == "expPRN";
}

// The client framework's export of `grid` for an export tool ("expXLS",
// "expASCII", "expCSV", "expPRN") with the flags each hands it; false for any
// other name. A form without the grid hands the empty reference.
inline bool exportGrid(const Variant& app, std::string_view tool, Variant grid) {
    Variant output("");
    const Variant yes(true), no(false), none("");
    if (tool == "expXLS") callWith(app, "EsportaXLS", {byRef(grid), none, yes, yes, yes, byRef(output)});
    else if (tool == "expASCII") callWith(app, "EsportaASCII", {byRef(grid), none, none, yes, byRef(output)});
    else if (tool == "expCSV") callWith(app, "EsportaCSV", {byRef(grid), none, none, yes, byRef(output)});
    else if (tool == "expPRN") callWith(app, "EsportaPRN", {byRef(grid), none, none, no, yes, yes});
    else return false;
    return true;
}

// An object as the Variant that late-bound callers receive.
template <class T>
Variant asVariant(T* o) {
    return Variant(Ref<IUnknown>(query<IUnknown>(static_cast<IDispatch*>(o))));
}

// A toolbar's Customize event: the control enters its customisation mode (its
// member 90 with 1), then `member` of `service` opens the suite's
// customisation window, when the service is there.
inline void customizeToolbar(IDispatch& bar, const Variant& service, std::string_view member) {
    Variant mode(int32_t{1});
    bar.invoke(forms::kDispIdCustomizeMode, InvokeKind::Method, std::span<Variant>(&mode, 1));
    if (service.holdsObject()) call(service, member);
}

}  // namespace orv::latebound
