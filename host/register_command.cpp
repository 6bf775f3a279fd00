// orvhost register [LIB…] / unregister [LIB…]: self-registration of component
// libraries into the registry file. Without names, every component library
// of the build: the lib*.so files of the lib folder beside the executable.
#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "host/command.h"
#include "platform/com/class_registry.h"
#include "platform/settings/registry_store.h"

namespace orv::host {

namespace {

namespace fs = std::filesystem;

fs::path buildLibDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) throw vbError(vberr::CannotCreateObject, "cannot find the executable's folder", "orvhost");
    fs::path bin = exe.parent_path();
    if (fs::is_directory(bin.parent_path() / "lib")) return bin.parent_path() / "lib";
    return bin;
}

int runOver(std::span<const std::string> args, bool doRegister) {
    const std::string verb = doRegister ? "registered" : "unregistered";
    std::vector<fs::path> libs;
    if (args.empty()) {
        // Libraries of the build that export no entry points are helpers, not components.
        for (const fs::path& p : componentLibraries(buildLibDir()))
            if (isComponentLibrary(p)) libs.push_back(p);
    } else {
        for (const std::string& a : args) libs.emplace_back(a);
        // A library that is not there is found before any registration changes.
        for (const fs::path& lib : libs) {
            std::error_code ec;
            if (!fs::is_regular_file(lib, ec))
                throw vbError(vberr::CannotCreateObject,
                              "the library " + lib.string() + " does not exist or is not a file; nothing was " + verb,
                              "orvhost");
        }
    }
    for (const fs::path& lib : libs) {
        if (doRegister) registerLibrary(lib);
        else unregisterLibrary(lib);
        std::cout << verb << " " << lib.string() << "\n";
    }
    // What this run did, not what the file holds now.
    std::cout << libs.size() << " librar" << (libs.size() == 1 ? "y " : "ies ") << verb
              << (doRegister ? " in " : " from ") << settings::RegistryStore::current().path().string() << "\n";
    return 0;
}

int runRegister(const Arguments& args) { return runOver(args.operands(), true); }
int runUnregister(const Arguments& args) { return runOver(args.operands(), false); }

std::string registerDetails() {
    return detailLine("LIB", "a component library (a lib*.so file) to register; without any, every component "
                             "library of the build (the lib folder beside the bin folder of orvhost)") +
           detailLine("", "the registry file is ORV_REGISTRY, else $XDG_CONFIG_HOME/orv/registry or "
                          "~/.config/orv/registry");
}

std::string unregisterDetails() {
    return detailLine("LIB", "a component library (a lib*.so file) whose classes to remove; without any, every "
                             "component library of the build") +
           detailLine("", "a library that does not exist stops the command before anything is removed");
}

const bool registerAdded = addCommand({"register", "register [LIB...]",
                               "self-registers the named component libraries, or every one of the build",
                               &runRegister, &registerDetails}) &&
                   addCommand({"unregister", "unregister [LIB...]",
                               "removes the registration of the named component libraries, or of every one",
                               &runUnregister, &unregisterDetails});

}  // namespace
}  // namespace orv::host
