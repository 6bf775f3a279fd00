#include "suite/validation/specializer.h"

namespace orv::validation {

const ClassInfo& Specializer::classInfo() {
    using T = Specializer;
    static const ClassInfo info =
        Members<T>("Specializer", "", guid("{6896E048-C8A4-437C-85EB-D270DF94C5CE}"), ISpecializer::iid)
            .method("PrimaDiSalvaSdk", {}, VarType::Empty,
                    [](T& o, CallArgs&) {
                        o.PrimaDiSalvaSdk();
                        return Variant();
                    })
            .get("ObjectParam", {}, VarType::Object, [](T& o, CallArgs&) { return o.ObjectParam(); })
            .build();
    return info;
}

const ClassInfo& SdkDefaults::classInfo() {
    using T = SdkDefaults;
    static const ClassInfo info =
        Members<T>("SdkDefaults", "", guid("{CC5F27F6-F5D2-4F7A-AF1F-ADEABE2E02DC}"),
                   guid("{14854253-2DFA-41ED-BB10-2CFA5C9B7787}"))
            .method("Keys", {}, VarType::Variant, [](T& o, CallArgs&) { return Variant(o.values.Keys()); })
            .method("Items", {}, VarType::Variant, [](T& o, CallArgs&) { return Variant(o.values.Items()); })
            .get("Item", {param("Key")}, VarType::Variant,
                 [](T& o, CallArgs& a) { return std::as_const(o.values).Item(a[0]); })
            .method("Exists", {param("Key")}, VarType::Boolean,
                    [](T& o, CallArgs& a) { return Variant(o.values.Exists(a[0])); })
            .get("Count", {}, VarType::Long, [](T& o, CallArgs&) { return Variant(o.values.Count()); })
            .build();
    return info;
}

}  // namespace orv::validation
