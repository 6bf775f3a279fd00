// The macro descriptor of a program that a form starts (a related program, a
// lookup's program, the print launcher). While macros run in the session and
// the form holds a descriptor of its own and an activator, the program gets a
// new descriptor of the same class for its own ProgID, with the form's
// personalisation code, and the activator must admit it (UserAttivabile):
// refused, the caller starts nothing. Without macros the program gets Nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"

namespace orv::macro {

// `infoSystem` the session's system information (its VBAAbilitato), `own` the
// form's descriptor, `activator` and `vbaSystem` the session's activator and
// macro system. Nothing when macros do not run; no value when the activator
// refuses the program's macros.
inline std::optional<Variant> descrittoreChiamato(const Variant& infoSystem, const Variant& own, const Variant& activator,
                                                  const Variant& vbaSystem, const std::string& progId) {
    bool abilitato = false;
    if (infoSystem.holdsObject()) {
        try {
            abilitato = vb::CBool(getProperty(infoSystem, "VBAAbilitato"));
        } catch (const ComError& e) {  // a system information without the flag runs no macros
            if (e.number() != vberr::MemberNotSupported) throw;
        }
    }
    if (!abilitato || !own.holdsObject() || !activator.holdsObject()) return Variant::nothing();
    Ref<IDispatch> d = query<IDispatch>(own.deref().asUnknown());
    if (!d || !d->typeInfo()) return Variant::nothing();
    Variant descrittore(CreateObject(d->typeInfo()->progId()));
    letProperty(descrittore, "Componente", Variant(progId));
    letProperty(descrittore, "CodPersonalizzazione", getProperty(own, "CodPersonalizzazione"));
    Variant system = vbaSystem.deref();
    std::vector<Variant> args{Variant::byRef(system), Variant::byRef(descrittore)};
    if (!vb::CBool(call(activator, "UserAttivabile", args))) return std::nullopt;
    return descrittore;
}

}  // namespace orv::macro
