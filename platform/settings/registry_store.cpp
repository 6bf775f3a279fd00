#include "registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/com/com_error.h"

namespace orv::settings {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "; orv registry file: [key] lines, then \"name\"=\"value\" (@ is the default value)";

[[noreturn]] void ioError(const std::string& what, const fs::path& p) {
    throw ComError(75, "Path/File access error: " + what + " " + p.string() + ": " + std::strerror(errno),
                   "RegistryStore");
}

// A file descriptor closed on every way out.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

std::string quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

// Reads a quoted string starting at s[pos] == '"'; pos ends after the closing quote.
bool unquote(std::string_view s, size_t& pos, std::string& out) {
    if (pos >= s.size() || s[pos] != '"') return false;
    out.clear();
    for (++pos; pos < s.size(); ++pos) {
        char c = s[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '\\') {
            if (++pos >= s.size()) return false;
            switch (s[pos]) {
            case '\\': out += '\\'; break;
            case '"': out += '"'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            default: return false;
            }
        } else {
            out += c;
        }
    }
    return false;
}

}  // namespace

namespace {
std::atomic<uint64_t> gFileChecks{0};
std::atomic<uint64_t> gFileWrites{0};
}  // namespace

uint64_t RegistryStore::fileChecks() noexcept { return gFileChecks.load(); }

uint64_t RegistryStore::fileWrites() noexcept { return gFileWrites.load(); }

RegistryStore::Stamp RegistryStore::stampOf(const fs::path& p) {
    gFileChecks.fetch_add(1, std::memory_order_relaxed);
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return {};
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

namespace {

RegistryTree loadFile(const fs::path& p) {
    std::error_code ec;
    if (!fs::exists(p, ec)) return {};
    std::ifstream in(p, std::ios::binary);
    if (!in) ioError("cannot read", p);
    std::ostringstream ss;
    ss << in.rdbuf();
    try {
        return RegistryTree::parse(ss.str());
    } catch (ComError& e) {
        e.setDescription(e.description() + " in " + p.string());
        throw;
    }
}

void writeAll(int fd, std::string_view data, const fs::path& p) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            ioError("cannot write", p);
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
}

// Replaces `p` by `text`: a temporary file beside it, flushed, then renamed over it.
void saveAtomically(const fs::path& p, const std::string& text) {
    static std::atomic<unsigned> counter{0};
    fs::path tmp = p;
    tmp += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    {
        Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (fd.get() < 0) ioError("cannot create", tmp);
        try {
            writeAll(fd.get(), text, tmp);
            if (::fsync(fd.get()) != 0) ioError("cannot flush", tmp);
        } catch (...) {
            ::unlink(tmp.c_str());
            throw;
        }
        if (::close(fd.release()) != 0) {
            ::unlink(tmp.c_str());
            ioError("cannot close", tmp);
        }
    }
    if (::rename(tmp.c_str(), p.c_str()) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        ioError("cannot replace", p);
    }
    fs::path dir = p.parent_path().empty() ? fs::path(".") : p.parent_path();
    Fd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d.get() >= 0) ::fsync(d.get());
}

}  // namespace

// ---- RegistryTree --------------------------------------------------------------

