/*
 * Keeps the command table of orvhost and the helpers its commands share. Source files add their
 * commands through addCommand while the program loads; findCommand and commands then read the same
 * table. The usage and help printers work from a Command's own texts, with detailLine laying out
 * the detail lines. createComponent and requireDatabase turn a missing or empty registry or
 * database file into an error that names the file and the command that fills it.
 */
#include "host/command.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "platform/com/class_registry.h"
#include "platform/settings/registry_store.h"
#include "suite/db/engine.h"

namespace orv::host {

namespace {
// The function-local static is built on first use, so registrations from other source files work
// in whatever order their static initialisers run.
std::vector<Command>& table() {
    static std::vector<Command> t;
    return t;
}
}  // namespace

// The result is always true: it lets a caller initialise a namespace-scope constant, which is what
// makes the registration run at load.
bool addCommand(const Command& command) {
    table().push_back(command);
    return true;
}

// The pointer goes into the table's vector, so a later addCommand may invalidate it. With
// duplicate names the first one added wins.
const Command* findCommand(std::string_view name) {
    for (const Command& c : table())
        if (c.name == name) return &c;
    return nullptr;
}

std::vector<Command> commands() {
    // Sorting a copy leaves the table's order alone, and with it the pointers findCommand has
    // given out.
    std::vector<Command> out = table();
    std::sort(out.begin(), out.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
    return out;
}

int usageError(const Command& command, std::string_view problem) {
    std::cerr << "orvhost " << command.name << ": " << problem << "\nusage: orvhost " << command.usage << "\n";
    if (command.details)
        std::cerr << "'orvhost " << command.name << " --help' lists its flags and arguments.\n";
    return kExitUsage;
}

void printCommandHelp(std::ostream& out, const Command& command) {
    out << "usage: orvhost " << command.usage << "\n\n" << command.summary << "\n";
    if (command.details) out << "\n" << command.details();
}

std::string detailLine(std::string_view word, std::string_view text, size_t column) {
    std::string line = "  " + std::string(word);
    // With column 20, "PROGID" makes a line of 8 characters and gets 12 spaces; a word over 16
    // characters no longer fits and gets just two.
    line += line.size() + 2 <= column ? std::string(column - line.size(), ' ') : "  ";
    return line + std::string(text) + "\n";
}

std::string loginName() {
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return pw->pw_name;
    return {};
}

Variant createComponent(const std::string& progId) {
    try {
        return Variant(CreateObject(progId));
    } catch (const ComError& e) {
        namespace fs = std::filesystem;
        const fs::path file = settings::RegistryStore::defaultPath();
        // The error_code overloads keep a file system failure from throwing here and replacing the
        // ComError being handled.
        std::error_code ec;
        const auto status = fs::status(file, ec);
        std::string problem;
        if (!fs::exists(status)) problem = "non esiste";
        else if (!fs::is_regular_file(status)) problem = "non e' un file";
        else if (fs::file_size(file, ec) == 0 && !ec) problem = "e' vuoto";
        if (!problem.empty())
            throw ComError(e.number(),
                           "impossibile creare l'oggetto " + progId + ": il file del registro " + file.string() + " " +
                               problem + " (lo indica ORV_REGISTRY); orvhost register lo riempie",
                           "orvhost");
        // A class the registry names but cannot provide keeps its own reason (the library, its constructor).
        try {
            // Looked up again only to tell an unknown ProgID from a class that failed to load; if
            // it resolves, the original error is rethrown below.
            clsidFromProgId(progId);
        } catch (const ComError&) {
            throw ComError(e.number(),
                           "impossibile creare l'oggetto " + progId + ": nessuna classe registrata ha questo ProgID "
                           "(orvhost register registra le librerie dei componenti)",
                           "orvhost");
        }
        throw;
    }
}

void openDatabaseReadOnly() { ::setenv("ORV_READ_ONLY", "1", 1); }

void requireDatabase() {
    const std::string setting = db::databaseSetting();
    constexpr std::string_view kSqlite = "sqlite:";
    // Only SQLite settings are checked; any other passes.
    if (!setting.starts_with(kSqlite)) return;
    namespace fs = std::filesystem;
    const fs::path file = setting.substr(kSqlite.size());
    std::error_code ec;
    const bool there = fs::is_regular_file(file, ec);
    if (there && fs::file_size(file, ec) > 0 && !ec) return;
    throw ComError(db::dberr::Connection,
                   "the database " + file.string() + (there ? " is empty" : " does not exist") +
                       " (ORV_DATABASE or --database names it); orvhost init creates it",
                   "orvhost");
}

}  // namespace orv::host
