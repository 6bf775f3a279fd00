#include "forms/printjob/launch_outcome.h"

#include <string_view>

namespace orv::printjob {

namespace {
struct Frase {
    Esito esito;
    std::string_view come;  // after the noun
    bool conMotivo;         // the reason follows, after a colon
};
constexpr Frase kFrasi[] = {
    {Esito::Eseguita, "terminata", true},      {Esito::Accodata, "accodata", true},
    {Esito::Rifiutata, "non eseguita", true},   {Esito::Annullata, "annullata", false},
    {Esito::NonEseguita, "non eseguita", true}, {Esito::Interrotta, "interrotta", true},
};

// A reason as one clause: its own line breaks become spaces, its closing full stop goes.
std::string clausola(std::string t) {
    for (char& c : t)
        if (c == '\r' || c == '\n') c = ' ';
    while (!t.empty() && (t.back() == ' ' || t.back() == '.')) t.pop_back();
    while (!t.empty() && t.front() == ' ') t.erase(t.begin());
    return t;
}
}  // namespace

std::string testoEsito(bool elaborazione, Esito esito, const std::string& motivo) {
    std::string text = elaborazione ? "Elaborazione " : "Stampa ";
    for (const Frase& f : kFrasi) {
        if (f.esito != esito) continue;
        // A queued run is told with the message that said so, when there was one.
        if (esito == Esito::Accodata && !clausola(motivo).empty()) return clausola(motivo) + ".";
        text += f.come;
        if (const std::string m = clausola(motivo); f.conMotivo && !m.empty()) text += ": " + m;
        return text + ".";
    }
    return text;
}

}  // namespace orv::printjob
