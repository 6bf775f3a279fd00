// The macro project of the form tests: the recording macro library (a real
// shared library, loaded by the macro activator through dlopen), its rules
// (ORV_TEST_MACRO) and the log of the events it received (ORV_TEST_MACRO_LOG,
// beside the test's private registry file).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/components.h"

namespace orv::test {

inline std::filesystem::path macroLibrary(const char* name = "recording_macro") {
    return buildLibDir() / ("liborv_test_" + std::string(name) + ".so");
}
inline std::filesystem::path macroLog() {
    return std::filesystem::path(std::getenv("ORV_REGISTRY")).parent_path() / "macro.log";
}
// Sets the rules of the next project and starts a new log.
inline void macroRules(const std::string& rules) {
    ::setenv("ORV_TEST_MACRO", rules.c_str(), 1);
    ::setenv("ORV_TEST_MACRO_LOG", macroLog().c_str(), 1);
    std::filesystem::remove(macroLog());
}
// The log's lines: "DISPID NAME arg|arg|…".
inline std::vector<std::string> macroEvents() {
    std::vector<std::string> out;
    std::ifstream in(macroLog());
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}
// The names of the events logged, in order.
inline std::vector<std::string> macroEventNames() {
    std::vector<std::string> out;
    for (const std::string& l : macroEvents()) {
        const size_t a = l.find(' '), b = l.find(' ', a + 1);
        out.push_back(l.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1));
    }
    return out;
}

}  // namespace orv::test
