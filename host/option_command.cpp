// orvhost option [--general] NAME [VALUE]: the menu's options as the shell's
// options window keeps them. A user option (SY_OPZIONI_UTENTE) belongs to the
// session's user (ORV_UTENTE, else the login name), a general one
// (SY_OPZIONI_GENERALI) to everybody: salva_impostazioni_stampe_elab ("1":
// the print/processing windows keep their settings) and modalita_testcase
// ("1": the test-case menu shows). Without VALUE the stored value is printed.
#include <iostream>
#include <string>
#include <vector>

#include "host/command.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"
#include "suite/db/engine.h"
#include "suite/db/work_unit.h"

namespace orv::host {

namespace {

constexpr Flag kOptionFlags[] = {{"--general"}};
// Both limits are compared with std::string sizes, so they count bytes: an accented letter in
// UTF-8 takes two of the 40 or 80.
constexpr size_t kNameWidth = 40, kValueWidth = 80;  // the columns of the option tables

// One word reads the option, two words write it. The words are checked before the database or any
// component is touched, so wrong use gives a usage error even where no database is set.
int runOption(const Arguments& args) {
    const Command& self = *findCommand("option");
    const std::vector<std::string> words(args.begin(), args.end());
    const bool general = args.has("--general");
    if (words.empty() || words.size() > 2) return usageError(self, "an option's name is needed, and at most one value");
    const std::string& name = words[0];
    // A leading dash is refused too, so no stored name can look like a flag.
    if (name.empty() || name.size() > kNameWidth || name.front() == '-')
        return usageError(self, "the option's name must have 1 to 40 characters");
    if (words.size() == 2 && words[1].size() > kValueWidth)
        return usageError(self, "the option's value may have at most 80 characters");
    requireDatabase();
    std::string utente;
    if (!general) {
        Variant info = createComponent("ORVSystem.clsInfoSystem");
        utente = vb::Trim(vb::CStr(getProperty(info, "CodUtente")));
        // Thrown before any statement runs; main prints it and returns kExitFailed.
        if (utente.empty()) throw ComError(vberr::InvalidCall, "la sessione non ha un utente (ORV_UTENTE)", "orvhost");
    }
    const std::string table = general ? "SY_OPZIONI_GENERALI" : "SY_OPZIONI_UTENTE";
    const std::string where = general ? "cod_opzione = ?" : "cod_utente = ? AND cod_opzione = ?";
    // The values must follow the placeholders of `where`: the user, then the name, or the name
    // alone with --general.
    std::vector<Variant> key;
    if (!general) key.emplace_back(utente);
    key.emplace_back(name);
    auto conn = db::connect(db::databaseSetting());
    if (words.size() == 1) {
        auto rows = conn->query("SELECT des_valore FROM " + table + " WHERE " + where, key);
        const bool found = rows->next();
        const std::string value = found ? vb::textOf(rows->value(0)) : std::string();
        while (rows->next()) {
        }
        // An option without a row is no error and exits with kExitOk. A row holding an empty text
        // prints "NAME = " instead, so the two cases stay distinguishable.
        if (!found) {
            std::cout << name << ": nessun valore\n";
            return kExitOk;
        }
        std::cout << name << " = " << value << "\n";
        return kExitOk;
    }
    // Adding the value after the key gives the column order of both INSERTs: user, name, value, or
    // name, value with --general.
    std::vector<Variant> row = key;
    row.emplace_back(words[1]);
    // A value is replaced by deleting its row and inserting a new one, which also works when no
    // row existed. Both statements belong to one unit, and keep() is reached only after both
    // succeed; an exception from the INSERT leaves the scope without it.
    db::WorkUnit unit(*conn, "orv_option");
    conn->execute("DELETE FROM " + table + " WHERE " + where, key);
    conn->execute(general ? "INSERT INTO SY_OPZIONI_GENERALI (cod_opzione, des_valore) VALUES (?, ?)"
                          : "INSERT INTO SY_OPZIONI_UTENTE (cod_utente, cod_opzione, des_valore) VALUES (?, ?, ?)",
                  row);
    unit.keep();
    std::cout << name << " = " << words[1] << (general ? " (per tutti gli utenti)\n" : " (utente " + utente + ")\n");
    return kExitOk;
}

// Initialising this constant registers the command before main looks it up. The name must stay
// equal to the one runOption passes to findCommand, whose result it dereferences unchecked.
const bool optionAdded = addCommand(
    {"option", "option [--general] NAME [VALUE]",
     "shows or sets an option of the menu for the session's user (or, with --general, for everybody)", &runOption, [] {
         return detailLine("--general", "the general option (SY_OPZIONI_GENERALI) instead of the user's") +
                detailLine("NAME", "the option: salva_impostazioni_stampe_elab (user: \"1\" keeps the settings of "
                                   "the print windows), modalita_testcase (general: \"1\" shows the test-case menu)") +
                detailLine("VALUE", "the value to store; without it the stored value is shown");
     },
     kOptionFlags});

}  // namespace
}  // namespace orv::host
