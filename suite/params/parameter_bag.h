// The object-parameter bag ORVObjectParam.clsParametriManager: entries under
// keys compared without regard to case, each with a value, a type, a
// description and flags, kept in the order they were added. Reading a key the
// bag lacks gives Empty, never an error; an object value is held by reference,
// so what one operation stores the next one reads back as the same object.
// The XML form <Parametri><Parametro Chiave Tipo Descrizione Flag vt>value</Parametro>...
// holds scalar values exactly (vt is the value's VB type); a bag holding an
// object or an array has no XML form, and a load that fails changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/dispatch.h"
#include "suite/interfaces/parameter_bag.h"

namespace orv {

class clsParametriManager final : public DispatchObject<clsParametriManager, IclsParametriManager> {
public:
    static const ClassInfo& classInfo();

    void Aggiungi(const std::string& chiave, const Variant& valore, int32_t tipo, const std::string& descrizione,
                  int32_t flag) override;
    bool Esiste(const std::string& chiave) override { return find(chiave) != nullptr; }
    bool SenzaValore(const std::string& chiave) override;
    Variant Valore(const std::string& chiave) override;
    void ImpostaValore(const std::string& chiave, const Variant& valore) override;
    void Rimuovi(const std::string& chiave) override;
    void AcquisisciParametri(IclsParametriManager& altro) override;
    int32_t Conta() override { return static_cast<int32_t>(entries_.size()); }
    std::vector<BagEntry> Voci() override { return entries_; }
    std::string XmlParametri() override;
    void ImpostaDaXml(const std::string& xml) override;
    void AggiungiVoce(const std::string& chiave, int32_t tipo, bool obbligatorio, const std::string& descrizione,
                      int32_t flag, const Variant& valore) override;
    std::vector<std::string> ElencoObbligatori() override;
    std::string Descrizione(const std::string& chiave) override;

private:
    using Entries = std::vector<BagEntry>;
    BagEntry* find(std::string_view chiave);
    Entries entries_;
};

}  // namespace orv
