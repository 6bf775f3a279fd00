/*
 * Turns an application key, section and name into one registry key path and reads, saves, deletes
 * or lists the string values there through RegistryStore::current(). Saves go straight to the
 * store unless the thread has a SettingsBatch open, when they collect in a thread-local list.
 * Reads look in that list before the store's snapshot, while deletions and listings write the list
 * out first, so one thread sees its own saves in order. A small per-thread cache answers repeated
 * reads of an unchanged snapshot.
 */
#include "settings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>
#include <memory>
#include <optional>
#include <utility>

#include "platform/com/com_error.h"
#include "platform/com/safe_array.h"
#include "registry_store.h"

namespace orv::settings {

namespace {

constexpr std::string_view kSource = "Settings";

constexpr std::array<std::pair<int32_t, std::string_view>, 4> kHives{{
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
    {HKEY_USERS, "HKEY_USERS"},
}};

// A path piece the caller names: not empty, no empty element inside.
void checkPath(std::string_view what, std::string_view p) {
    // The empty test comes first because front() and back() need at least one character. "A\B"
    // passes; "\A", "A\" and "A\\B" are refused.
    if (p.empty() || p.front() == '\\' || p.back() == '\\' || p.find("\\\\") != std::string_view::npos)
        throw vbError(vberr::InvalidCall, std::string(what) + " \"" + std::string(p) + "\"", std::string(kSource));
}

std::string appPath(std::string_view appKey, int32_t hive) {
    checkPath("application key", appKey);
    return std::string(hiveName(hive)) + "\\" + std::string(appKey);
}

// The values this thread's open batch keeps, in the order saved.
struct Kept {
    std::string key, name, value;
};
// `open` is separate from `values` because commit() or a deletion can empty the list while the
// scope goes on collecting.
struct Batch {
    bool open = false;
    std::vector<Kept> values;
};
thread_local Batch batch;

// The value a batch keeps for `key` and `name`, the last saved.
const Kept* keptValue(const std::string& key, std::string_view name) {
    // Sizes are compared first so that std::equal cannot run past the end of `b`. The casts keep
    // bytes above 0x7F from reaching tolower as negative numbers, which is undefined.
    const auto same = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    };
    // Searching from the back finds the newest save: after "1" and then "2" for one name, the
    // answer is "2".
    for (auto it = batch.values.rbegin(); it != batch.values.rend(); ++it)
        if (same(it->key, key) && same(it->name, name)) return &*it;
    return nullptr;
}

// Writes the values the batch keeps, in one replacement of the file.
void writeKept() {
    if (batch.values.empty()) return;
    // The list is emptied before the update, so if update() throws, the values go with this local
    // vector and a later call does not write them again.
    std::vector<Kept> values = std::move(batch.values);
    batch.values.clear();
    RegistryStore::current().update([&](RegistryTree& t) {
        // Applying the values in saved order lets the last duplicate win, which is also what
        // keptValue() answers.
        for (Kept& v : values) t.set(v.key, v.name, std::move(v.value));
    });
}

}  // namespace

// `outer_` is set before the body marks the batch open, so a nested scope finds it open, gets
// false, and leaves the writing to the outermost one.
SettingsBatch::SettingsBatch() : outer_(!batch.open) { batch.open = true; }

SettingsBatch::~SettingsBatch() {
    if (!outer_) return;
    // Destructors are noexcept by default: a ComError leaving this one would end the program.
    try {
        writeKept();
    } catch (const ComError&) {  // the values are lost, as a single write that fails is skipped
    }
    batch.values.clear();
    batch.open = false;
}

// The batch stays open afterwards, so later saves are collected again until the next commit() or
// the end of the scope.
void SettingsBatch::commit() {
    if (outer_) writeKept();
}

std::string_view hiveName(int32_t hive) {
    for (const auto& [number, name] : kHives)
        if (number == hive) return name;
    throw vbError(vberr::InvalidCall, "registry root " + hexNumber(hive), std::string(kSource));
}

std::string sectionKey(std::string_view appKey, std::string_view section, int32_t hive) {
    std::string key = appPath(appKey, hive);
    checkPath("section", section);
    return key + "\\" + std::string(section);
}

