// The user-profile service's two interfaces: the rights object (a user's
// rights on one function code, or merged over several) and the service that
// answers it for the current user. Read, modify, insert and delete are the
// stored rights; the other flags are the per-record permissions of the forms.
// Header only, so that any component can hold both through their interfaces.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace orv::rights {

inline constexpr const char* kRightsProgId = "ORVProfiliUtenti.clsAbilitazioniProfiliUtenti";
inline constexpr const char* kServiceProgId = "ORVProfiliUtenti.clsProfiliUtenti";

// No right at all on any of the function codes asked for.
inline constexpr int32_t kNessunaAbilitazione = static_cast<int32_t>(0x80041DB4);

// The flags of a rights object, in the order of its text form.
enum class Abilitazione : uint8_t {
    Lettura,
    Modifica,
    Inserimento,
    Cancellazione,
    SalvataggioConsentito,
    CancellazioneConsentita,
    NuovoConsentito,
    ElaborazioneConsentita,
    StampaConsentita,
};
inline constexpr int kAbilitazioni = 9;

struct IclsAbilitazioniProfiliUtenti : IDispatch {
    static constexpr Guid iid = guid("{86F94A2A-AC7A-449F-83D7-2E88179CFB8A}");
    using Base = IDispatch;

    virtual bool Flag(Abilitazione a) = 0;
    virtual void Flag(Abilitazione a, bool valore) = 0;
    // True when read, modify, insert and delete are all held / none of them is.
    virtual bool TutteAbilitate() = 0;
    virtual bool NessunaAbilitazione() = 0;
    // The whole state as text; setting it on another object copies every flag.
    // A text that is not such a state raises 380 and changes nothing.
    virtual std::string StatoAbilitazioni() = 0;
    virtual void StatoAbilitazioni(const std::string& stato) = 0;

    bool Lettura() { return Flag(Abilitazione::Lettura); }
    bool Modifica() { return Flag(Abilitazione::Modifica); }
    bool Inserimento() { return Flag(Abilitazione::Inserimento); }
    bool Cancellazione() { return Flag(Abilitazione::Cancellazione); }

protected:
    ~IclsAbilitazioniProfiliUtenti() = default;
};

struct IclsProfiliUtenti : IDispatch {
    static constexpr Guid iid = guid("{3B0E6F2C-8D51-4A7E-9C34-6F1A2B8D5E07}");
    using Base = IDispatch;

    // The rights of the user the system-information object names on one
    // function code (every right off when the user has no row for it); with
    // an empty code, the user's rights on any code. Without a transaction
    // object the database in force is read.
    virtual Ref<IclsAbilitazioniProfiliUtenti> AbilitazioniUtente(Variant& transazione, Variant& infoSystem,
                                                                  const std::string& funzione) = 0;
    // The union of those rights over a "|" list of codes (rights_union.h);
    // raises 0x80041DB4 when none is held.
    virtual Ref<IclsAbilitazioniProfiliUtenti> AbilitazioniFunzioni(Variant& transazione, Variant& infoSystem,
                                                                    const std::string& funzioni) = 0;

protected:
    ~IclsProfiliUtenti() = default;
};

}  // namespace orv::rights
