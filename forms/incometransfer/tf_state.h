// The controls of the income-transfer form as its rules see them: each box,
// text and label under its parameter key (or, for labels and frames, its
// control name), each combo with the indicator-list entries it was given,
// the caller kind, the active modules, the caller's object parameters and
// the decode of the area and activity codes. The form copies its wrappers
// into this state, runs a rule and copies the state back; the rules keep no
// state of their own and decide from these values alone.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orv::incometransfer {

// A box ("1" ticked, "0" unticked), a text box or a label (its caption).
struct Controllo {
    std::optional<std::string> valore = std::string("0");
    bool abilitato = true;
    bool visibile = true;
};

// One entry of an indicator list: its code, the text shown and a third value passed on unchanged.
struct Voce {
    std::string codice, testo, terzo;
};

// A drop-down list: the wrapper's entries, the visible texts, the chosen code (nothing for no choice).
struct Combo {
    std::vector<Voce> voci;
    std::vector<std::string> lista;
    std::optional<std::string> valore;
    bool abilitato = true;
};

// A message shown by number with up to two texts.
struct Messaggio {
    uint32_t numero = 0;
    std::string testo1, testo2;
    bool operator==(const Messaggio&) const = default;
};

inline constexpr uint32_t msgValoreNonAmmesso = 0x80042296;
inline constexpr uint32_t msgAnnoNonSuccessivo = 0x80041FFE;
inline constexpr uint32_t msgCodiceInesistente = 0x80041390;
inline constexpr uint32_t msgCodiceObsoleto = 0x80041391;
// An error of the tax-period check after which the period is emptied.
inline constexpr uint32_t msgPeriodoNonValido = 0x800423C3;

struct Stato {
    std::map<std::string, Controllo> c;
    std::map<std::string, Combo> combo;
    // The indicator-list service's lists, by combo key, in the service's order.
    std::map<std::string, std::vector<Voce>> servizio;
    std::string tipoChiamante;
    std::set<std::string> moduliAttivi;
    std::map<std::string, std::string> parametriOggetto;
    // Description of an area ("cod_area") or activity ("cod_attivita") code; nothing when it does not decode.
    std::function<std::optional<std::string>(const std::string& campo, const std::string& codice)> decodifica;
    std::vector<Messaggio> messaggi;

    // The control under `chiave`; created with its defaults on first use.
    Controllo& operator[](const std::string& chiave) { return c[chiave]; }
    bool spuntato(const std::string& chiave) const;
    std::string testo(const std::string& chiave) const;
    void imposta(const std::string& chiave, std::string valore) { c[chiave].valore = std::move(valore); }
};

// Every control, combo and label of the form with its starting value, and empty lists.
Stato statoIniziale();

}  // namespace orv::incometransfer