std::string GetSetting(std::string_view appKey, std::string_view section, std::string_view name,
                       std::string_view defaultValue, int32_t hive) {
    // The thread's last answers, each with the contents it was read from: a
    // setting asked again of the same contents (a tree is never changed in
    // place) is answered without putting its key together again.
    struct Answer {
        // Holding the pointer keeps the snapshot alive, so its address cannot be reused by a newer
        // tree and pointer equality is enough to prove the same contents.
        std::shared_ptr<const RegistryTree> tree;
        int32_t hive = 0;
        std::string app, section, name;
        // Empty records that the value is missing; the default is left out because each call may
        // pass another.
        std::optional<std::string> value;
    };
    thread_local std::array<Answer, 8> answers;
    thread_local size_t next = 0;
    if (!batch.values.empty())
        if (const Kept* k = keptValue(sectionKey(appKey, section, hive), name)) return k->value;
    std::shared_ptr<const RegistryTree> tree = RegistryStore::current().read();
    // This match is exact in case. Another spelling only misses here and is looked up in the tree.
    for (const Answer& a : answers)
        if (a.tree == tree && a.hive == hive && a.name == name && a.section == section && a.app == appKey)
            return a.value ? *a.value : std::string(defaultValue);
    Answer a{tree, hive, std::string(appKey), std::string(section), std::string(name),
             tree->get(sectionKey(appKey, section, hive), name)};
    std::string v = a.value ? *a.value : std::string(defaultValue);
    answers[next] = std::move(a);
    // The slots are refilled in turn: after slot 7 comes slot 0, the oldest answer.
    next = (next + 1) % answers.size();
    return v;
}

void SaveSetting(std::string_view appKey, std::string_view section, std::string_view name, std::string value,
                 int32_t hive) {
    // Path and name are checked before the batch takes the value, so a bad argument raises at this
    // call and not when the scope ends.
    std::string key = sectionKey(appKey, section, hive);
    if (name.empty()) throw vbError(vberr::InvalidCall, "empty setting name", std::string(kSource));
    if (batch.open) {
        batch.values.push_back({std::move(key), std::string(name), std::move(value)});
        return;
    }
    RegistryStore::current().set(key, name, std::move(value));
}

void DeleteSetting(std::string_view appKey, std::string_view section, std::string_view name, int32_t hive) {
    // If kept values were written after the deletion, the end of the scope would bring back what
    // was just deleted.
    writeKept();
    auto& store = RegistryStore::current();
    bool deleted = false;
    if (section.empty()) {
        if (!name.empty()) throw vbError(vberr::InvalidCall, "a setting name needs its section", std::string(kSource));
        deleted = store.deleteKey(appPath(appKey, hive));
    } else if (name.empty()) {
        deleted = store.deleteKey(sectionKey(appKey, section, hive));
    } else {
        deleted = store.deleteValue(sectionKey(appKey, section, hive), name);
    }
    if (!deleted) {
        std::string what = std::string(appKey);
        if (!section.empty()) what += "\\" + std::string(section);
        if (!name.empty()) what += " " + std::string(name);
        throw vbError(vberr::InvalidCall, "no setting " + what, std::string(kSource));
    }
}

Variant GetAllSettings(std::string_view appKey, std::string_view section, int32_t hive) {
    std::string key = sectionKey(appKey, section, hive);
    writeKept();  // the section as the batch left it
    // Names and values come from this one snapshot, so a write by another process in between
    // cannot mix two states.
    auto tree = RegistryStore::current().read();
    if (!tree->hasKey(key)) return {};
    std::vector<std::string> names = tree->valueNames(key);
    std::erase(names, std::string());  // a key's default value is no setting
    if (names.empty()) return {};
    const auto n = static_cast<int32_t>(names.size());
    SafeArray a({SafeArray::Bound{0, n}, SafeArray::Bound{0, 2}}, VarType::String);
    for (int32_t i = 0; i < n; ++i) {
        a.set(i, 0, Variant(names[i]));
        a.set(i, 1, Variant(tree->get(key, names[i]).value_or(std::string())));
    }
    return Variant(std::move(a));
}

}  // namespace orv::settings
