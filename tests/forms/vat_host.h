// orvhost form ORVURIva.clsUrIva in a child process, as the host tests drive
// it: the input lines on its standard input, the test's user, and the macro
// project library of ORV_MACRO_LIBRARY when one is given.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/forms/maintenance_fixture.h"
#include "tests/host/host_run.h"

namespace orv::test {

inline Outcome runVatForm(std::vector<std::string> args, const std::vector<std::string>& lines, const std::string& macroLibrary = {}) {
    const auto dir = std::filesystem::path(std::getenv("ORV_REGISTRY")).parent_path();
    const auto in = dir / "form.in", out = dir / "form.out", err = dir / "form.err";
    std::ofstream script(in);
    for (const auto& l : lines) script << l << "\n";
    script.close();
    args.insert(args.begin(), {"form", "ORVURIva.clsUrIva"});
    pid_t pid = startOrvhost(args, out, err, [&] {
        int fd = ::open(in.c_str(), O_RDONLY);
        ::dup2(fd, 0);
        ::setenv("ORV_UTENTE", kUser, 1);
        if (!macroLibrary.empty()) ::setenv("ORV_MACRO_LIBRARY", macroLibrary.c_str(), 1);
    });
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

// Input lines: text into a field, a click on a tool of the standard band.
inline std::string textLine(const char* control, const char* value) {
    return std::string(R"({"input":"text","control":")") + control + R"(","value":")" + value + "\"}";
}
inline std::string toolLine(const char* tool) {
    return std::string(R"({"input":"tool","band":"tlbStandard","tool":")") + tool + "\"}";
}

}  // namespace orv::test
