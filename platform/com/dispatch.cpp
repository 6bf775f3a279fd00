#include "dispatch.h"

#include <algorithm>
#include <unordered_map>

#include "names.h"
#include "safe_array.h"
#include "vb.h"

namespace orv {

namespace {


int kindSlot(InvokeKind k) noexcept {
    switch (k) {
    case InvokeKind::Method: return 0;
    case InvokeKind::PropertyGet: return 1;
    case InvokeKind::PropertyLet: return 2;
    case InvokeKind::PropertySet: return 3;
    }
    return -1;
}

[[noreturn]] void badTable(const std::string& cls, const std::string& what) {
    throw vbError(vberr::InvalidCall, "member table of " + cls + ": " + what);
}

// Conversion of an argument to a declared scalar type: one row per type.
struct Coercion {
    VarType type;
    Variant (*convert)(const Variant&);
    Variant (*zero)();
};
const Coercion kCoercions[] = {
    {VarType::Integer, [](const Variant& v) { return Variant(vb::CInt(v)); }, [] { return Variant(int16_t{0}); }},
    {VarType::Long, [](const Variant& v) { return Variant(vb::CLng(v)); }, [] { return Variant(int32_t{0}); }},
    {VarType::Single, [](const Variant& v) { return Variant(vb::CDbl(v)); }, [] { return Variant(0.0); }},
    {VarType::Double, [](const Variant& v) { return Variant(vb::CDbl(v)); }, [] { return Variant(0.0); }},
    {VarType::Currency, [](const Variant& v) { return Variant(vb::CCur(v)); }, [] { return Variant(Currency{}); }},
    {VarType::Date, [](const Variant& v) { return Variant(vb::CDate(v)); }, [] { return Variant(Date{}); }},
    {VarType::String, [](const Variant& v) { return Variant(vb::CStr(v)); }, [] { return Variant(std::string()); }},
    {VarType::Boolean, [](const Variant& v) { return Variant(vb::CBool(v)); }, [] { return Variant(false); }},
};

const Coercion* coercionFor(VarType t) noexcept {
    for (const auto& c : kCoercions)
        if (c.type == t) return &c;
    return nullptr;
}

// The kind a value of declared type `t` is stored as (Single is kept as Double).
VarType storedAs(VarType t) noexcept { return t == VarType::Single ? VarType::Double : t; }

[[noreturn]] void mismatch(const ParamInfo& p) { throw vbError(vberr::TypeMismatch, p.name); }

// True when `v` already has the kind the parameter declares.
bool fits(const ParamInfo& p, const Variant& v) {
    if (p.array) return v.isArray();
    if (p.type == VarType::Variant) return true;
    if (p.type == VarType::Object) return v.isObject();
    return v.type() == storedAs(p.type);
}

// `v` converted to the parameter's declared type; error 13 when it does not convert.
Variant coerce(const ParamInfo& p, const Variant& v) {
    if (fits(p, v)) return v;
    // An Empty variable given for an object (an out argument not yet set) is Nothing.
    if (!p.array && p.type == VarType::Object && v.isEmpty()) return Variant::nothing();
    if (p.array || p.type == VarType::Object) mismatch(p);
    const Coercion* c = coercionFor(p.type);
    if (!c) mismatch(p);
    try {
        return c->convert(v);
    } catch (const ComError&) {
        mismatch(p);
    }
}

// What an optional parameter holds when the caller leaves it out.
Variant omitted(const ParamInfo& p) {
    if (p.hasDefault && !p.defaultValue.isMissing()) return coerce(p, p.defaultValue);
    if (p.array) return Variant(SafeArray(p.type));
    if (p.type == VarType::Variant) return Variant::missing();
    if (p.type == VarType::Object) return Variant::nothing();
    if (const Coercion* c = coercionFor(p.type)) return c->zero();
    return Variant::missing();
}

}  // namespace

std::string_view invokeKindName(InvokeKind kind, bool hasResult) {
    switch (kind) {
    case InvokeKind::Method: return hasResult ? "Function" : "Sub";
    case InvokeKind::PropertyGet: return "Property Get";
    case InvokeKind::PropertyLet: return "Property Let";
    case InvokeKind::PropertySet: return "Property Set";
    }
    return "?";
}

// ---- CallArgs ----------------------------------------------------------------

Variant& CallArgs::operator[](size_t i) {
    if (i >= count_ || !slots_[i]) throw vbError(vberr::SubscriptOutOfRange, "argument " + std::to_string(i));
    return *slots_[i];
}

bool CallArgs::given(size_t i) const { return i < count_ && slots_[i] && !slots_[i]->isMissing(); }

// ---- ClassInfo -----------------------------------------------------------------

struct ClassInfo::Index {
    // Open addressing over folded names: each cell holds the DISPID and the
    // index of one member that bears the name (-1 for an empty cell).
    struct Cell {
        uint64_t hash = 0;
        int32_t member = -1;
        DispId id = kDispIdUnknown;
    };
    std::vector<Cell> cells;  // size is a power of two
    // DISPID -> member index per kind (Method, Get, Let, Set); -1 when absent.
    std::unordered_map<DispId, std::array<int32_t, 4>> byId;
};

ClassInfo::ClassInfo(std::string className, std::string progId, Guid clsid, Guid dispIid,
                     std::vector<MemberInfo> members, std::vector<ClassCategory> categories)
    : className_(std::move(className)), progId_(std::move(progId)), clsid_(clsid), dispIid_(dispIid),
      members_(std::move(members)), categories_(std::move(categories)) {
    auto index = std::make_shared<Index>();

    // Group the members by name (case-insensitive); a group shares one DISPID.
    std::vector<int32_t> group(members_.size(), -1);
    std::vector<DispId> groupId;
    for (size_t i = 0; i < members_.size(); ++i) {
        const MemberInfo& m = members_[i];
        if (m.name.empty()) badTable(className_, "a member without a name");
        if (m.params.size() > CallArgs::kMaxParams) badTable(className_, m.name + " has too many parameters");
        for (size_t j = 0; j < i; ++j) {
            if (!sameName(members_[j].name, m.name)) continue;
            if (members_[j].kind == m.kind) badTable(className_, m.name + " is declared twice");
            group[i] = group[j];
            break;
        }
        if (group[i] < 0) {
            group[i] = static_cast<int32_t>(groupId.size());
            groupId.push_back(kDispIdUnknown);
        }
        DispId& id = groupId[static_cast<size_t>(group[i])];
        if (m.dispid != kDispIdUnknown) {
            if (id != kDispIdUnknown && id != m.dispid) badTable(className_, m.name + " has two DISPIDs");
            id = m.dispid;
        }
    }
    // Given DISPIDs must name one member each; the others take free numbers from 1.
    std::vector<DispId> taken;
    for (DispId id : groupId)
        if (id != kDispIdUnknown) {
            if (std::find(taken.begin(), taken.end(), id) != taken.end())
                badTable(className_, "DISPID " + std::to_string(id) + " is given to two members");
            taken.push_back(id);
        }
    DispId next = 1;
    for (DispId& id : groupId) {
        if (id != kDispIdUnknown) continue;
        while (std::find(taken.begin(), taken.end(), next) != taken.end()) ++next;
        id = next++;
    }

    size_t cap = 8;
    while (cap < groupId.size() * 2) cap *= 2;
    index->cells.resize(cap);
    for (size_t i = 0; i < members_.size(); ++i) {
        MemberInfo& m = members_[i];
        m.dispid = groupId[static_cast<size_t>(group[i])];
        auto [it, fresh] = index->byId.try_emplace(m.dispid, std::array<int32_t, 4>{-1, -1, -1, -1});
        it->second[static_cast<size_t>(kindSlot(m.kind))] = static_cast<int32_t>(i);
        if (!fresh) continue;  // the name is already in the table
        uint64_t h = foldedHash(m.name);
        for (size_t c = h & (cap - 1);; c = (c + 1) & (cap - 1)) {
            if (index->cells[c].member < 0) {
                index->cells[c] = {h, static_cast<int32_t>(i), m.dispid};
                break;
            }
        }
    }
    index_ = std::move(index);
}

DispId ClassInfo::idOfName(std::string_view name) const noexcept {
    const auto& cells = index_->cells;
    const size_t mask = cells.size() - 1;
    uint64_t h = foldedHash(name);
    for (size_t c = h & mask;; c = (c + 1) & mask) {
        const Index::Cell& cell = cells[c];
        if (cell.member < 0) return kDispIdUnknown;
        if (cell.hash == h && sameName(members_[static_cast<size_t>(cell.member)].name, name)) return cell.id;
    }
}

const MemberInfo* ClassInfo::find(DispId id, InvokeKind kind) const noexcept {
    auto it = index_->byId.find(id);
    if (it == index_->byId.end()) return nullptr;
    const auto& slots = it->second;
    int k = kindSlot(kind);
    if (k < 0) return nullptr;
    int32_t m = slots[static_cast<size_t>(k)];
    if (m < 0 && kind == InvokeKind::Method) m = slots[1];
    if (m < 0 && kind == InvokeKind::PropertyGet) m = slots[0];
    return m < 0 ? nullptr : &members_[static_cast<size_t>(m)];
}

Variant ClassInfo::call(void* self, const MemberInfo& m, std::span<Variant> args) const {
    if (args.size() > m.params.size()) throw vbError(vberr::WrongArgumentCount, m.name);
    CallArgs a;
    a.setCount(m.params.size());
    for (size_t i = 0; i < m.params.size(); ++i) {
        const ParamInfo& p = m.params[i];
        // An explicit Missing for a required untyped parameter is a value like
        // any other (a caller handing on its own omitted argument); for an
        // optional or typed parameter it stands for the argument left out.
        const bool passedOn = i < args.size() && !p.optional && p.type == VarType::Variant && !p.array;
        Variant* given = i < args.size() && (passedOn || !args[i].isMissing()) ? &args[i] : nullptr;
        if (!given) {
            if (!p.optional) throw vbError(vberr::ArgumentNotOptional, p.name);
            a.bind(i, &a.local(i, omitted(p)));
        } else if (p.byRef && given->isByRef()) {
            // The caller's own variable; a typed one is converted where it stands.
            Variant& target = given->deref();
            if (!fits(p, target)) target = coerce(p, target);
            a.bind(i, &target);
        } else {
            a.bind(i, &a.local(i, coerce(p, given->deref())));
        }
    }
    return m.invoke(self, a);
}

// ---- Builder helpers -----------------------------------------------------------

ParamInfo param(std::string name, VarType type) {
    ParamInfo p;
    p.name = std::move(name);
    p.type = type;
    return p;
}

ParamInfo byRefParam(std::string name, VarType type) {
    ParamInfo p = param(std::move(name), type);
    p.byRef = true;
    return p;
}

ParamInfo optParam(std::string name, VarType type, Variant def) {
    ParamInfo p = param(std::move(name), type);
    p.optional = true;
    p.hasDefault = !def.isMissing();
    p.defaultValue = std::move(def);
    return p;
}

ParamInfo optByRefParam(std::string name, VarType type, Variant def) {
    ParamInfo p = optParam(std::move(name), type, std::move(def));
    p.byRef = true;
    return p;
}

ParamInfo arrayParam(std::string name, VarType element, bool optional) {
    ParamInfo p = byRefParam(std::move(name), element);
    p.array = true;
    p.optional = optional;
    return p;
}

namespace detail {
void rethrowWithSource(const ClassInfo& ci) {
    try {
        throw;
    } catch (ComError& e) {
        if (e.source().empty()) e.setSource(ci.progId().empty() ? ci.className() : ci.progId());
        throw;
    }
}
}  // namespace detail

// ---- Late-bound helpers ------------------------------------------------------

Variant callByName(IUnknown* obj, std::string_view name, InvokeKind kind, std::span<Variant> args) {
    if (!obj) throw vbError(vberr::ObjectVariableNotSet);
    auto d = query<IDispatch>(obj);
    if (!d) throw vbError(vberr::MemberNotSupported, std::string(name));
    return d->invoke(d->getIdOfName(name), kind, args);
}

Variant callByName(const Variant& obj, std::string_view name, InvokeKind kind, std::span<Variant> args) {
    if (!obj.isObject()) throw vbError(vberr::ObjectRequired, std::string(name));
    return callByName(obj.asUnknown().get(), name, kind, args);
}

void letProperty(const Variant& obj, std::string_view name, Variant value) {
    callByName(obj, name, InvokeKind::PropertyLet, std::span<Variant>(&value, 1));
}

void setProperty(const Variant& obj, std::string_view name, Variant value) {
    callByName(obj, name, InvokeKind::PropertySet, std::span<Variant>(&value, 1));
}

}  // namespace orv
