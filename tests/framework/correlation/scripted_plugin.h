// ORVTest.clsPlugInScript: a plug-in of the correlations' plug-in manager whose
// hooks do what the running test scripts: add an error or a warning to the
// caller's lists, or raise. Every hook records its name. Registered in-process
// for this test program; a test lists it in SY_PLUGIN for the class it drives.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orv::test {

inline constexpr const char* kScriptPlugIn = "ORVTest.clsPlugInScript";

enum class HookAction { None, Error, Warning, Raise };

struct PlugInScript {
    static constexpr int32_t kError = 7101;
    static constexpr int32_t kWarning = 7102;
    static constexpr int32_t kRaised = 7103;

    std::map<std::string, HookAction> actions;  // hook name -> what it does
    std::vector<std::string> calls;             // hook names in call order
    int32_t raiseNumber = kRaised;              // what a raising hook raises

    static PlugInScript& current();
    void reset() { *this = PlugInScript{}; }
};

void registerScriptPlugIn();

}  // namespace orv::test
