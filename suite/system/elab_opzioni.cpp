#include "suite/system/elab_opzioni.h"

namespace orv {

const ClassInfo& clsElabOpzioni::classInfo() {
    using T = clsElabOpzioni;
    static const ClassInfo info = [] {
        Members<T> m("clsElabOpzioni", "ORVSystem.clsElabOpzioni", guid("{9B2E6C41-7A03-4D58-B1F2-3C8E5D7A9F21}"),
                     IclsElabOpzioni::iid);
        // One property under the two names the callers use.
        for (const char* name : {"CodiceSubvoce", "SubVoce"}) {
            m.get(name, {}, VarType::String, [](T& o, CallArgs&) { return Variant(o.CodiceSubvoce()); });
            m.let(name, {param("v", VarType::String)}, [](T& o, CallArgs& a) {
                o.CodiceSubvoce(a[0].asString());
                return Variant();
            });
        }
        m.get("ArchivioGenerico", {}, VarType::Object, [](T& o, CallArgs&) { return Variant(o.ArchivioGenerico()); });
        return m.build();
    }();
    return info;
}

}  // namespace orv
