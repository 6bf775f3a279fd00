// ORVProfiliUtenti.clsAbilitazioniProfiliUtenti: one user's rights. A new
// object holds no right and no permission. Every flag is a Boolean property
// (get and let); TutteAbilitate and NessunaAbilitazione look at the four
// stored rights only. StatoAbilitazioni is the whole state as nine "0"/"1"
// characters in the order of rights::Abilitazione.
#pragma once

#include <array>

#include "suite/interfaces/rights.h"

namespace orv::rights {

class clsAbilitazioniProfiliUtenti final
    : public DispatchObject<clsAbilitazioniProfiliUtenti, IclsAbilitazioniProfiliUtenti> {
public:
    static const ClassInfo& classInfo();

    bool Flag(Abilitazione a) override { return flags_[static_cast<size_t>(a)]; }
    void Flag(Abilitazione a, bool valore) override { flags_[static_cast<size_t>(a)] = valore; }
    bool TutteAbilitate() override;
    bool NessunaAbilitazione() override;
    std::string StatoAbilitazioni() override;
    void StatoAbilitazioni(const std::string& stato) override;

private:
    std::array<bool, kAbilitazioni> flags_{};
};

}  // namespace orv::rights
