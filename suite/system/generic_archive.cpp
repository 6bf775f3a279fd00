/*
 * Builds the member table through which late-bound callers reach the generic-archive object. The
 * two texts go through a table of rows and the interface's virtual accessors; the other members
 * are written out one by one. The archive type and the document have a getter only, so a caller
 * can change what the document bag holds but cannot put another object in its place.
 */
#include "suite/system/generic_archive.h"

#include "platform/com/vb.h"

namespace orv {
namespace {

// The two texts: one row each, read and written by the same code.
struct ArchiveText {
    const char* name;
    std::string (IclsGenericArchive::*get)();
    void (IclsGenericArchive::*let)(const std::string&);
};
// Getter and setter are overloads of one name, so each row names it twice and the type of the
// field picks the overload.
const ArchiveText kTexts[] = {
    {"PrimoTesto", &IclsGenericArchive::PrimoTesto, &IclsGenericArchive::PrimoTesto},
    {"SecondoTesto", &IclsGenericArchive::SecondoTesto, &IclsGenericArchive::SecondoTesto},
};

}  // namespace

const ClassInfo& clsGenericArchive::classInfo() {
    using T = clsGenericArchive;
    static const ClassInfo info = [] {
        Members<T> m("clsGenericArchive", "ORVSystem.clsGenericArchive", guid("{9B2E6C41-7A03-4D58-B1F2-3C8E5D7A9F11}"),
                     IclsGenericArchive::iid);
        for (const ArchiveText& p : kTexts) {
            // The lambdas run long after this loop, so they keep their own copy of the member
            // pointer and do not depend on p.
            m.get(p.name, {}, VarType::String,
                  [get = p.get](T& o, CallArgs&) { return Variant((static_cast<IclsGenericArchive&>(o).*get)()); });
            m.let(p.name, {param("v", VarType::String)}, [let = p.let](T& o, CallArgs& a) {
                (static_cast<IclsGenericArchive&>(o).*let)(a[0].asString());
                return Variant();
            });
        }
        m.get("TipoArchivio", {}, VarType::String, [](T&, CallArgs&) { return Variant(T::kTipo); });
        m.get("ArchiviazioneAutomatica", {}, VarType::Boolean, [](T& o, CallArgs&) { return Variant(o.archiviazioneAutomatica); });
        m.let("ArchiviazioneAutomatica", {param("v", VarType::Boolean)}, [](T& o, CallArgs& a) {
            o.archiviazioneAutomatica = vb::CBool(a[0]);
            return Variant();
        });
        m.get("Documento", {}, VarType::Object, [](T& o, CallArgs&) { return Variant(o.Documento()); });
        m.method("PulisciDocumento", {}, VarType::Empty, [](T& o, CallArgs&) {
            o.PulisciDocumento();
            return Variant();
        });
        return m.build();
    }();
    return info;
}

}  // namespace orv
