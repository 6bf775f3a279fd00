/*
 * Provides a COM class for tests whose eight hooks do what a test scripts in advance. The test
 * fills the shared PlugInScript, registers the class, and lets the code under test call the hooks.
 * A hook logs its name there, looks up its action, then adds an error or a warning to the caller's
 * list, throws, or does nothing.
 */
#include "tests/framework/correlation/scripted_plugin.h"

#include <array>

#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "platform/com/module.h"

namespace orv::test {

// Function-local static, so script and hook handlers share one object for the whole process;
// nothing here resets it between tests.
PlugInScript& PlugInScript::current() {
    static PlugInScript s;
    return s;
}

namespace {

// Each hook: its argument count and where the lists stand.
struct HookRow {
    // Positions are zero-based and must stay below count: PrimaDiLeggi takes 8 arguments, with
    // errors in a[3] and warnings in a[4].
    const char* name;
    int count, errors, warnings;
};
constexpr std::array<HookRow, 8> kHooks = {{
    {"PrimaDiLeggi", 8, 3, 4},
    {"DopoLeggi", 9, 4, 5},
    {"PrimaDiNuovo", 7, 2, 3},
    {"DopoNuovo", 8, 3, 4},
    {"PrimaDiSalva", 11, 5, 6},
    {"DopoSalva", 11, 5, 6},
    {"PrimaDiCancella", 9, 4, 5},
    {"DopoCancella", 9, 4, 5},
}};

void append(bool error, Variant& list) {
    Variant utilities(CreateObject("ORVUtilitaAppMTS.clsUtilitaAppMTS"));
    // The list goes by reference so that the utility object can add to the caller's own Variant.
    std::vector<Variant> args{Variant::byRef(list), Variant("dal plug-in"), Variant(int32_t{0}),
                              Variant(kScriptPlugIn), Variant(""), Variant(true), Variant(int32_t{0})};
    // Code and text swap places: errors put the code in args[1] and text in args[2], warnings the
    // reverse.
    if (error) {
        args[1] = Variant(PlugInScript::kError);
        args[2] = Variant("errore dal plug-in");
        call(utilities, "AggiungiErrore", args);
    } else {
        args[2] = Variant(PlugInScript::kWarning);
        call(utilities, "AggiungiWarning", args);
    }
}

class clsPlugInScript final : public DispatchObject<clsPlugInScript, IDispatch> {
public:
    static constexpr Guid kClsid = guid("{0B7E52C4-8A1D-4E3F-9C61-5D2A7B8E4F10}");
    static constexpr Guid kIid = guid("{0B7E52C4-8A1D-4E3F-9C61-5D2A7B8E4F11}");
    static const ClassInfo& classInfo() {
        static const ClassInfo info = [] {
            Members<clsPlugInScript> m("clsPlugInScript", kScriptPlugIn, kClsid, kIid);
            for (const HookRow& row : kHooks) {
                std::vector<ParamInfo> params;
                for (int i = 0; i < row.count; ++i) params.push_back(optByRefParam("a_vnt" + std::to_string(i)));
                // Capturing row by reference is sound because kHooks has static storage and
                // outlives the handler.
                m.method(row.name, std::move(params), VarType::Empty, [&row](clsPlugInScript&, CallArgs& a) {
                    PlugInScript& s = PlugInScript::current();
                    // Logged before the action runs, so a hook that raises still appears in calls.
                    s.calls.push_back(row.name);
                    // find leaves actions unchanged; an unscripted hook counts as None.
                    auto it = s.actions.find(row.name);
                    const HookAction action = it == s.actions.end() ? HookAction::None : it->second;
                    switch (action) {
                        case HookAction::Error:
                            append(true, a[static_cast<size_t>(row.errors)]);
                            break;
                        case HookAction::Warning:
                            append(false, a[static_cast<size_t>(row.warnings)]);
                            break;
                        case HookAction::Raise:
                            throw ComError(s.raiseNumber, "il plug-in solleva", kScriptPlugIn);
                        case HookAction::None:
                            break;
                    }
                    return Variant();
                });
            }
            return m.build();
        }();
        return info;
    }
};

}  // namespace

void registerScriptPlugIn() {
    // The static initializer registers once, however often this is called.
    static const bool done = registerBuiltinClass(classEntry<clsPlugInScript>());
    (void)done;
}

}  // namespace orv::test
