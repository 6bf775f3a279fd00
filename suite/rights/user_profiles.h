// ORVProfiliUtenti.clsProfiliUtenti: the user-profile service. The rights of
// a user on a function code are the row of SY_ABILITAZIONI for the two codes
// ("1" = granted); the user is the one the system-information object names.
// The per-record permissions follow the rights: save with modify or insert,
// delete with delete, new with insert, processing and report runs with read.
#pragma once

#include "suite/interfaces/rights.h"

namespace orv::rights {

class clsProfiliUtenti final : public DispatchObject<clsProfiliUtenti, IclsProfiliUtenti> {
public:
    static const ClassInfo& classInfo();

    Ref<IclsAbilitazioniProfiliUtenti> AbilitazioniUtente(Variant& transazione, Variant& infoSystem,
                                                          const std::string& funzione) override;
    Ref<IclsAbilitazioniProfiliUtenti> AbilitazioniFunzioni(Variant& transazione, Variant& infoSystem,
                                                            const std::string& funzioni) override;
};

}  // namespace orv::rights