std::string RegistryTree::folded(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string RegistryTree::normalize(std::string_view key) {
    while (!key.empty() && key.front() == '\\') key.remove_prefix(1);
    while (!key.empty() && key.back() == '\\') key.remove_suffix(1);
    if (key.empty()) throw vbError(5, "empty registry key", "RegistryStore");
    if (key.find("\\\\") != std::string_view::npos || key.find_first_of("\r\n") != std::string_view::npos)
        throw vbError(5, "malformed registry key \"" + std::string(key) + "\"", "RegistryStore");
    return std::string(key);
}

std::optional<std::string> RegistryTree::get(std::string_view key, std::string_view name) const {
    auto k = keys_.find(folded(normalize(key)));
    if (k == keys_.end()) return std::nullopt;
    auto v = k->second.values.find(folded(name));
    if (v == k->second.values.end()) return std::nullopt;
    return v->second.data;
}

bool RegistryTree::hasKey(std::string_view key) const { return keys_.count(folded(normalize(key))) != 0; }

void RegistryTree::createKey(std::string_view key) {
    std::string path = normalize(key);
    // Every ancestor exists as a key of its own, so the tree reads back whole.
    for (size_t pos = path.find('\\'); pos != std::string::npos; pos = path.find('\\', pos + 1)) {
        std::string parent = path.substr(0, pos);
        keys_.try_emplace(folded(parent), Key{parent, {}});
    }
    keys_.try_emplace(folded(path), Key{path, {}});
}

void RegistryTree::set(std::string_view key, std::string_view name, std::string value) {
    createKey(key);
    Key& k = keys_.at(folded(normalize(key)));
    auto [it, fresh] = k.values.try_emplace(folded(name), Value{std::string(name), {}});
    it->second.data = std::move(value);
}

bool RegistryTree::deleteValue(std::string_view key, std::string_view name) {
    auto k = keys_.find(folded(normalize(key)));
    return k != keys_.end() && k->second.values.erase(folded(name)) != 0;
}

bool RegistryTree::deleteKey(std::string_view key) {
    std::string f = folded(normalize(key));
    auto it = keys_.find(f);
    if (it == keys_.end()) return false;
    std::string prefix = f + "\\";
    it = keys_.erase(it);
    while (it != keys_.end() && it->first.compare(0, prefix.size(), prefix) == 0) it = keys_.erase(it);
    return true;
}

std::vector<std::string> RegistryTree::subkeys(std::string_view key) const {
    std::vector<std::string> out;
    std::string prefix = folded(normalize(key)) + "\\";
    for (auto it = keys_.lower_bound(prefix); it != keys_.end(); ++it) {
        if (it->first.compare(0, prefix.size(), prefix) != 0) break;
        std::string_view rest = std::string_view(it->second.path).substr(prefix.size());
        if (rest.find('\\') == std::string_view::npos) out.emplace_back(rest);
    }
    return out;
}

std::vector<std::string> RegistryTree::valueNames(std::string_view key) const {
    std::vector<std::string> out;
    auto k = keys_.find(folded(normalize(key)));
    if (k != keys_.end())
        for (const auto& [f, v] : k->second.values) out.push_back(v.name);
    return out;
}

std::string RegistryTree::serialize() const {
    std::string out(kHeader);
    out += "\n";
    for (const auto& [f, k] : keys_) {
        out += "\n[" + k.path + "]\n";
        for (const auto& [fn, v] : k.values) out += (v.name.empty() ? "@" : quote(v.name)) + "=" + quote(v.data) + "\n";
    }
    return out;
}

RegistryTree RegistryTree::parse(std::string_view text) {
    RegistryTree t;
    std::string current;
    size_t lineNo = 0;
    auto bad = [&lineNo](const char* what) {
        throw vbError(5, std::string("malformed registry file (") + what + ") at line " + std::to_string(lineNo),
                      "RegistryStore");
    };
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            if (line.back() != ']') bad("key without ']'");
            current = normalize(line.substr(1, line.size() - 2));
            t.createKey(current);
            continue;
        }
        if (current.empty()) bad("value outside a key");
        std::string name, value;
        size_t pos = 0;
        if (line.front() == '@') {
            pos = 1;
        } else if (!unquote(line, pos, name)) {
            bad("value name");
        }
        if (pos >= line.size() || line[pos] != '=') bad("missing '='");
        ++pos;
        if (!unquote(line, pos, value) || pos != line.size()) bad("value text");
        t.set(current, name, std::move(value));
    }
    return t;
}

// ---- RegistryStore ---------------------------------------------------------------

RegistryStore::RegistryStore(fs::path file) : file_(std::move(file)) {}

fs::path RegistryStore::defaultPath() {
    if (const char* r = std::getenv("ORV_REGISTRY"); r && *r) return r;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return fs::path(x) / "orv" / "registry";
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".config" / "orv" / "registry";
    return fs::path(".orv-registry");
}

