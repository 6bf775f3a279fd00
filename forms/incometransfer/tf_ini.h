// The hand-over from the external tax product: the INI file it names in the
// caller's bag (section "Redditi"), the values the form takes over from it
// and from the bag, and the rule of the three export boxes, which locks the
// export on while a hand-over is in force.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "forms/incometransfer/tf_state.h"

namespace orv::incometransfer {

// The value of `Variabile` in `Sezione` of `FileIni` without the blanks around it;
// empty for a missing file, section or key. The value is read whole.
std::string ReadINI(const std::filesystem::path& FileIni, std::string_view Sezione, std::string_view Variabile);

// The names of the hand-over file's section and keys.
struct CostantiIni {
    std::string FILE_INI_SECTION_REDDITI, FILE_INI_PI_REDDITI, FILE_INI_CF_REDDITI, FILE_INI_AZ_REDDITI,
        FILE_INI_AN_REDDITI, FILE_INI_RS_REDDITI, FILE_INI_EXP, FILE_INI_FLG, FILE_INI_MSG_ERR, FILE_INI_CHIAMANTE;
};
CostantiIni InizializzaCost();

// What a hand-over sets: controls-bag entries, and "FILE_XML_EXP" for the parameter bag.
struct DatiConsegna {
    std::map<std::string, std::string> controlli;
    std::optional<std::string> fileXmlExp;
};

// The income utility's mapping of a caller name to the controls-bag entry set to "1".
using MappaChiamante = std::function<std::string(const std::string& chiamante, bool)>;
// The reader of one value of the hand-over file: the entry class's ReadINI.
using LettoreIni = std::function<std::string(const std::string& file, const std::string& sezione, const std::string& variabile)>;

// The hand-over is in force when the parameter bag holds "FILE_INI".
bool ConsegnaInCorso(const std::map<std::string, std::string>& parametri);

// Reads the hand-over named by the bag's "FILE_INI" with `leggi`; nothing when no file is there.
// Once the file is found, `costanti` takes the names of InizializzaCost and the reads use them.
// Throws a type-mismatch error for an "ANNO_REDDITI" that is not a whole number.
std::optional<DatiConsegna> LeggiDatiFileIni(const std::map<std::string, std::string>& parametri, CostantiIni& costanti,
                                             const LettoreIni& leggiIni, const MappaChiamante& mappa);

// The export boxes: `consegna` tells whether a hand-over is in force.
void RegolaRedditiSole(Stato& s, bool consegna);

}  // namespace orv::incometransfer
