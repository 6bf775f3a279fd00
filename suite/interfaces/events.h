// The workflow-event manager's interfaces, as callers hold them: the event
// (code, name, EntitaInfo), the event list (Conta, Item from 1, Aggiungi) and
// the manager (the events of a record or of a processing entry, the record's
// reference text, the raising). Header only: it needs no library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/dispatch.h"

namespace orv::events {

inline constexpr const char* kListProgId = "ORVEventiQ5T.clsListaEventi";

struct IclsEvento : IDispatch {
    static constexpr Guid iid = guid("{7C3E91A5-2B6D-4F84-9E17-A05D38C6B2F9}");
    using Base = IDispatch;

    virtual std::string Codice() = 0;
    virtual std::string Nome() = 0;
    virtual std::string EntitaInfo() = 0;
    virtual void EntitaInfo(const std::string& v) = 0;

protected:
    ~IclsEvento() = default;
};

struct IclsListaEventi : IDispatch {
    static constexpr Guid iid = guid("{E85A2F06-94C1-4B3D-8A7E-61D0F4B9C3A2}");
    using Base = IDispatch;

    virtual int32_t Conta() = 0;
    virtual Ref<IclsEvento> Item(int32_t indice) = 0;
    virtual Ref<IclsEvento> Aggiungi(const std::string& codice, const std::string& nome,
                                     const std::string& entitaInfo) = 0;
    virtual std::vector<Ref<IclsEvento>> Eventi() = 0;

protected:
    ~IclsListaEventi() = default;
};

inline constexpr const char* kManagerProgId = "ORVEventiQ5T.clsManager";

struct IclsManager : IDispatch {
    static constexpr Guid iid = guid("{19D4B8E3-5F2A-4C76-A3E0-8B61C7D92F15}");
    using Base = IDispatch;

    // The record events of class `progId` that `stato` raises, in code order.
    virtual Ref<IclsListaEventi> ListaEventi(Variant& transazione, Variant& infoSystem, const Variant& recordset,
                                             const std::string& progId, bool salva, int32_t stato) = 0;
    // "TABLE|key=value|..." for the current row of the recordset (the table of
    // its "Unique Table", else of its fields); "" without a current row.
    virtual std::string RiferimentoRecord(Variant& transazione, Variant& infoSystem, const Variant& recordset,
                                          const std::string& progId) = 0;
    virtual void SollevaEventi(Variant& transazione, Variant& infoSystem, const std::string& riferimento,
                               const std::string& progId, const Variant& recordset, const Variant& tabelle,
                               const Variant& lista, const Variant& listaPlugIn, Variant& errori, Variant& warning) = 0;
    // The processing events of sub-item `subvoce` named `evento`.
    virtual Ref<IclsListaEventi> ListaEventiElaborazione(Variant& transazione, Variant& infoSystem,
                                                         const std::string& subvoce, const std::string& evento) = 0;
    virtual void SollevaEventiElaborazione(Variant& transazione, Variant& infoSystem, const std::string& subvoce,
                                           const Variant& controlli, const Variant& parametri, const Variant& lista,
                                           Variant& errori, Variant& warning) = 0;

protected:
    ~IclsManager() = default;
};

}  // namespace orv::events
