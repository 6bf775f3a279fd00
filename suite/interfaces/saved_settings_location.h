// Where a print/processing entry's saved settings live, shared by the form
// that reads and deletes the file and the background-run utilities that
// write it: the base folder (PathExport + "Xml_Stampe_Elab", or
// PathExportLIC + "TestCase" for a test case), a company sub-folder
// "<first code>_<company>" when either code is set, and the file
// "<sub-item>_<query>.xml" or the test case's name as it stands. Each name
// put into the path must be a plain file name: a separator, "." or "..", or
// a control character is refused with error 5, so that no name reaches
// outside the folder. The first code is the system information's
// CodPuntoVendita.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/com/com_error.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"

namespace orv::background {

// A saved-settings file larger than this is not read.
inline constexpr std::uintmax_t kMaxSavedSettingsBytes = 4u << 20;
inline constexpr const char* kSavedSettingsRoot = "IMPOSTAZIONI_STAMPE_ELAB";

struct SavedSettingsPlace {
    std::filesystem::path base;    // the base folder
    std::string company;           // the company sub-folder, empty when none
    std::string file;              // the file name
    std::filesystem::path folder() const { return company.empty() ? base : base / company; }
    std::filesystem::path path() const { return folder() / file; }
};

// `name` itself when it is a plain file name; error 5 naming `what` otherwise.
inline const std::string& plainFileName(const std::string& name, const char* what) {
    bool bad = name.empty() || name == "." || name == "..";
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) bad = true;
    if (bad)
        throw ComError(vberr::InvalidCall, std::string(what) + " \"" + name + "\" non e' un semplice nome di file",
                       "ORVUtilitaBKG.clsUtilitaBKG");
    return name;
}

// The place from the elaboration-system object (PathExport, PathExportLIC),
// the system information (Nothing: no company sub-folder), the entry and the test case.
inline SavedSettingsPlace locateSavedSettings(const Variant& elabSystem, const Variant& infoSystem,
                                              const std::string& subVoce, const std::string& codQuery,
                                              const std::string& testCase) {
    SavedSettingsPlace p;
    if (testCase.empty()) {
        p.base = std::filesystem::path(vb::textOf(getProperty(elabSystem, "PathExport"))) / "Xml_Stampe_Elab";
        p.file = plainFileName(subVoce + "_" + codQuery + ".xml", "Il file delle impostazioni");
    } else {
        p.base = std::filesystem::path(vb::textOf(getProperty(elabSystem, "PathExportLIC"))) / "TestCase";
        p.file = plainFileName(testCase, "Il test case");
    }
    if (infoSystem.isObject() && infoSystem.asObject<IUnknown>()) {
        const std::string first = vb::textOf(getProperty(infoSystem, "CodPuntoVendita"));
        const std::string company = vb::textOf(getProperty(infoSystem, "CodAzienda"));
        if (!first.empty() || !company.empty())
            p.company = plainFileName(first + "_" + company, "La cartella dell'azienda");
    }
    return p;
}

}  // namespace orv::background
