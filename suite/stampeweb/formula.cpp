#include "suite/stampeweb/formula.h"

#include "platform/com/vb.h"

namespace orv {

const ClassInfo& clsFormula::classInfo() {
    using T = clsFormula;
    static const ClassInfo info =
        Members<T>("clsFormula", "ORVStampeWeb.clsFormula", guid("{2F7D9B13-84C6-4E0A-9D25-C1B06A3E7F41}"),
                   guid("{2F7D9B13-84C6-4E0A-9D25-C1B06A3E7F42}"))
            .get("Name", {}, VarType::String, [](T& o, CallArgs&) { return Variant(o.name); })
            .let("Name", {param("v", VarType::String)}, [](T& o, CallArgs& a) { o.name = a[0].asString(); return Variant(); })
            .get("Value", {}, VarType::String, [](T& o, CallArgs&) { return Variant(o.value); })
            .let("Value", {param("v")}, [](T& o, CallArgs& a) { o.value = vb::CStr(a[0]); return Variant(); })
            .build();
    return info;
}

}  // namespace orv
