/*
 * Describes the formula class to COM callers, who can set its name and value one by one or both at
 * once from a definition string. The handlers work directly on the object's two strings.
 */
#include "suite/webprint/formula.h"

#include "platform/com/vb.h"

namespace orv {

const ClassInfo& clsFormula::classInfo() {
    using T = clsFormula;
    // Built on the first call and shared by later ones.
    static const ClassInfo info =
        Members<T>("clsFormula", "ORVStampeWeb.clsFormula", guid("{2F7D9B13-84C6-4E0A-9D25-C1B06A3E7F41}"),
                   guid("{2F7D9B13-84C6-4E0A-9D25-C1B06A3E7F42}"))
            .get("Name", {}, VarType::String, [](T& o, CallArgs&) { return Variant(o.name); })
            .let("Name", {param("v", VarType::String)}, [](T& o, CallArgs& a) { o.name = a[0].asString(); return Variant(); })
            .get("Value", {}, VarType::String, [](T& o, CallArgs&) { return Variant(o.value); })
            .let("Value", {param("v")}, [](T& o, CallArgs& a) { o.value = vb::CStr(a[0]); return Variant(); })
            // Set up from a definition "name;value;flag"; a definition without a name is refused.
            .method("Imposta", {param("a_strDefinizione", VarType::String)}, VarType::Empty,
                    [](T& o, CallArgs& a) {
                        const std::string d = a[0].asString();
                        const size_t first = d.find(';');
                        const std::string name = d.substr(0, first);
                        // Checked before either member is assigned, so a refused definition leaves
                        // the formula as it was.
                        if (name.empty()) throw vbError(vberr::InvalidCall, "a report formula needs a name");
                        // Without this test, npos + 1 would wrap to 0 and the whole definition
                        // would become the value.
                        std::string rest = first == std::string::npos ? std::string() : d.substr(first + 1);
                        const size_t last = rest.rfind(';');
                        o.name = name;
                        // Cuts at the last semicolon, so the value may contain semicolons itself:
                        // "Tot;a;b;1" gives the name "Tot" and the value "a;b". With "Tot;12"
                        // nothing is cut and the value is "12".
                        o.value = last == std::string::npos ? rest : rest.substr(0, last);
                        return Variant();
                    })
            .method("ImpostaValore", {param("a_vntValore")}, VarType::Empty,
                    [](T& o, CallArgs& a) { o.value = vb::CStr(a[0]); return Variant(); })
            .build();
    return info;
}

}  // namespace orv
