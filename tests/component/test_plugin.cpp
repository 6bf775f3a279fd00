#include "tests/component/test_plugin.h"

#include <array>

#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "platform/com/safe_array.h"
#include "platform/com/vb.h"

namespace orv::test {
namespace {

enum class Action { None, Warning, Error, WriteField };

// Each hook: its argument count and where the bag, the lists and the
// recordset array stand (-1: not among its arguments).
struct HookRow {
    const char* name;
    int count, bag, errors, warnings, recordsets;
    Action action;
};
constexpr std::array<HookRow, 8> kHooks = {{
    {"PrimaDiLeggi", 8, 6, 3, 4, -1, Action::None},
    {"DopoLeggi", 9, 7, 4, 5, 3, Action::None},
    {"PrimaDiNuovo", 7, 5, 2, 3, -1, Action::None},
    {"DopoNuovo", 8, 6, 3, 4, 2, Action::WriteField},
    {"PrimaDiSalva", 11, 9, 5, 6, 2, Action::Warning},
    {"DopoSalva", 11, 9, 5, 6, 2, Action::None},
    {"PrimaDiCancella", 9, 7, 4, 5, 2, Action::Error},
    {"DopoCancella", 9, 7, 4, 5, 2, Action::None},
}};

void noteCall(Variant& bag, const char* hook) {
    if (!bag.isObject() || bag.isNothing()) return;
    std::vector<Variant> key{Variant("PlugInChiamate")};
    Variant before = call(bag, "Valore", key);
    std::string text = before.isEmpty() || before.isNull() ? hook : vb::CStr(before) + "|" + hook;
    std::vector<Variant> set{Variant("PlugInChiamate"), Variant(text)};
    call(bag, "ImpostaValore", set);
}

// The lists are the caller's, reached through the application utilities as any plug-in would.
void append(const char* member, Variant& list, Variant text, Variant number) {
    Variant utilities(CreateObject("ORVUtilitaAppMTS.clsUtilitaAppMTS"));
    std::vector<Variant> args{Variant::byRef(list), std::move(text), std::move(number),  Variant("ORVTest.clsPlugIn"),
                              Variant(""),          Variant(true),   Variant(int32_t{0})};
    if (std::string_view(member) == "AggiungiErrore") std::swap(args[1], args[2]);
    call(utilities, member, args);
}

void writeField(Variant& recordsets) {
    if (!recordsets.isArray()) return;
    auto rs = recordsets.asArray().at(0).asObject<ado::Recordset>();
    if (rs && !rs->Eof() && !rs->Bof()) rs->Fields(Variant(int32_t{0})).setValue(Variant("dal plug-in"));
}

Variant runHook(const HookRow& row, CallArgs& a) {
    noteCall(a[static_cast<size_t>(row.bag)], row.name);
    switch (row.action) {
        case Action::Warning:
            append("AggiungiWarning", a[static_cast<size_t>(row.warnings)], Variant("Avviso del plug-in"),
                   Variant(clsPlugIn::kWarning));
            break;
        case Action::Error:
            append("AggiungiErrore", a[static_cast<size_t>(row.errors)], Variant("Cancellazione vietata dal plug-in"),
                   Variant(clsPlugIn::kErrore));
            break;
        case Action::WriteField:
            writeField(a[static_cast<size_t>(row.recordsets)]);
            break;
        case Action::None:
            break;
    }
    return Variant();
}

}  // namespace

const ClassInfo& clsPlugIn::classInfo() {
    static const ClassInfo info = [] {
        Members<clsPlugIn> m("clsPlugIn", "ORVTest.clsPlugIn", kClsid, kIid);
        for (const HookRow& row : kHooks) {
            std::vector<ParamInfo> params;
            for (int i = 0; i < row.count; ++i) params.push_back(optByRefParam("a_vnt" + std::to_string(i)));
            m.method(row.name, std::move(params), VarType::Empty,
                     [&row](clsPlugIn&, CallArgs& a) { return runHook(row, a); });
        }
        return m.build();
    }();
    return info;
}

}  // namespace orv::test
