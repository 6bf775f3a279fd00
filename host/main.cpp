// orvhost: the command line that stands in for the suite's shell.
//   orvhost [--database URI] COMMAND ARGS…
//   orvhost help [COMMAND], orvhost --help, orvhost COMMAND --help (or -h), orvhost --version
// --database sets ORV_DATABASE for the commands that open the company database.
// orvhost's own flags and each command's are read alike (arguments.h), each
// command's from the table of flags it registered.
// Without USER (a service, a cron job, a container) the login name comes from
// the system's user database, so the components see the user orvhost runs as.
// Exit statuses: 0 done, 1 something refused, not found or failed, 2 wrong use,
// 3 (orvhost jobs --drain) the database stayed out of use.
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/command.h"
#include "platform/com/com_error.h"
#include "suite/db/setting.h"

namespace {

void printUsage(std::ostream& out) {
    out << "usage: orvhost [--database URI] COMMAND ARGS...\n       orvhost help [COMMAND] | --help | --version\n\n"
           "commands:\n";
    for (const auto& c : orv::host::commands()) out << "  " << c.usage << "\n      " << c.summary << "\n";
    out << "\n'orvhost COMMAND --help' (or -h) shows one command's use.\n"
           "\nexit status:\n  0  done\n  1  something was refused, not found or failed (a document not imported, "
           "a record not found, an error)\n  2  wrong use of the command line\n"
           "  3  orvhost jobs --drain: the database stayed out of use for 30 s of waiting\n";
}

int unknownCommand(const std::string& name) {
    std::cerr << "orvhost: unknown command " << name << "\n";
    printUsage(std::cerr);
    return orv::host::kExitUsage;
}

// --database VALUE: a setting of either form becomes ORV_DATABASE; another is wrong use, said here.
bool databaseOption(const std::string& value) {
    if (const std::string problem = orv::db::settingProblem(value); !problem.empty()) {
        std::cerr << "orvhost: --database: " << problem << "\n";
        printUsage(std::cerr);
        return false;
    }
    ::setenv("ORV_DATABASE", value.c_str(), 1);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    if (const char* user = std::getenv("USER"); !user || !*user) {
        const std::string login = orv::host::loginName();
        if (!login.empty()) ::setenv("USER", login.c_str(), 1);
    }
    // orvhost's own flags come before the command; the command's words are read against its own.
    constexpr orv::host::Flag kHostFlags[] = {{"--database", "URI"}, {"--version"}};
    const orv::host::Parsed own = orv::host::parseArguments(words, kHostFlags, true);
    if (!own.problem.empty()) {
        std::cerr << "orvhost: " << own.problem
                  << (own.problem.starts_with("--database") ? ": a database setting (sqlite:PATH or a PostgreSQL URI)"
                                                            : "")
                  << "\n";
        printUsage(std::cerr);
        return orv::host::kExitUsage;
    }
    if (own.help) {
        printUsage(std::cout);
        return orv::host::kExitOk;
    }
    if (own.args.has("--version")) {
        std::cout << "orvhost " << ORV_VERSION << "\n";
        return orv::host::kExitOk;
    }
    if (const auto database = own.args.value("--database"); database && !databaseOption(*database))
        return orv::host::kExitUsage;
    words.assign(own.args.begin(), own.args.end());
    if (words.empty()) {
        printUsage(std::cerr);
        return orv::host::kExitUsage;
    }
    if (words[0] == "help") {
        if (words.size() == 1) {
            printUsage(std::cout);
            return orv::host::kExitOk;
        }
        const orv::host::Command* c = orv::host::findCommand(words[1]);
        if (!c) return unknownCommand(words[1]);
        if (words.size() > 2) {
            std::cerr << "orvhost help: one command at most\n";
            printUsage(std::cerr);
            return orv::host::kExitUsage;
        }
        orv::host::printCommandHelp(std::cout, *c);
        return orv::host::kExitOk;
    }
    const orv::host::Command* command = orv::host::findCommand(words[0]);
    if (!command) return unknownCommand(words[0]);
    const orv::host::Parsed parsed =
        orv::host::parseArguments(std::span<const std::string>(words).subspan(1), command->flags, command->flagsFirst);
    // A command's own help comes before any of its work, and before any wrong use of its flags.
    if (parsed.help) {
        orv::host::printCommandHelp(std::cout, *command);
        return orv::host::kExitOk;
    }
    if (!parsed.problem.empty()) return orv::host::usageError(*command, parsed.problem);
    const orv::host::Arguments& args = parsed.args;
    try {
        return command->run(args);
    } catch (const orv::ComError& e) {
        std::cerr << "error " << orv::hexNumber(e.number()) << ": " << e.description() << " (" << e.source() << ")\n";
    } catch (const std::exception& e) {
        std::cerr << "error " << orv::hexNumber(static_cast<int32_t>(0x80004005)) << ": " << e.what() << " ()\n";
    }
    return orv::host::kExitFailed;
}
