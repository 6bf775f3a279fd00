#include "host/arguments.h"

#include <algorithm>
#include <cctype>

namespace orv::host {

namespace {

bool isHelp(std::string_view word) { return word == "--help" || word == "-h"; }

// A word the flags leave alone: "-" (standard input) and a negative number.
bool isOperand(std::string_view word) {
    if (!word.starts_with('-') || word == "-") return true;
    return word.size() > 1 && (std::isdigit(static_cast<unsigned char>(word[1])) || word[1] == '.');
}

}  // namespace

bool Arguments::has(std::string_view flag) const {
    return std::ranges::any_of(flags_, [&](const auto& f) { return f.first == flag; });
}

std::optional<std::string> Arguments::value(std::string_view flag) const {
    for (auto it = flags_.rbegin(); it != flags_.rend(); ++it)
        if (it->first == flag) return it->second;
    return std::nullopt;
}

Parsed parseArguments(std::span<const std::string> words, std::span<const Flag> flags, bool flagsFirst) {
    Parsed p;
    // After the first problem the words are only looked at for a help flag.
    auto fail = [&p](std::string problem) {
        if (p.problem.empty()) p.problem = std::move(problem);
    };
    bool flagsEnded = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (flagsEnded || isOperand(word)) {
            if (p.problem.empty()) p.args.operands_.push_back(word);
            flagsEnded = flagsEnded || flagsFirst;
            continue;
        }
        if (word == "--") {
            flagsEnded = true;
            continue;
        }
        if (isHelp(word)) {
            p.help = true;
            continue;
        }
        const size_t equals = word.find('=');
        const std::string name = word.substr(0, equals);
        const auto flag = std::ranges::find(flags, name, &Flag::name);
        if (flag == flags.end()) {
            std::string problem = "unknown option " + name;
            if (flags.empty()) problem += " (it takes none; a name that begins with - goes after --)";
            else {
                problem += "; the options are:";
                for (const Flag& f : flags) problem += " " + std::string(f.name);
            }
            fail(problem);
            continue;
        }
        const std::string needs = name + " needs a value (" + std::string(flag->value) + ")";
        if (flag->value.empty()) {
            if (equals != std::string::npos) fail(name + " takes no value");
            else p.args.flags_.emplace_back(name, "");
        } else if (equals != std::string::npos) {
            if (equals + 1 == word.size()) fail(needs);
            else p.args.flags_.emplace_back(name, word.substr(equals + 1));
        } else {
            // The next word is the value, unless it is missing or another flag.
            if (i + 1 >= words.size() || words[i + 1].empty() || !isOperand(words[i + 1])) fail(needs);
            else p.args.flags_.emplace_back(name, words[++i]);
        }
    }
    return p;
}

}  // namespace orv::host
