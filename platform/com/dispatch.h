// Late binding. IDispatch resolves member names (without regard to case) to
// DISPIDs and invokes members with Variant arguments in call order; a
// by-reference slot (Variant::byRef) lets the callee change the caller's
// variable. Each class declares its public members once, in a ClassInfo table
// that late-bound calls and the type library both read; a call allocates nothing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "safe_array.h"
#include "variant.h"

namespace orv {

using DispId = int32_t;
inline constexpr DispId kDispIdUnknown = -1;
inline constexpr DispId kDispIdValue = 0;  // DISPID_VALUE

enum class InvokeKind : uint8_t { Method = 1, PropertyGet = 2, PropertyLet = 4, PropertySet = 8 };

// "Function"/"Sub", "Property Get", "Property Let", "Property Set".
std::string_view invokeKindName(InvokeKind kind, bool hasResult);

class ClassInfo;

struct IDispatch : IUnknown {
    static constexpr Guid iid = guid("{00020400-0000-0000-C000-000000000046}");
    using Base = IUnknown;

    // Error 438 when the object has no member of that name.
    virtual DispId getIdOfName(std::string_view name) = 0;
    // Invoke a member. `args` are in call order; a by-reference slot among them
    // is written through. Errors: 438 unknown member or kind, 450 wrong
    // argument count, 449 a required argument missing, 13 an argument that
    // does not convert to the declared type.
    virtual Variant invoke(DispId id, InvokeKind kind, std::span<Variant> args) = 0;
    // The member table (never null for our classes).
    virtual const ClassInfo* typeInfo() = 0;

protected:
    ~IDispatch() = default;
};

// One declared parameter.
struct ParamInfo {
    std::string name;
    VarType type = VarType::Variant;  // Variant accepts anything; Object accepts objects, Nothing and Empty (as Nothing)
    bool byRef = false;
    bool optional = false;
    bool array = false;          // an array of `type`
    Variant defaultValue{};      // Missing when optional without a default
    bool hasDefault = false;
};

// Arguments bound to a member's parameters: one slot per declared parameter.
// A by-reference parameter's slot is the caller's variable (or a temporary
// when the caller passed a value); a by-value parameter's slot is a local
// copy already converted to the declared type. An optional parameter the
// caller left out holds its default (Missing for a Variant without one).
class CallArgs {
public:
    Variant& operator[](size_t i);
    size_t size() const noexcept { return count_; }
    bool given(size_t i) const;  // not Missing

    // Used by the dispatcher.
    static constexpr size_t kMaxParams = 24;
    void bind(size_t i, Variant* slot) { slots_[i] = slot; }
    // A local slot holding `v` (only the locals a call uses are ever made).
    Variant& local(size_t i, Variant v) { return locals_[i].emplace(std::move(v)); }
    void setCount(size_t n) { count_ = n; }

private:
    std::array<Variant*, kMaxParams> slots_{};
    std::array<std::optional<Variant>, kMaxParams> locals_{};
    size_t count_ = 0;
};

using Invoker = std::function<Variant(void* self, CallArgs& args)>;

struct MemberInfo {
    std::string name;
    DispId dispid = kDispIdUnknown;
    InvokeKind kind = InvokeKind::Method;
    std::vector<ParamInfo> params;
    VarType result = VarType::Empty;  // Empty: a Sub
    bool resultArray = false;
    Invoker invoke;
};

// A component category a class implements, with what the class says of
// itself under it (a text; "" for nothing). Registration writes it as
// HKEY_CLASSES_ROOT\CLSID\{clsid}\Implemented Categories\{id}, `value` as
// that key's default value.
struct ClassCategory {
    Guid id;
    std::string value;
};

// The member table of one class: its names, identifiers, members and the
// component categories it registers. The get, let and set of one property share a DISPID; a member declared
// without one gets the lowest free number from 1 upward, never one that the
// table gives another member. A table with two members of the same name and
// kind, two DISPIDs for one name or one DISPID for two names raises error 5.
class ClassInfo {
public:
    ClassInfo(std::string className, std::string progId, Guid clsid, Guid dispIid,
              std::vector<MemberInfo> members, std::vector<ClassCategory> categories = {});

    const std::string& className() const noexcept { return className_; }
    const std::string& progId() const noexcept { return progId_; }
    const Guid& clsid() const noexcept { return clsid_; }
    const Guid& dispIid() const noexcept { return dispIid_; }
    std::string interfaceName() const { return "_" + className_; }
    // In declaration order, with their DISPIDs assigned.
    const std::vector<MemberInfo>& members() const noexcept { return members_; }
    // The members with their assigned DISPIDs cleared, to be joined to another
    // class's table, which numbers them anew.
    std::vector<MemberInfo> membersToJoin() const {
        std::vector<MemberInfo> rows = members_;
        for (MemberInfo& r : rows) r.dispid = kDispIdUnknown;
        return rows;
    }

    const std::vector<ClassCategory>& categories() const noexcept { return categories_; }

    // Hash lookup without regard to case; kDispIdUnknown when absent.
    DispId idOfName(std::string_view name) const noexcept;
    // The member of that DISPID and kind. A method call also reaches a
    // property get and a property get a function, as VB's callers expect.
    const MemberInfo* find(DispId id, InvokeKind kind) const noexcept;

