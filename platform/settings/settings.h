// Per-user settings as VB's GetSetting family and the suite's registry utility
// keep them: a string value per (hive, application key, section, name), stored
// in the registry file at "<hive>\<application key>\<section>" with the key
// paths exactly as the caller writes them ("ORV Software\App",
// "Programmi\SUB\Settings"). Reading a missing value gives the caller's
// default; names compare without regard to case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/variant.h"

namespace orv::settings {

// Registry roots as the callers pass them.
inline constexpr int32_t HKEY_CLASSES_ROOT = static_cast<int32_t>(0x80000000);
inline constexpr int32_t HKEY_CURRENT_USER = static_cast<int32_t>(0x80000001);
inline constexpr int32_t HKEY_LOCAL_MACHINE = static_cast<int32_t>(0x80000002);
inline constexpr int32_t HKEY_USERS = static_cast<int32_t>(0x80000003);

// "HKEY_CURRENT_USER" for 0x80000001; error 5 for a number that names no root.
std::string_view hiveName(int32_t hive);

// The registry key path of a section: "<hive>\<appKey>\<section>". Error 5
// when the application key or the section is empty or has an empty element.
std::string sectionKey(std::string_view appKey, std::string_view section, int32_t hive = HKEY_CURRENT_USER);

// The stored text, or `defaultValue` when the value (or its key) is missing.
std::string GetSetting(std::string_view appKey, std::string_view section, std::string_view name,
                       std::string_view defaultValue = {}, int32_t hive = HKEY_CURRENT_USER);

// Stores the text, creating the keys on the way; error 5 for an empty name.
void SaveSetting(std::string_view appKey, std::string_view section, std::string_view name, std::string value,
                 int32_t hive = HKEY_CURRENT_USER);

// With a name: deletes that value. With a section and no name: the section's
// key and everything under it. With neither: the application key. Error 5
// when there is nothing of that to delete, as VB raises.
void DeleteSetting(std::string_view appKey, std::string_view section = {}, std::string_view name = {},
                   int32_t hive = HKEY_CURRENT_USER);

// A scope in which this thread's SaveSetting calls are kept and written
// together when it ends, in one replacement of the registry file: a window
// that saves its settings as it closes costs one write, not one per value.
// A GetSetting in the scope sees the values saved in it; a DeleteSetting
// writes what was kept first. A scope opened inside another joins it. The
// end swallows a write that fails (the values are lost, as single writes
// that fail are skipped); commit() raises it instead.
class SettingsBatch {
public:
    SettingsBatch();
    ~SettingsBatch();
    SettingsBatch(const SettingsBatch&) = delete;
    SettingsBatch& operator=(const SettingsBatch&) = delete;
    // Writes what was kept now (the outermost scope only).
    void commit();

private:
    bool outer_ = false;
};

// The values of a section as a two-dimensional array of strings (0 To n-1,
// 0 To 1): name, then value; Empty when the section has no values.
Variant GetAllSettings(std::string_view appKey, std::string_view section, int32_t hive = HKEY_CURRENT_USER);

}  // namespace orv::settings
