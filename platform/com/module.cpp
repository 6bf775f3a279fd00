#include "module.h"

#include <dlfcn.h>

#include <filesystem>
#include <optional>

#include "class_registry.h"
#include "platform/settings/registry_store.h"

namespace orv {

namespace {

thread_local std::optional<ComError> t_lastError;

class ClassFactory : public ComObject<IClassFactory> {
public:
    explicit ClassFactory(const ClassEntry& e) : entry_(e) {}
    Ref<IUnknown> createInstance() override { return entry_.create(); }
    const ClassInfo* classInfo() noexcept override { return entry_.info ? &entry_.info() : nullptr; }

private:
    ClassEntry entry_;
};

// Runs `body`, turning an error into its number and the stored error info.
template <class F>
int32_t guarded(F&& body) noexcept {
    try {
        body();
        return kOk;
    } catch (const ComError& e) {
        setErrorInfo(e);
        return e.number() == kOk ? static_cast<int32_t>(0x80004005) : e.number();
    } catch (const std::exception& e) {
        ComError err(static_cast<int32_t>(0x80004005), e.what());
        setErrorInfo(err);
        return err.number();
    } catch (...) {
        ComError err(static_cast<int32_t>(0x80004005), "unknown failure");
        setErrorInfo(err);
        return err.number();
    }
}

}  // namespace

void setErrorInfo(const ComError& e) { t_lastError = e; }

ComError takeErrorInfo(int32_t number, const std::string& source) {
    std::optional<ComError> e = std::exchange(t_lastError, std::nullopt);
    if (e && e->number() == number) return *e;
    std::string text = vbErrorText(number);
    return ComError(number, text.empty() ? "Errore di automazione " + hexNumber(number) : text, source);
}

Ref<IClassFactory> makeClassFactory(const ClassEntry& entry) {
    return query<IClassFactory>(make<ClassFactory>(entry));
}

Module::Module(std::initializer_list<ClassEntry> classes) : classes_(classes) {}

Module::Module(std::initializer_list<ClassEntry> classes, const std::vector<ClassEntry>& more) : classes_(classes) {
    classes_.insert(classes_.end(), more.begin(), more.end());
}

std::string Module::libraryPath() const {
    Dl_info info{};
    if (!::dladdr(static_cast<const void*>(this), &info) || !info.dli_fname || !*info.dli_fname)
        throw vbError(vberr::CannotCreateObject, "cannot find the library of a module");
    std::error_code ec;
    auto p = std::filesystem::weakly_canonical(std::filesystem::absolute(info.dli_fname), ec);
    return ec ? std::string(info.dli_fname) : p.string();
}

int32_t Module::registerServer() const noexcept {
    return guarded([this] {
        std::string path = libraryPath();
        settings::RegistryStore::current().update([&](settings::RegistryTree& t) {
            for (const ClassEntry& e : classes_) {
                const ClassInfo& ci = e.info();
                std::string clsid = ci.clsid().str();
                if (ci.clsid().isNull()) throw vbError(vberr::InvalidCall, ci.className() + " has no CLSID");
                t.set(clsidKey(ci.clsid()), "", ci.className());
                if (!ci.progId().empty()) {  // a class may be creatable by CLSID only
                    t.set(progIdKey(ci.progId()), "", ci.className());
                    t.set(progIdKey(ci.progId()) + "\\CLSID", "", clsid);
                    t.set(clsidKey(ci.clsid()) + "\\ProgID", "", ci.progId());
                }
                t.set(clsidKey(ci.clsid()) + "\\InprocServer32", "", path);
                t.set(clsidKey(ci.clsid()) + "\\InprocServer32", "ThreadingModel", "Apartment");
                // The categories as the class declares them now, none left from before.
                t.deleteKey(clsidKey(ci.clsid()) + "\\" + std::string(kImplementedCategories));
                for (const ClassCategory& c : ci.categories()) t.set(categoryKey(ci.clsid(), c.id), "", c.value);
            }
        });
    });
}

int32_t Module::unregisterServer() const noexcept {
    return guarded([this] {
        std::string path = libraryPath();
        settings::RegistryStore::current().update([&](settings::RegistryTree& t) {
            // Only entries that point at this library: another build's registration
            // stays. The class key goes whole, its categories with it.
            for (const ClassEntry& e : classes_) {
                const ClassInfo& ci = e.info();
                auto server = t.get(clsidKey(ci.clsid()) + "\\InprocServer32");
                bool ours = !server || *server == path;
                auto registered = ci.progId().empty() ? std::nullopt : t.get(progIdKey(ci.progId()) + "\\CLSID");
                if (ours && registered && *registered == ci.clsid().str()) t.deleteKey(progIdKey(ci.progId()));
                if (ours) t.deleteKey(clsidKey(ci.clsid()));
            }
        });
    });
}

int32_t Module::getClassObject(const Guid* clsid, const Guid* iid, void** out) const noexcept {
    if (!out) return kNoInterface;
    *out = nullptr;
    if (!clsid || !iid) return kNoInterface;
    int32_t rc = kClassNotAvailable;
    int32_t failed = guarded([&] {
        for (const ClassEntry& e : classes_) {
            if (e.info().clsid() != *clsid) continue;
            auto f = makeClassFactory(e);
            *out = f->queryInterface(*iid);
            rc = *out ? kOk : kNoInterface;
            return;
        }
    });
    return failed ? failed : rc;
}

}  // namespace orv