    // Bind `args` to `m` and call it on `self` (the class's own object).
    Variant call(void* self, const MemberInfo& m, std::span<Variant> args) const;

private:
    struct Index;
    std::string className_, progId_;
    Guid clsid_, dispIid_;
    std::vector<MemberInfo> members_;
    std::vector<ClassCategory> categories_;
    std::shared_ptr<const Index> index_;
};

// Builder of a ClassInfo for class Self: one row per public member.
//   static const ClassInfo& classInfo() {
//       static const ClassInfo info = Members<clsFoo>("clsFoo", "Lib.clsFoo", clsid, iid)
//           .method("Grow", {byRefParam("a_avnt"), param("n", VarType::Long)}, VarType::Long,
//                   [](clsFoo& o, CallArgs& a) { return Variant(o.Grow(a[0], a[1].asLong())); })
//           .build();
//       return info; }
ParamInfo param(std::string name, VarType type = VarType::Variant);
ParamInfo byRefParam(std::string name, VarType type = VarType::Variant);
ParamInfo optParam(std::string name, VarType type = VarType::Variant, Variant def = Variant::missing());
ParamInfo optByRefParam(std::string name, VarType type = VarType::Variant, Variant def = Variant::missing());
// An array parameter (always by reference, as VB passes arrays).
ParamInfo arrayParam(std::string name, VarType element = VarType::Variant, bool optional = false);

template <class Self>
class Members {
public:
    Members(std::string className, std::string progId, Guid clsid, Guid dispIid)
        : className_(std::move(className)), progId_(std::move(progId)), clsid_(clsid), iid_(dispIid) {}

    using Fn = std::function<Variant(Self&, CallArgs&)>;

    Members& method(std::string name, std::vector<ParamInfo> params, VarType result, Fn fn,
                    DispId id = kDispIdUnknown, bool resultArray = false) {
        return add(std::move(name), InvokeKind::Method, std::move(params), result, std::move(fn), id, resultArray);
    }
    Members& get(std::string name, std::vector<ParamInfo> params, VarType result, Fn fn,
                 DispId id = kDispIdUnknown, bool resultArray = false) {
        return add(std::move(name), InvokeKind::PropertyGet, std::move(params), result, std::move(fn), id, resultArray);
    }
    // Property let: the value assigned is the last argument.
    Members& let(std::string name, std::vector<ParamInfo> params, Fn fn, DispId id = kDispIdUnknown) {
        return add(std::move(name), InvokeKind::PropertyLet, std::move(params), VarType::Empty, std::move(fn), id, false);
    }
    Members& set(std::string name, std::vector<ParamInfo> params, Fn fn, DispId id = kDispIdUnknown) {
        return add(std::move(name), InvokeKind::PropertySet, std::move(params), VarType::Empty, std::move(fn), id, false);
    }
    // A component category the class registers (ClassCategory).
    Members& category(Guid id, std::string value) {
        categories_.push_back({id, std::move(value)});
        return *this;
    }
    ClassInfo build() {
        return ClassInfo(className_, progId_, clsid_, iid_, std::move(members_), std::move(categories_));
    }

private:
    Members& add(std::string name, InvokeKind kind, std::vector<ParamInfo> params, VarType result, Fn fn,
                 DispId id, bool resultArray) {
        MemberInfo m;
        m.name = std::move(name);
        m.dispid = id;
        m.kind = kind;
        m.params = std::move(params);
        m.result = result;
        m.resultArray = resultArray;
        m.invoke = [fn = std::move(fn)](void* self, CallArgs& a) { return fn(*static_cast<Self*>(self), a); };
        members_.push_back(std::move(m));
        return *this;
    }
    std::string className_, progId_;
    Guid clsid_, iid_;
    std::vector<MemberInfo> members_;
    std::vector<ClassCategory> categories_;
};

namespace detail {
// An error raised inside a member without a source takes the class's ProgID.
[[noreturn]] void rethrowWithSource(const ClassInfo& ci);
}  // namespace detail

// Implements IDispatch (and IUnknown) for Self from Self::classInfo().
// Is... are the interfaces Self exposes (dual interfaces derive from IDispatch);
// list IDispatch itself when the class has no other dual interface.
template <class Self, class... Is>
class DispatchObject : public ComObject<Is...> {
public:
    DispId getIdOfName(std::string_view name) override {
        DispId id = Self::classInfo().idOfName(name);
        if (id == kDispIdUnknown)
            throw vbError(vberr::MemberNotSupported, std::string(name), Self::classInfo().progId());
        return id;
    }
    Variant invoke(DispId id, InvokeKind kind, std::span<Variant> args) override {
        const ClassInfo& ci = Self::classInfo();
        const MemberInfo* m = ci.find(id, kind);
        if (!m) throw vbError(vberr::MemberNotSupported, {}, ci.progId());
        try {
            return ci.call(static_cast<Self*>(this), *m, args);
        } catch (const ComError&) {
            detail::rethrowWithSource(ci);
        }
    }
    const ClassInfo* typeInfo() override { return &Self::classInfo(); }
};

// Late-bound helpers over any object: query IDispatch (error 438 without it,
// 91 for Nothing, 424 for a Variant that holds no object), resolve the name, invoke.
Variant callByName(IUnknown* obj, std::string_view name, InvokeKind kind, std::span<Variant> args);
Variant callByName(const Variant& obj, std::string_view name, InvokeKind kind, std::span<Variant> args);
inline Variant call(const Variant& obj, std::string_view name, std::span<Variant> args = {}) {
    return callByName(obj, name, InvokeKind::Method, args);
}
inline Variant getProperty(const Variant& obj, std::string_view name, std::span<Variant> args = {}) {
    return callByName(obj, name, InvokeKind::PropertyGet, args);
}
// obj.name = value (Let) and Set obj.name = value.
void letProperty(const Variant& obj, std::string_view name, Variant value);
void setProperty(const Variant& obj, std::string_view name, Variant value);

}  // namespace orv
