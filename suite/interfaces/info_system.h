// The system-information object's interface, as callers hold it: who works,
// for which company and point of sale, the installation setting, the session
// kind and the active modules, and its XML form.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace orv {

struct IclsInfoSystem : IDispatch {
    static constexpr Guid iid = guid("{43C6CBE4-46D0-4E04-BC0C-881D9E774DF1}");
    using Base = IDispatch;

    virtual std::string CodUtente() = 0;
    virtual void CodUtente(const std::string& v) = 0;
    virtual std::string TipoUtente() = 0;
    virtual void TipoUtente(const std::string& v) = 0;
    virtual std::string CodAzienda() = 0;
    virtual void CodAzienda(const std::string& v) = 0;
    virtual std::string CodPuntoVendita() = 0;
    virtual void CodPuntoVendita(const std::string& v) = 0;
    virtual std::string ModuliAttivi() = 0;
    virtual void ModuliAttivi(const std::string& v) = 0;
    // The session's second text, handed on to the text fields as they are made.
    virtual std::string ParametroSessione() = 0;
    virtual void ParametroSessione(const std::string& v) = 0;
    virtual int16_t ModalitaOperativa() = 0;
    virtual void ModalitaOperativa(int16_t v) = 0;
    virtual int16_t TipoSessione() = 0;
    virtual void TipoSessione(int16_t v) = 0;
    // Whether `modulo` is among the active modules (compared without regard to
    // case).
    virtual bool ModuloAttivo(const std::string& modulo) = 0;
    // Fills the properties from the XML form (a document's text); raises on
    // text that does not parse, another root element or a bad setting.
    virtual void ImpostaDaXml(const std::string& xml) = 0;
    // The XML form of the properties.
    virtual std::string XmlInfoSystem() = 0;

protected:
    ~IclsInfoSystem() = default;
};

}  // namespace orv
