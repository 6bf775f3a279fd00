// RegistryStore: the registry file, a tree of keys such as
// "HKEY_CLASSES_ROOT\\CLSID\\{...}\\InprocServer32" with named string values ("" the default);
// keys and names compare without regard to case and keep their first spelling.
// Each write starts, under an exclusive lock, from the latest file (read again only
// when it is no longer the one this store last read or wrote) and replaces it atomically
// (temp file, fsync, rename): no process loses another's write, no crash leaves half a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings/file_watch.h"

namespace orv::settings {

// The keys and values of one registry file, in memory.
class RegistryTree {
public:
    std::optional<std::string> get(std::string_view key, std::string_view name = {}) const;
    bool hasKey(std::string_view key) const;
    // Creates the key and its parents when missing.
    void set(std::string_view key, std::string_view name, std::string value);
    void createKey(std::string_view key);
    bool deleteValue(std::string_view key, std::string_view name = {});
    // Removes the key with every subkey; false when it did not exist.
    bool deleteKey(std::string_view key);
    // Direct subkeys (last path element, as spelt) and value names of a key.
    std::vector<std::string> subkeys(std::string_view key) const;
    std::vector<std::string> valueNames(std::string_view key) const;

    // The text form; parse raises error 5 on a malformed file.
    std::string serialize() const;
    static RegistryTree parse(std::string_view text);

private:
    struct Value {
        std::string name, data;
    };
    struct Key {
        std::string path;                    // as first spelt
        std::map<std::string, Value> values;  // folded name -> value
    };
    static std::string folded(std::string_view s);
    static std::string normalize(std::string_view key);  // trims separators; error 5 on an empty element
    std::map<std::string, Key> keys_;  // folded path -> key; a key's subkeys follow it
};

class RegistryStore {
public:
    explicit RegistryStore(std::filesystem::path file);

    // The file named by ORV_REGISTRY, else $XDG_CONFIG_HOME/orv/registry, else ~/.config/orv/registry.
    static std::filesystem::path defaultPath();
    // The store of defaultPath(), made again when ORV_REGISTRY changes.
    static RegistryStore& current();

    const std::filesystem::path& path() const noexcept { return file_; }

    // A snapshot of the file as last saved (re-read only when the file
    // changed). While the file's folder is watched, a read that finds no
    // change makes no system call; otherwise it looks at the file's identity.
    std::shared_ptr<const RegistryTree> read() const;
    // The next read looks at the file itself: for a caller that missed
    // something another process may have just written.
    void refresh() const;
    // How many times any store has looked at its file's identity.
    static uint64_t fileChecks() noexcept;
    // How many times any store has replaced its file (each with an fsync).
    static uint64_t fileWrites() noexcept;
    std::optional<std::string> get(std::string_view key, std::string_view name = {}) const;
    bool hasKey(std::string_view key) const;
    std::vector<std::string> subkeys(std::string_view key) const;
    std::vector<std::string> valueNames(std::string_view key) const;

    // Read-modify-write of the whole file under the lock; `change` sees the latest tree.
    void update(const std::function<void(RegistryTree&)>& change);
    void set(std::string_view key, std::string_view name, std::string value);
    bool deleteValue(std::string_view key, std::string_view name = {});
    bool deleteKey(std::string_view key);

private:
    std::filesystem::path file_;
    mutable std::mutex mu_;
    mutable std::shared_ptr<const RegistryTree> cache_;
    // Identity of the file the cache was read from.
    struct Stamp {
        bool exists = false;
        uint64_t dev = 0, ino = 0;
        int64_t size = 0, sec = 0, nsec = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const std::filesystem::path& p);
    mutable Stamp stamp_;
    mutable std::shared_ptr<FileWatch> watch_;
    mutable uint64_t seen_ = 0;          // the watch's generation the cache was checked at
    mutable bool watchTried_ = false;
    mutable Stamp watchTriedAt_;         // the file's identity when a watch last failed to start
};

}  // namespace orv::settings
