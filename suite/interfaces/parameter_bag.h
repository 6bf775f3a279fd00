// The object-parameter bag's interface, as callers hold it: entries under
// keys compared without regard to case, each with a value, a type, a
// description and flags, kept in the order they were added.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/dispatch.h"

namespace orv {

struct BagEntry {
    std::string chiave;
    Variant valore;
    int32_t tipo = 0;
    std::string descrizione;
    int32_t flag = 0;
    bool obbligatorio = false;  // a required entry: listed by ElencoObbligatori
};

struct IclsParametriManager : IDispatch {
    static constexpr Guid iid = guid("{6E306C98-87A3-445E-ACC3-9F757D2A5FBD}");
    using Base = IDispatch;

    // Adds an entry, or replaces the one of that key.
    virtual void Aggiungi(const std::string& chiave, const Variant& valore, int32_t tipo,
                          const std::string& descrizione, int32_t flag) = 0;
    virtual bool Esiste(const std::string& chiave) = 0;
    // True when the key is missing or its value is Empty or Null.
    virtual bool SenzaValore(const std::string& chiave) = 0;
    // The value of the key; Empty when the bag lacks it.
    virtual Variant Valore(const std::string& chiave) = 0;
    // Stores a value under the key, adding the key when missing.
    virtual void ImpostaValore(const std::string& chiave, const Variant& valore) = 0;
    // Removes the key; a missing key changes nothing.
    virtual void Rimuovi(const std::string& chiave) = 0;
    // Copies every entry of `altro` into this bag (its keys replace ours).
    virtual void AcquisisciParametri(IclsParametriManager& altro) = 0;
    virtual int32_t Conta() = 0;
    virtual std::vector<BagEntry> Voci() = 0;
    // The XML form of the entries (13 naming the key of a value it cannot hold).
    virtual std::string XmlParametri() = 0;
    // Replaces the entries with those of the XML form.
    virtual void ImpostaDaXml(const std::string& xml) = 0;
    // Adds an entry with its required flag (the job correlations' form of Aggiungi).
    virtual void AggiungiVoce(const std::string& chiave, int32_t tipo, bool obbligatorio,
                              const std::string& descrizione, int32_t flag, const Variant& valore) = 0;
    // The keys added as required, in the order of addition.
    virtual std::vector<std::string> ElencoObbligatori() = 0;
    // The description of the key; "" when the bag lacks it.
    virtual std::string Descrizione(const std::string& chiave) = 0;

protected:
    ~IclsParametriManager() = default;
};

}  // namespace orv
