// The system-information object ORVSystem.clsInfoSystem: who works, for which
// company and point of sale, the installation setting (ModalitaOperativa,
// which callers compare with 32), the session kind (TipoSessione: 8 is a
// multi-company session) and the active modules ("|"-separated codes).
// A new object starts from the environment (ORV_UTENTE, else USER; ORV_AZIENDA;
// ORV_PUNTO_VENDITA; ORV_MODALITA_OPERATIVA; ORV_TIPO_SESSIONE;
// ORV_MODULI_ATTIVI; ORV_PARAMETRO_SESSIONE, the session's second text); every property
// is settable. Its XML form is one element <InfoSystem> with one attribute per
// property; ImpostaDaXml takes the attributes present and changes nothing when
// any is bad.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"
#include "suite/interfaces/info_system.h"

namespace orv {

class clsInfoSystem final : public DispatchObject<clsInfoSystem, IclsInfoSystem> {
public:
    static const ClassInfo& classInfo();
    clsInfoSystem();

    std::string CodUtente() override { return s_.utente; }
    void CodUtente(const std::string& v) override { s_.utente = v; }
    std::string TipoUtente() override { return s_.tipoUtente; }
    void TipoUtente(const std::string& v) override { s_.tipoUtente = v; }
    std::string CodAzienda() override { return s_.azienda; }
    void CodAzienda(const std::string& v) override { s_.azienda = v; }
    std::string CodPuntoVendita() override { return s_.puntoVendita; }
    void CodPuntoVendita(const std::string& v) override { s_.puntoVendita = v; }
    std::string ModuliAttivi() override { return s_.moduli; }
    void ModuliAttivi(const std::string& v) override { s_.moduli = v; }
    std::string ParametroSessione() override { return s_.parametroSessione; }
    void ParametroSessione(const std::string& v) override { s_.parametroSessione = v; }
    int16_t ModalitaOperativa() override { return s_.modalita; }
    void ModalitaOperativa(int16_t v) override { s_.modalita = v; }
    int16_t TipoSessione() override { return s_.sessione; }
    void TipoSessione(int16_t v) override { s_.sessione = v; }
    bool ModuloAttivo(const std::string& modulo) override;
    void ImpostaDaXml(const std::string& xml) override;
    std::string XmlInfoSystem() override;

    // Whether the session allows macros on the forms; off until the shell turns it on.
    bool VBAAbilitato = false;
    // Whether the session runs inside a host window (forms are shown by handle); off here.
    bool WrapperEnvironment = false;
    // The text a report is sent with from a background run; empty by default,
    // and while it is empty a background run offers no send of its report.
    std::string TestoInvio;

private:
    struct State {
        std::string utente, tipoUtente, azienda, puntoVendita, moduli, parametroSessione;
        int16_t modalita = 0, sessione = 0;
    };
    State s_;
};

}  // namespace orv
