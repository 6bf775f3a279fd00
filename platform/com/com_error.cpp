#include "com_error.h"

#include <cstdio>
#include <exception>

namespace orv {

ComError::ComError(int32_t number, std::string description, std::string source)
    : std::runtime_error(description), number_(number),
      description_(std::move(description)), source_(std::move(source)) {}

void ComError::setDescription(std::string d) {
    description_ = std::move(d);
    static_cast<std::runtime_error&>(*this) = std::runtime_error(description_);
}

// The texts of the run-time errors as the Italian run time words them: the
// forms' users read them in their windows.
std::string vbErrorText(int32_t number) {
    switch (number) {
    case 3: return "Return senza GoSub";
    case 5: return "Chiamata di routine o argomento non validi";
    case 6: return "Overflow";
    case 7: return "Memoria esaurita";
    case 9: return "Indice non compreso nell'intervallo";
    case 10: return "Matrice fissa o temporaneamente bloccata";
    case 11: return "Divisione per zero";
    case 13: return "Tipo non corrispondente";
    case 52: return "Nome o numero di file non valido";
    case 53: return "Impossibile trovare il file";
    case 70: return "Autorizzazione negata";
    case 75: return "Errore di accesso al percorso/file";
    case 91: return "Variabile oggetto o variabile del blocco With non impostata";
    case 94: return "Utilizzo non valido di Null";
    case 380: return "Valore della proprietà non valido";
    case 424: return "Necessario oggetto";
    case 429: return "Impossibile creare il componente ActiveX";
    case 438: return "Proprietà o metodo non supportati dall'oggetto";
    case 440: return "Errore di automazione";
    case 449: return "Argomento non facoltativo";
    case 450: return "Numero di argomenti errato o assegnazione di proprietà non valida";
    case 457: return "Questa chiave è già associata ad un elemento dell'insieme";
    default: return {};
    }
}

ComError vbError(int32_t number, const std::string& extra, std::string source) {
    std::string text = vbErrorText(number);
    if (text.empty()) text = "Errore definito dall'applicazione o dall'oggetto";
    if (!extra.empty()) text += ": " + extra;
    return ComError(number, std::move(text), std::move(source));
}

std::string hexNumber(int32_t number) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<uint32_t>(number));
    return buf;
}

ComError currentError() {
    try {
        throw;
    } catch (const ComError& e) {
        return e;
    } catch (const std::exception& e) {
        return ComError(vberr::InvalidCall, e.what());
    } catch (...) {
        return ComError(static_cast<int32_t>(0x80004005), "unknown failure");
    }
}

}  // namespace orv
