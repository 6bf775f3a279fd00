// The command table of orvhost. Each command lives in its own source file and
// adds itself to the table when the program loads:
//   static const bool added = orv::host::addCommand({"name", "name ARGS…", "what it does", &run, &details, kFlags});
// A command gets the words after its name, read against its flags
// (arguments.h), and returns the exit status; a
// ComError it raises is printed by main as "error 0x…: description (source)".
#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/arguments.h"
#include "platform/com/variant.h"

namespace orv::host {

struct Command {
    std::string_view name;
    std::string_view usage;
    std::string_view summary;
    int (*run)(const Arguments& args);
    // The command's flags and arguments for `orvhost COMMAND --help`, one
    // "  WORD  what it is" line each; nullptr for a command that takes none.
    std::string (*details)() = nullptr;
    // The flags the command takes; "--help" and "-h" go with every command.
    std::span<const Flag> flags = {};
    // Whether its flags end at the first operand (the words after it are values, whatever they look like).
    bool flagsFirst = false;
};

bool addCommand(const Command& command);
const Command* findCommand(std::string_view name);
// Every command, sorted by name.
std::vector<Command> commands();

// Exit statuses of every command.
inline constexpr int kExitOk = 0;       // everything was done
inline constexpr int kExitFailed = 1;   // something was refused, not found or failed
inline constexpr int kExitUsage = 2;    // wrong use of the command line
inline constexpr int kExitUnavailable = 3;  // orvhost jobs --drain: the database stayed out of use

// Wrong use of a command: prints its usage to stderr and gives exit status 2.
int usageError(const Command& command, std::string_view problem);

// The help of one command: its usage, what it does and its flags and arguments.
void printCommandHelp(std::ostream& out, const Command& command);

// A line of a command's details: "  WORD" padded to `column`, then the text.
std::string detailLine(std::string_view word, std::string_view text, size_t column = 20);

// The login name from the system's user database (the effective user), "" when it has none.
std::string loginName();

// A component by ProgID. When the class is unknown because the registry file
// is missing, empty or not a file, the error names the file and says that
// `orvhost register` fills it.
Variant createComponent(const std::string& progId);

// For a command that only reads: the database is opened read-only from now
// on (db::readOnlyRequested), so nothing is written to it or beside it.
void openDatabaseReadOnly();

// Raises unless the database in force can be used as it is: a SQLite file
// that is missing or empty is not created here; the error names it and says
// that `orvhost init` creates it.
void requireDatabase();

}  // namespace orv::host
