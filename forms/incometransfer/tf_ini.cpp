/*
 * Turns a hand-over into form values in one pass: the parameter bag names an INI file, whose
 * values are read through the supplied reader and merged with the bag's own into the returned
 * entries. Nothing is written to the controls here. The export-box rule is separate and works
 * directly on the form state.
 */
#include "forms/incometransfer/tf_ini.h"

#include <charconv>

#include "platform/com/com_error.h"
#include "platform/com/vb.h"
#include "platform/settings/ini_file.h"

namespace orv::incometransfer {

std::string ReadINI(const std::filesystem::path& FileIni, std::string_view Sezione, std::string_view Variabile) {
    return vb::Trim(settings::GetPrivateProfileString(Sezione, Variabile, "", FileIni));
}

CostantiIni InizializzaCost() {
    // Positional: the order must match the members of CostantiIni, so the seventh name,
    // "Nome_File_Xml", lands in FILE_INI_EXP.
    return {"Redditi", "P_Iva",         "C_Fiscale", "Cod_Azienda", "Anno",
            "Ragione_Sociale", "Nome_File_Xml", "Flag", "Msg_Errore",  "Chiamante"};
}

// Presence alone counts: an empty "FILE_INI" is still in force, though LeggiDatiFileIni then
// returns nothing.
bool ConsegnaInCorso(const std::map<std::string, std::string>& parametri) { return parametri.contains("FILE_INI"); }

std::optional<DatiConsegna> LeggiDatiFileIni(const std::map<std::string, std::string>& parametri, CostantiIni& costanti,
                                             const LettoreIni& leggiIni, const MappaChiamante& mappa) {
    auto valore = [&](const char* k) {
        auto it = parametri.find(k);
        return it == parametri.end() ? std::string() : it->second;
    };
    const std::filesystem::path file = valore("FILE_INI");
    // With the error code, a failed file check yields false instead of throwing.
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    costanti = InizializzaCost();
    const CostantiIni& k = costanti;
    auto leggi = [&](const std::string& chiave) { return leggiIni(file.string(), k.FILE_INI_SECTION_REDDITI, chiave); };
    DatiConsegna d;
    d.controlli["INI_PI"] = leggi(k.FILE_INI_PI_REDDITI);
    d.controlli["INI_CF"] = leggi(k.FILE_INI_CF_REDDITI);
    d.controlli["INI_COD_AZI"] = leggi(k.FILE_INI_AZ_REDDITI);
    // Both ends of the range get the same company, taken from the bag and not from the file.
    d.controlli["cod_azienda_da"] = d.controlli["cod_azienda_a"] = valore("AZIENDA");
    const std::string anno = vb::Trim(valore("ANNO_REDDITI"));
    int n = 0;
    auto [p, e] = std::from_chars(anno.data(), anno.data() + anno.size(), n);
    // Parsing must consume the whole text: "2024x" throws, and so does a missing year.
    if (anno.empty() || e != std::errc{} || p != anno.data() + anno.size())
        throw vbError(vberr::TypeMismatch, "ANNO_REDDITI \"" + anno + "\"", "ORVURTfRedditi");
    // The year before the one handed over: "2024" gives "2023".
    d.controlli["INI_ANNO"] = d.controlli["periodo_anno"] = std::to_string(n - 1);
    d.controlli["des_pathtemp"] = valore("PATH_FILE");
    if (std::string xml = leggi(k.FILE_INI_EXP); !xml.empty()) d.fileXmlExp = std::move(xml);
    d.controlli[mappa(leggi(k.FILE_INI_CHIAMANTE), true)] = "1";
    return d;
}

void RegolaRedditiSole(Stato& s, bool consegna) {
    Controllo& esporta = s["flg_redditi_sole"];
    Controllo& valida = s["flg_valida_xml"];
    Controllo& daZ = s["flg_export_sole_da_z"];
    if (consegna) {
        esporta.valore = "1";
        esporta.abilitato = false;
        daZ.valore = "0";
        daZ.abilitato = false;
        valida.abilitato = true;
    } else if (esporta.valore == "1") {
        valida.abilitato = true;
        daZ.valore = "1";
        daZ.abilitato = false;
        s["frmSole"].visibile = true;
    } else {
        // Unticking the export also clears the validation box, so no tick survives on a disabled
        // control.
        daZ.valore = "0";
        valida.valore = "0";
        valida.abilitato = false;
        daZ.abilitato = false;
        s["frmSole"].visibile = false;
    }
}

}  // namespace orv::incometransfer
