/*
 * Stands in for the carriers' two validation classes, so that tests can script what a check
 * answers and read back which checks ran. Both classes are instances of one template, and their
 * Valida methods all end in check, which logs the call and answers from the one process-wide
 * ValidatorScript; ValoriDefault logs and returns the scripted defaults directly. Because that
 * script outlives a single test, a test has to reset and fill it before the save and read the log
 * afterwards. The classes register themselves during static initialization.
 */
#include "tests/masterdata/tables/recording_validator.h"

#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "platform/com/module.h"
#include "platform/com/vb.h"
#include "suite/interfaces/utility_service.h"

namespace orv::test {

ValidatorScript& ValidatorScript::current() {
    static ValidatorScript s;
    return s;
}

namespace {
IclsUtilitaAppMTS& utilities() {
    static thread_local Ref<IclsUtilitaAppMTS> u = CreateObjectAs<IclsUtilitaAppMTS>("ORVUtilitaAppMTS.clsUtilitaAppMTS");
    return *u;
}
}  // namespace

void addError(Variant& list, int32_t number, const std::string& text, const std::string& source) {
    utilities().AggiungiErrore(list, number, text, source, "", Variant(int16_t{-1}), Variant(0.0));
}
void addWarning(Variant& list, const std::string& text) {
    utilities().AggiungiWarning(list, text, 0, "test", "", Variant(int16_t{-1}), Variant(0.0));
}

namespace {

// Kind indexes progIds and picks the class id, so 0 and 1 are the only usable values.
template <int Kind>
class RecordingValidator final : public DispatchObject<RecordingValidator<Kind>, IDispatch> {
public:
    static const ClassInfo& classInfo();
};

// The order decides which script entry wins. The call is logged first, so even a failing check
// leaves its trace; a scripted failure is thrown before any warning is added; a warning is added
// before the common return value, which in turn hides the check's own errors.
Variant check(const std::string& name, const Variant& clone, Variant* warning) {
    ValidatorScript& s = ValidatorScript::current();
    std::string entry = name;
    // The key is appended only when the clone stands on a row; past either end, or without a
    // recordset, the name is logged alone.
    if (!clone.isMissing() && clone.deref().isObject()) {
        auto rs = clone.deref().asObject<ado::Recordset>();
        if (rs && !rs->Eof() && !rs->Bof()) entry += " " + vb::CStr(rs->Fields(Variant("cod_vettore")).Value());
    }
    s.log.push_back(entry);
    if (auto r = s.raises.find(name); r != s.raises.end()) throw r->second;
    if (auto w = s.warnings.find(name); w != s.warnings.end() && warning) addWarning(*warning, w->second);
    if (s.returns) return *s.returns;
    Variant errors(SafeArray(0, -1));
    if (auto e = s.errors.find(name); e != s.errors.end()) {
        errors = Variant();
        addError(errors, e->second.number, e->second.text, "va");
    }
    return errors;
}

template <int Kind>
const ClassInfo& RecordingValidator<Kind>::classInfo() {
    using T = RecordingValidator<Kind>;
    static const char* progIds[] = {"ORVVAAnag.clsVaCO_VETTORI", "ORVVAAnag.clsVaCO_VETTORI_MEZ"};
    auto row = [](const char* name) {
        return [name](T&, CallArgs& a) { return check(name, a[0], &a[1]); };
    };
    auto table = [](const char* name) {
        return [name](T&, CallArgs& a) { return check(name, a[0], &a[1]); };
    };
    // A row check takes a bookmark before the bag and a table check does not. In both, rs and
    // warning come first, which is what lets both kinds of handler pass a[0] and a[1] to check.
    const std::vector<ParamInfo> rowParams{byRefParam("rs"), byRefParam("warning"), param("gestVal"), param("info"),
                                           byRefParam("tr"), byRefParam("bookmark"), byRefParam("bag")};
    const std::vector<ParamInfo> tableParams{byRefParam("rs"), byRefParam("warning"), param("gestVal"),
                                             param("info"), byRefParam("tr"), byRefParam("bag")};
    static const ClassInfo info =
        Members<T>("clsVaRecorder", progIds[Kind], guid(Kind == 0 ? "{5B0B7F3A-1C2D-4E5F-8A9B-0C1D2E3F4A50}"
                                                                  : "{5B0B7F3A-1C2D-4E5F-8A9B-0C1D2E3F4A51}"),
                   guid("{5B0B7F3A-1C2D-4E5F-8A9B-0C1D2E3F4A5F}"))
            .method("ValoriDefault", {byRefParam("tr"), param("info"), byRefParam("bag")}, VarType::Variant,
                    [](T&, CallArgs&) {
                        ValidatorScript::current().log.push_back("ValoriDefault");
                        return ValidatorScript::current().defaults;
                    })
            .method("ValidaRecord", {byRefParam("tr"), param("info"), byRefParam("bag"), byRefParam("rs")},
                    VarType::Variant, [](T&, CallArgs&) { return check("ValidaRecord", Variant::missing(), nullptr); })
            .method("ValidaRigaPrima", rowParams, VarType::Variant, row("ValidaRigaPrima"))
            .method("ValidaTabellaPrima", tableParams, VarType::Variant, table("ValidaTabellaPrima"))
            .method("ValidaRiga", rowParams, VarType::Variant, row("ValidaRiga"))
            .method("ValidaRigaBookmark", rowParams, VarType::Variant, row("ValidaRigaBookmark"))
            .method("ValidaTabellaDopo", tableParams, VarType::Variant, table("ValidaTabellaDopo"))
            .build();
    return info;
}

// Under the carriers' validation ProgIDs before any test runs.
[[maybe_unused]] const bool kRegistered =
    registerBuiltinClass(classEntry<RecordingValidator<0>>()) && registerBuiltinClass(classEntry<RecordingValidator<1>>());

}  // namespace

}  // namespace orv::test
