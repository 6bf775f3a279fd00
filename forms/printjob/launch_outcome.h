// How a launch of a print/processing form ended, and the words its window
// tells that in (status bar and notice line). Every road out of a launch
// names its outcome here; only a run that was done says that it ended.
#pragma once

#include <string>

namespace orv::printjob {

enum class Esito {
    Eseguita,     // the run was done: what it tells of its work follows
    Accodata,     // the run went to the background server
    Rifiutata,    // a check refused it with a message: the message is the reason
    Annullata,    // the person said no to a question, or left a dialog without an answer
    NonEseguita,  // a step answered False: its errors, if any, are in the list
    Interrotta,   // an error broke it: the error's text is the reason
};

// What the list of the run's errors is called, when a step stopped on errors it listed.
inline constexpr const char* kVedereErrori = "vedere l'elenco degli errori";

// The sentence for an outcome: "Elaborazione" for a processing run, "Stampa"
// for the print modes, then how it ended and, where one is given, why.
std::string testoEsito(bool elaborazione, Esito esito, const std::string& motivo);

}  // namespace orv::printjob
