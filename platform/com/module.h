// Module: what a component library declares about itself, one row per class
// (its ClassInfo gives ProgID and CLSID, a function makes an instance), and
// the bodies of its three exports. A library's registration source holds
//   static const orv::Module kModule{orv::classEntry<clsFoo>(), ...};
//   extern "C" int32_t DllRegisterServer() { return kModule.registerServer(); }
//   extern "C" int32_t DllUnregisterServer() { return kModule.unregisterServer(); }
//   extern "C" int32_t DllGetClassObject(const orv::Guid* c, const orv::Guid* i, void** o) {
//       return kModule.getClassObject(c, i, o); }
// Registration writes HKEY_CLASSES_ROOT\<ProgID>\CLSID,
// HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32 (this library's own path)
// and a key under ...\{clsid}\Implemented Categories per category the class
// declares; unregistration removes the class's keys where they still name
// this library.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "class_factory.h"

namespace orv {

struct ClassEntry {
    const ClassInfo& (*info)();
    Ref<IUnknown> (*create)();
};

template <class T>
ClassEntry classEntry() {
    return ClassEntry{&T::classInfo, [] { return query<IUnknown>(make<T>()); }};
}

// A class factory over one entry (also used for the platform's own classes).
Ref<IClassFactory> makeClassFactory(const ClassEntry& entry);

class Module {
public:
    Module(std::initializer_list<ClassEntry> classes);
    // The listed classes, then `more` (classes that share one implementation
    // and differ only by a row of data hand in their entries this way).
    Module(std::initializer_list<ClassEntry> classes, const std::vector<ClassEntry>& more);

    const std::vector<ClassEntry>& classes() const noexcept { return classes_; }
    // The absolute path of the shared library this module lives in.
    std::string libraryPath() const;

    // Bodies of the exports: 0 on success; on failure the error number, with
    // the error itself stored for takeErrorInfo.
    int32_t registerServer() const noexcept;
    int32_t unregisterServer() const noexcept;
    int32_t getClassObject(const Guid* clsid, const Guid* iid, void** out) const noexcept;

private:
    std::vector<ClassEntry> classes_;
};

}  // namespace orv
