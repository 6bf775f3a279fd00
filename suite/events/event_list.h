// ORVEventiQ5T.clsListaEventi: a list of workflow events, as the event
// manager answers it and as plug-ins fill it. Conta counts the events; Item
// (1-based, the default member) hands one out, 9 when out of range; Aggiungi
// appends one. An event (clsEvento) carries its code, its name and the text
// EntitaInfo, which a caller may set before the list is raised.
#pragma once

#include <string>
#include <vector>

#include "suite/interfaces/events.h"

namespace orv::events {

class clsEvento final : public DispatchObject<clsEvento, IclsEvento> {
public:
    static const ClassInfo& classInfo();
    clsEvento(std::string codice, std::string nome, std::string entitaInfo)
        : codice_(std::move(codice)), nome_(std::move(nome)), entitaInfo_(std::move(entitaInfo)) {}

    std::string Codice() override { return codice_; }
    std::string Nome() override { return nome_; }
    std::string EntitaInfo() override { return entitaInfo_; }
    void EntitaInfo(const std::string& v) override { entitaInfo_ = v; }

private:
    std::string codice_, nome_, entitaInfo_;
};

class clsListaEventi final : public DispatchObject<clsListaEventi, IclsListaEventi> {
public:
    static const ClassInfo& classInfo();

    int32_t Conta() override { return static_cast<int32_t>(eventi_.size()); }
    Ref<IclsEvento> Item(int32_t indice) override;
    Ref<IclsEvento> Aggiungi(const std::string& codice, const std::string& nome,
                             const std::string& entitaInfo) override;
    std::vector<Ref<IclsEvento>> Eventi() override { return eventi_; }

private:
    std::vector<Ref<IclsEvento>> eventi_;
};

}  // namespace orv::events
