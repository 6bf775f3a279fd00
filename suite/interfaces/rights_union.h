// The union of the current user's rights over a class's function codes, as
// every correlation gathers them: codes taken in list order (split at "|"),
// stopping once every right is held; each right not held yet takes the
// code's value. An empty list asks the service once, without a code. When no
// right at all results, 0x80041DB4 is raised with its number alone.
#pragma once

#include <string>
#include <string_view>

#include "suite/interfaces/rights.h"

namespace orv::rights {

// `unione` is a fresh rights object (no right held); it receives the union.
inline void unisciAbilitazioni(IclsProfiliUtenti& servizio, Variant& transazione, Variant& infoSystem,
                               std::string_view funzioni, IclsAbilitazioniProfiliUtenti& unione) {
    constexpr Abilitazione kStored[] = {Abilitazione::Inserimento, Abilitazione::Cancellazione, Abilitazione::Modifica,
                                        Abilitazione::Lettura};
    auto take = [&](const std::string& codice) {
        Ref<IclsAbilitazioniProfiliUtenti> diritti = servizio.AbilitazioniUtente(transazione, infoSystem, codice);
        if (!diritti) return;  // no answer counts as no right
        for (Abilitazione a : kStored)
            if (!unione.Flag(a)) unione.Flag(a, diritti->Flag(a));
    };
    if (funzioni.empty()) {
        take({});
    } else {
        size_t start = 0;
        while (start <= funzioni.size() && !unione.TutteAbilitate()) {
            size_t end = funzioni.find('|', start);
            if (end == std::string_view::npos) end = funzioni.size();
            take(std::string(funzioni.substr(start, end - start)));
            start = end + 1;
        }
    }
    if (unione.NessunaAbilitazione()) throw ComError(kNessunaAbilitazione, {});
}

}  // namespace orv::rights