RegistryStore& RegistryStore::current() {
    static std::mutex mu;
    static std::map<std::string, std::unique_ptr<RegistryStore>> stores;  // kept for the process's life
    // The store last answered, with the variables that chose it: while they
    // hold the same texts, no path is put together again.
    static std::array<std::string, 3> lastVars;
    static RegistryStore* last = nullptr;
    auto var = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string_view(v ? v : "");
    };
    const std::array<std::string_view, 3> vars{var("ORV_REGISTRY"), var("XDG_CONFIG_HOME"), var("HOME")};
    std::lock_guard lock(mu);
    if (last && std::equal(vars.begin(), vars.end(), lastVars.begin())) return *last;
    fs::path p = defaultPath();
    auto& s = stores[p.string()];
    if (!s) s = std::make_unique<RegistryStore>(p);
    std::copy(vars.begin(), vars.end(), lastVars.begin());
    last = s.get();
    return *s;
}

std::shared_ptr<const RegistryTree> RegistryStore::read() const {
    std::lock_guard lock(mu_);
    if (cache_ && watch_ && watch_->alive() && watch_->generation() == seen_) return cache_;
    // The watch starts before the file is looked at, so that no change
    // between the two goes unseen; one that failed is tried again once the
    // file's identity changed.
    if (!(watch_ && watch_->alive()) && (!watchTried_ || !(watchTriedAt_ == stamp_))) {
        watch_ = FileWatch::start(file_);
        watchTried_ = true;
        watchTriedAt_ = stamp_;
    }
    const uint64_t generation = watch_ ? watch_->generation() : 0;
    Stamp stamp = stampOf(file_);
    if (!cache_ || !(stamp == stamp_)) {
        cache_ = std::make_shared<const RegistryTree>(loadFile(file_));
        stamp_ = stamp;
    }
    seen_ = generation;
    return cache_;
}

void RegistryStore::refresh() const {
    std::lock_guard lock(mu_);
    seen_ = ~uint64_t{0};
}

std::optional<std::string> RegistryStore::get(std::string_view key, std::string_view name) const {
    return read()->get(key, name);
}
bool RegistryStore::hasKey(std::string_view key) const { return read()->hasKey(key); }
std::vector<std::string> RegistryStore::subkeys(std::string_view key) const { return read()->subkeys(key); }
std::vector<std::string> RegistryStore::valueNames(std::string_view key) const { return read()->valueNames(key); }

void RegistryStore::update(const std::function<void(RegistryTree&)>& change) {
    if (file_.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(file_.parent_path(), ec);
        if (ec) {
            errno = ec.value();
            ioError("cannot create the folder of", file_);
        }
    }
    fs::path lockPath = file_;
    lockPath += ".lock";
    Fd lockFd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lockFd.get() < 0) ioError("cannot open", lockPath);
    while (::flock(lockFd.get(), LOCK_EX) != 0)
        if (errno != EINTR) ioError("cannot lock", lockPath);
    // Under the lock: the latest file, the change, the new file. The lock ends with lockFd.
    // A file that is still the one this store read or wrote last is not read
    // again: the change starts from a copy of what the store holds of it.
    const Stamp before = stampOf(file_);
    std::shared_ptr<const RegistryTree> known;
    {
        std::lock_guard lock(mu_);
        if (cache_ && stamp_ == before) known = cache_;
    }
    RegistryTree tree = known ? *known : loadFile(file_);
    change(tree);
    saveAtomically(file_, tree.serialize());
    gFileWrites.fetch_add(1, std::memory_order_relaxed);
    // Nobody else writes while the lock is held: the file now there is this tree.
    const Stamp after = stampOf(file_);
    std::lock_guard lock(mu_);
    cache_ = std::make_shared<const RegistryTree>(std::move(tree));
    stamp_ = after;
}

void RegistryStore::set(std::string_view key, std::string_view name, std::string value) {
    update([&](RegistryTree& t) { t.set(key, name, std::move(value)); });
}

bool RegistryStore::deleteValue(std::string_view key, std::string_view name) {
    bool done = false;
    update([&](RegistryTree& t) { done = t.deleteValue(key, name); });
    return done;
}

bool RegistryStore::deleteKey(std::string_view key) {
    bool done = false;
    update([&](RegistryTree& t) { done = t.deleteKey(key); });
    return done;
}

}  // namespace orv::settings
