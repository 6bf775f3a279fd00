#include "class_registry.h"

#include <dlfcn.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/settings/registry_store.h"

namespace orv {

namespace fs = std::filesystem;

namespace {

std::string folded(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

[[noreturn]] void cannotCreate(const std::string& what) {
    throw vbError(vberr::CannotCreateObject, what);
}

struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// Process-wide state: the platform's own classes, loaded libraries and the
// factories already asked for. Libraries stay loaded for the process's life.
struct State {
    std::mutex mu;
    std::unordered_map<std::string, Guid> builtinByProgId;  // folded ProgID
    std::unordered_map<Guid, Ref<IClassFactory>> builtins;
    std::map<std::string, void*> libraries;  // path -> dlopen handle
    // Factories already asked for, with the library they came from: one is
    // used again only while the registry still names that library.
    std::unordered_map<Guid, std::pair<std::string, Ref<IClassFactory>>> factories;
    // Registry values already looked up, for the snapshot of the file they came
    // from: a new snapshot (the file changed) starts afresh.
    std::shared_ptr<const settings::RegistryTree> seen;
    std::unordered_map<std::string, std::optional<std::string>> values;
    // The factory each ProgID (as spelt by its callers) led to, for the same
    // snapshot: a creation seen before costs no key text and no look-up.
    std::unordered_map<std::string, Ref<IClassFactory>, TextHash, std::equal_to<>> byProgId;
};

State& state() {
    static State s;
    return s;
}

// The default value of a registry key. A key not found is looked for again in
// the file itself, which another process may have written an instant ago.
std::optional<std::string> registryValue(const std::string& key, bool again = true) {
    auto& store = settings::RegistryStore::current();
    auto tree = store.read();
    State& s = state();
    std::unique_lock lock(s.mu);
    if (s.seen != tree) {
        s.seen = tree;
        s.values.clear();
        s.byProgId.clear();
    }
    auto it = s.values.find(key);
    if (it == s.values.end()) it = s.values.emplace(key, tree->get(key, {})).first;
    if (it->second || !again) return it->second;
    lock.unlock();
    store.refresh();
    return registryValue(key, false);
}

void* openLibrary(const std::string& path) {
    State& s = state();
    std::lock_guard lock(s.mu);
    if (auto it = s.libraries.find(path); it != s.libraries.end()) return it->second;
    void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* e = ::dlerror();
        cannotCreate(e ? e : ("cannot load " + path));
    }
    s.libraries.emplace(path, h);
    return h;
}

void* symbol(void* lib, const char* name) {
    ::dlerror();
    return ::dlsym(lib, name);
}

}  // namespace

std::string progIdKey(std::string_view progId) {
    return std::string(kClassesRoot) + "\\" + std::string(progId);
}

std::string clsidKey(const Guid& clsid) { return std::string(kClassesRoot) + "\\CLSID\\" + clsid.str(); }

std::string categoryKey(const Guid& clsid, const Guid& catid) {
    return clsidKey(clsid) + "\\" + std::string(kImplementedCategories) + "\\" + catid.str();
}

std::vector<CategoryMember> classesImplementing(const Guid& catid) {
    const auto tree = settings::RegistryStore::current().read();
    const std::string classes = std::string(kClassesRoot) + "\\CLSID";
    std::vector<CategoryMember> out;
    for (const std::string& name : tree->subkeys(classes)) {
        Guid clsid;
        if (!Guid::tryParse(name, clsid)) continue;
        auto value = tree->get(categoryKey(clsid, catid));
        auto progId = tree->get(clsidKey(clsid) + "\\ProgID");
        if (value && progId && !progId->empty()) out.push_back({*progId, *value});
    }
    std::sort(out.begin(), out.end(),
              [](const CategoryMember& a, const CategoryMember& b) { return folded(a.progId) < folded(b.progId); });
    return out;
}

bool registerBuiltinClass(const ClassEntry& entry) {
    const ClassInfo& info = entry.info();
    State& s = state();
    std::lock_guard lock(s.mu);
    s.builtins[info.clsid()] = makeClassFactory(entry);
    if (!info.progId().empty()) s.builtinByProgId[folded(info.progId())] = info.clsid();
    s.byProgId.clear();
    return true;
}

Guid clsidFromProgId(std::string_view progId) {
    if (progId.empty()) cannotCreate("empty ProgID");
    {
        State& s = state();
        std::lock_guard lock(s.mu);
        if (auto it = s.builtinByProgId.find(folded(progId)); it != s.builtinByProgId.end()) return it->second;
    }
    // A ProgID that could not name a key is simply not registered.
    if (progId.find_first_of("\\\r\n") != std::string_view::npos) cannotCreate(std::string(progId));
    auto text = registryValue(progIdKey(progId) + "\\CLSID");
    Guid clsid;
    if (!text || !Guid::tryParse(*text, clsid)) cannotCreate(std::string(progId));
    return clsid;
}

Ref<IClassFactory> getClassObject(const Guid& clsid) {
    State& s = state();
    {
        std::lock_guard lock(s.mu);
        if (auto it = s.builtins.find(clsid); it != s.builtins.end()) return it->second;
    }
    auto path = registryValue(clsidKey(clsid) + "\\InprocServer32");
    if (!path || path->empty()) cannotCreate("class " + clsid.str() + " is not registered");
    {
        std::lock_guard lock(s.mu);
        if (auto it = s.factories.find(clsid); it != s.factories.end() && it->second.first == *path)
            return it->second.second;
    }
    void* lib = openLibrary(*path);
    auto get = reinterpret_cast<DllGetClassObjectFn>(symbol(lib, "DllGetClassObject"));
    if (!get) cannotCreate(*path + " exports no DllGetClassObject");
    void* out = nullptr;
    int32_t rc = get(&clsid, &IClassFactory::iid, &out);
    if (rc == kClassNotAvailable || rc == kNoInterface || (rc == kOk && !out)) {
        takeErrorInfo(rc, *path);  // drop the stored error: the plain 429 says it better
        cannotCreate("class " + clsid.str() + " is not in " + *path);
    }
    if (rc != kOk) throw takeErrorInfo(rc, *path);
    auto factory = Ref<IClassFactory>::adopt(static_cast<IClassFactory*>(out));
    std::lock_guard lock(s.mu);
    s.factories[clsid] = {*path, factory};
    return factory;
}

Ref<IUnknown> CreateObjectByClsid(const Guid& clsid) {
    auto obj = getClassObject(clsid)->createInstance();
    if (!obj) cannotCreate("class " + clsid.str() + " made no object");
    return obj;
}

namespace {
// The factory a ProgID led to while the registry's snapshot is `tree`, if known.
Ref<IClassFactory> knownFactory(std::string_view progId, const std::shared_ptr<const settings::RegistryTree>& tree) {
    State& s = state();
    std::lock_guard lock(s.mu);
    if (s.seen != tree) {
        s.seen = tree;
        s.values.clear();
        s.byProgId.clear();
        return {};
    }
    auto it = s.byProgId.find(progId);
    return it == s.byProgId.end() ? Ref<IClassFactory>() : it->second;
}
}  // namespace

Ref<IUnknown> CreateObject(std::string_view progId) {
    auto tree = settings::RegistryStore::current().read();
    if (Ref<IClassFactory> f = knownFactory(progId, tree)) {
        auto obj = f->createInstance();
        if (!obj) cannotCreate("class of " + std::string(progId) + " made no object");
        return obj;
    }
    Guid clsid = clsidFromProgId(progId);
    try {
        Ref<IClassFactory> factory = getClassObject(clsid);
        auto obj = factory->createInstance();
        if (!obj) cannotCreate("class " + clsid.str() + " made no object");
        State& s = state();
        std::lock_guard lock(s.mu);
        if (s.seen == tree) s.byProgId.emplace(std::string(progId), factory);
        return obj;
    } catch (ComError& e) {
        // A class the registry names but cannot provide: say which ProgID was asked for.
        if (e.number() == vberr::CannotCreateObject && e.description().find(progId) == std::string::npos)
            e.setDescription(e.description() + " (" + std::string(progId) + ")");
        throw;
    }
}

const ClassInfo& classInfoOf(std::string_view progId) {
    const ClassInfo* info = getClassObject(clsidFromProgId(progId))->classInfo();
    if (!info) throw vbError(vberr::MemberNotSupported, std::string(progId) + " has no type library");
    return *info;
}

namespace {
void runEntry(const fs::path& library, const char* name) {
    std::string path = fs::absolute(library).lexically_normal().string();
    void* lib = openLibrary(path);
    auto fn = reinterpret_cast<DllRegisterServerFn>(symbol(lib, name));
    if (!fn) cannotCreate(path + " exports no " + name);
    int32_t rc = fn();
    if (rc != kOk) throw takeErrorInfo(rc, path);
}
}  // namespace

void registerLibrary(const fs::path& library) { runEntry(library, "DllRegisterServer"); }
void unregisterLibrary(const fs::path& library) { runEntry(library, "DllUnregisterServer"); }

bool isComponentLibrary(const fs::path& library) {
    std::string path = fs::absolute(library).lexically_normal().string();
    return symbol(openLibrary(path), "DllRegisterServer") != nullptr;
}

std::vector<fs::path> componentLibraries(const fs::path& libDir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(libDir, ec)) {
        std::string name = e.path().filename().string();
        if (name.size() > 6 && name.rfind("lib", 0) == 0 && name.ends_with(".so") && name != "libORVPlatform.so" &&
            e.is_regular_file())
            out.push_back(fs::absolute(e.path()).lexically_normal());
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace orv
