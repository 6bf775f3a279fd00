#include "tests/support/components.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "platform/com/class_registry.h"
#include "platform/settings/registry_store.h"
#include "tests/support/paths.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;
using settings::RegistryStore;
using settings::RegistryTree;

// What registering the build's libraries into an empty registry file gave,
// saved under the build tree: the identity of the libraries it came from,
// the component libraries among them and the registry file's text.
struct Registration {
    std::string libraries;  // one line per library file: name, size, time of last change
    std::vector<fs::path> components;
    std::string registry;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// Every file of the build's lib folder, the platform's own included (its
// code writes the entries), so a library relinked gives another identity.
std::string libraryIdentity() {
    std::vector<std::string> lines;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(buildLibDir(), ec)) {
        if (!e.is_regular_file()) continue;
        auto when = fs::last_write_time(e.path(), ec).time_since_epoch().count();
        lines.push_back(e.path().filename().string() + " " + std::to_string(e.file_size(ec)) + " " +
                        std::to_string(when) + "\n");
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const auto& l : lines) out += l;
    return out;
}

fs::path savedFolder(const std::string& libraries) {
    return buildDir() / "test-cache" / ("registration-" + std::to_string(std::hash<std::string>{}(libraries)));
}

std::optional<Registration> loadSaved(const std::string& libraries) {
    const fs::path dir = savedFolder(libraries);
    if (!fs::exists(dir / "registry") || slurp(dir / "libraries") != libraries) return std::nullopt;
    Registration r{libraries, {}, slurp(dir / "registry")};
    std::istringstream list(slurp(dir / "components"));
    for (std::string line; std::getline(list, line);)
        if (!line.empty()) r.components.emplace_back(line);
    return r;
}

// Written in a folder of its own and renamed into place whole, so that a
// process reading it never sees half of it; the first of several writers wins.
void save(const Registration& r) {
    const fs::path dir = savedFolder(r.libraries);
    std::error_code ec;
    fs::create_directories(dir.parent_path(), ec);
    const fs::path tmp = dir.string() + ".tmp" + std::to_string(::getpid());
    fs::create_directories(tmp, ec);
    std::string components;
    for (const auto& c : r.components) components += c.string() + "\n";
    writeFile(tmp / "libraries", r.libraries);
    writeFile(tmp / "components", components);
    writeFile(tmp / "registry", r.registry);
    fs::rename(tmp, dir, ec);
    if (ec) fs::remove_all(tmp, ec);
}

}  // namespace

std::filesystem::path buildLibDir() { return buildDir() / "lib"; }
std::filesystem::path orvhostPath() { return buildDir() / "bin" / "orvhost"; }

// Loading every library of the build and running its registration costs a
// test process more than most tests take: an empty registry file (each test
// process starts with one) is given the entries saved by the first process
// that registered these same libraries instead. A registry file that already
// holds other entries is registered into as before.
std::vector<std::filesystem::path> registerBuiltComponents() {
    const std::string libraries = libraryIdentity();
    const std::string empty = RegistryTree{}.serialize();
    RegistryStore& store = RegistryStore::current();
    if (auto saved = loadSaved(libraries)) {
        bool done = false;
        store.update([&](RegistryTree& t) {
            const std::string now = t.serialize();
            if (now == empty) t = RegistryTree::parse(saved->registry);
            done = now == empty || now == saved->registry;
        });
        if (done) return saved->components;
    }
    const bool fresh = store.read()->serialize() == empty;
    std::vector<std::filesystem::path> done;
    for (const auto& lib : componentLibraries(buildLibDir())) {
        if (!isComponentLibrary(lib)) continue;
        registerLibrary(lib);
        done.push_back(lib);
    }
    if (fresh && libraryIdentity() == libraries) save({libraries, done, store.read()->serialize()});
    return done;
}

}  // namespace orv::test
