// ORVEventiQ5T.clsManager: the workflow-event manager. Events are rows of
// SY_EVENTI: a record event names a correlation's ProgID (cod_classe) and the
// record states that raise it (num_stati: 1 new, 2 modified, 4 deleted in a
// save, 8 a delete); a processing event names a menu sub-item (cod_subvoce)
// and its name (des_evento). Raising records each event of the lists in
// SY_EVENTI_SOLLEVATI, through the caller's transaction, with the record's
// reference text, the user and the event's EntitaInfo; a failed write is
// appended to the caller's error list (raised when the caller passed none).
#pragma once

#include <cstdint>
#include <string>

#include "suite/events/event_list.h"

namespace orv::events {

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

class clsManager final : public DispatchObject<clsManager, IclsManager> {
public:
    static const ClassInfo& classInfo();

    Ref<IclsListaEventi> ListaEventi(Variant& transazione, Variant& infoSystem, const Variant& recordset,
                                     const std::string& progId, bool salva, int32_t stato) override;
    std::string RiferimentoRecord(Variant& transazione, Variant& infoSystem, const Variant& recordset,
                                  const std::string& progId) override;
    void SollevaEventi(Variant& transazione, Variant& infoSystem, const std::string& riferimento,
                       const std::string& progId, const Variant& recordset, const Variant& tabelle,
                       const Variant& lista, const Variant& listaPlugIn, Variant& errori, Variant& warning) override;
    Ref<IclsListaEventi> ListaEventiElaborazione(Variant& transazione, Variant& infoSystem, const std::string& subvoce,
                                                 const std::string& evento) override;
    void SollevaEventiElaborazione(Variant& transazione, Variant& infoSystem, const std::string& subvoce,
                                   const Variant& controlli, const Variant& parametri, const Variant& lista,
                                   Variant& errori, Variant& warning) override;
};

}  // namespace orv::events
