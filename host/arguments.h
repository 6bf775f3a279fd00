// The words of a command line after the command's name, read against the
// command's flags. A flag is written "--flag" or, when it takes a value,
// "--flag VALUE" or "--flag=VALUE"; "--" ends the flags and every word after
// it is an operand, as is "-" alone and a word that reads as a negative
// number ("-7", "-1.5"). A flag the command does not have, a value missing
// or given to a flag that takes none, is wrong use: `problem` says which.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv::host {

// One flag of a command: its name ("--lease") and, when it takes a value,
// the word that stands for it in the usage ("SECONDS").
struct Flag {
    std::string_view name;
    std::string_view value = {};
};

struct Parsed;

class Arguments {
public:
    // Whether the flag was given.
    bool has(std::string_view flag) const;
    // The value of the flag, the last one when it was given more than once.
    std::optional<std::string> value(std::string_view flag) const;

    // The operands, in order.
    std::span<const std::string> operands() const { return operands_; }
    size_t size() const { return operands_.size(); }
    bool empty() const { return operands_.empty(); }
    const std::string& operator[](size_t i) const { return operands_[i]; }
    auto begin() const { return operands_.begin(); }
    auto end() const { return operands_.end(); }

    // The flags in the order given, each with its value ("" for one that takes none).
    const std::vector<std::pair<std::string, std::string>>& flags() const { return flags_; }

private:
    friend Parsed parseArguments(std::span<const std::string>, std::span<const Flag>, bool);
    std::vector<std::pair<std::string, std::string>> flags_;
    std::vector<std::string> operands_;
};

struct Parsed {
    Arguments args;
    bool help = false;     // "--help" or "-h" was met among the flags
    std::string problem;   // the first wrong use met, "" when none
};

// Reads `words` against `flags`; "--help" and "-h" are flags of every command.
// With `flagsFirst` the flags end at the first operand, and the words after it
// are operands whatever they look like (the arguments of a late-bound call,
// the command after orvhost's own flags). After the first problem the rest
// is only looked at for a help flag.
Parsed parseArguments(std::span<const std::string> words, std::span<const Flag> flags, bool flagsFirst = false);

}  // namespace orv::host
