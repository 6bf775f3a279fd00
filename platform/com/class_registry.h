// The class registry: ProgID (without regard to case) -> CLSID -> shared
// library, read from the registry file. The platform's own classes are
// registered in-process and found first; other classes come from the
// library named under HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32, loaded
// once with dlopen (never unloaded) and asked through DllGetClassObject.
// An unknown ProgID or CLSID, or a library that fails to load, raises 429.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "class_factory.h"
#include "module.h"

namespace orv {

inline constexpr std::string_view kClassesRoot = "HKEY_CLASSES_ROOT";
std::string progIdKey(std::string_view progId);  // HKEY_CLASSES_ROOT\<ProgID>
std::string clsidKey(const Guid& clsid);         // HKEY_CLASSES_ROOT\CLSID\{clsid}

Ref<IUnknown> CreateObject(std::string_view progId);
Ref<IUnknown> CreateObjectByClsid(const Guid& clsid);
// CreateObject queried for I (13 when the object lacks it).
template <class I>
Ref<I> CreateObjectAs(std::string_view progId) {
    return require<I>(CreateObject(progId));
}

Guid clsidFromProgId(std::string_view progId);  // 429 when unknown
Ref<IClassFactory> getClassObject(const Guid& clsid);
// The member table of a class, read without creating an instance (429 when
// the class is unknown, 438 when it offers no late binding).
const ClassInfo& classInfoOf(std::string_view progId);

// The subkey of a class's key that lists the component categories it
// implements, one subkey {CATID} each (ClassCategory).
inline constexpr std::string_view kImplementedCategories = "Implemented Categories";
std::string categoryKey(const Guid& clsid, const Guid& catid);  // ...\{clsid}\Implemented Categories\{catid}

// A registered class that implements a component category: its ProgID and
// the default value of its category key.
struct CategoryMember {
    std::string progId;
    std::string value;
};
// The classes registered under HKEY_CLASSES_ROOT\CLSID that implement
// `catid` and have a ProgID, in ProgID order (without regard to case); no
// library is loaded to find them.
std::vector<CategoryMember> classesImplementing(const Guid& catid);

// A class of the platform itself, created in-process without a registry entry.
// Returns true, so that a source file can register at load time:
//   static const bool registered = orv::registerBuiltinClass(orv::classEntry<clsFoo>());
bool registerBuiltinClass(const ClassEntry& entry);

// Loads a component library and runs its DllRegisterServer (or
// DllUnregisterServer) against the current registry file.
void registerLibrary(const std::filesystem::path& library);
void unregisterLibrary(const std::filesystem::path& library);
// Whether the library exports DllRegisterServer (it is then a component library).
bool isComponentLibrary(const std::filesystem::path& library);
// The component libraries of a build's lib folder: lib*.so but the platform's own, sorted.
std::vector<std::filesystem::path> componentLibraries(const std::filesystem::path& libDir);

}  // namespace orv
