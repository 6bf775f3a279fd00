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
std::vector<Command>& table() {
    static std::vector<Command> t;
    return t;
}
}  // namespace

bool addCommand(const Command& command) {
    table().push_back(command);
    return true;
}

const Command* findCommand(std::string_view name) {
    for (const Command& c : table())
        if (c.name == name) return &c;
    return nullptr;
}

std::vector<Command> commands() {
    std::vector<Command> out = table();
    std::sort(out.begin(), out.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
    return out;
}

int usageError(const Command& command, std::string_view problem) {
    std::cerr << "orvhost " << command.name << ": " << problem << "\nusage: orvhost " << command.usage << "\n";
    return kExitUsage;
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
        std::error_code ec;
        const auto status = fs::status(file, ec);
        std::string problem;
        if (!fs::exists(status)) problem = "does not exist";
        else if (!fs::is_regular_file(status)) problem = "is not a file";
        else if (fs::file_size(file, ec) == 0 && !ec) problem = "is empty";
        if (problem.empty()) throw;
        throw ComError(e.number(),
                       "can't create object " + progId + ": the registry file " + file.string() + " " + problem +
                           " (ORV_REGISTRY names it); orvhost register fills it",
                       "orvhost");
    }
}

void openDatabaseReadOnly() { ::setenv("ORV_READ_ONLY", "1", 1); }

void requireDatabase() {
    const std::string setting = db::databaseSetting();
    constexpr std::string_view kSqlite = "sqlite:";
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
