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
