// Engine-neutral parts of the engine layer: the setting, errors, the fault hook.
#include "suite/db/engine.h"
#include "suite/db/setting.h"

#include <sys/stat.h>

#include <cstdlib>
#include <deque>
#include <mutex>

namespace orv::db {

std::unique_ptr<Connection> openSqlite(const std::string& path);
std::unique_ptr<Connection> openPostgres(const std::string& uri);

ComError engineError(int32_t number, std::string_view message, std::string_view sql) {
    std::string d(message);
    while (!d.empty() && (d.back() == '\n' || d.back() == ' ')) d.pop_back();
    if (!sql.empty()) d += " [SQL: " + std::string(sql) + "]";
    return ComError(number, d, "ORVDB.clsDB");
}

std::string_view reportedText(std::string_view description) {
    std::string_view d = description;
    if (auto sql = d.find(" [SQL: "); sql != std::string_view::npos) d = d.substr(0, sql);
    if (auto line = d.find('\n'); line != std::string_view::npos) d = d.substr(0, line);
    return d;
}

void Connection::countStatement(std::string_view sql) {
    if (watch_) watch_(sql);
    if (!wrote_) {
        const size_t at = sql.find_first_not_of(" \t\r\n(");
        const std::string_view head = at == std::string_view::npos ? std::string_view() : sql.substr(at, 6);
        wrote_ = !(head.size() == 6 && (head[0] == 'S' || head[0] == 's') &&
                   (head.substr(1) == "ELECT" || head.substr(1) == "elect"));
    }
    if (failAt_ > 0 && --failAt_ == 0) throw engineError(dberr::Command, "injected statement failure", sql);
}

std::string databaseSetting() {
    const char* s = std::getenv("ORV_DATABASE");
    return s && *s ? std::string(s) : std::string("sqlite:./company.db");
}

bool readOnlyRequested() {
    const char* v = std::getenv("ORV_READ_ONLY");
    return v && std::string_view(v) == "1";
}

std::string settingProblem(std::string_view setting) {
    if (setting.starts_with("sqlite:"))
        return setting.size() > 7 ? std::string() : "the database setting \"sqlite:\" names no file";
    if (setting.starts_with("postgresql:") || setting.starts_with("postgres:")) return {};
    return "unknown database setting \"" + std::string(setting) + "\" (expected sqlite:PATH or a postgresql:// URI)";
}

std::unique_ptr<Connection> connect(std::string_view setting) {
    if (std::string problem = settingProblem(setting); !problem.empty())
        throw ComError(dberr::Connection, problem, "ORVDB.clsDB");
    std::string s(setting);
    if (s.starts_with("sqlite:")) return openSqlite(s.substr(7));
    return openPostgres(s);
}

namespace {
struct Kept {
    std::string setting;  // with the open mode: a read-only connection serves only read-only opens
    std::unique_ptr<Connection> connection;
    ino_t inode = 0;  // SQLite: the file the connection was opened on
    dev_t device = 0;
};
struct Pool {
    std::mutex mutex;
    std::deque<Kept> kept;
};
Pool& pool() {
    static Pool p;
    return p;
}
constexpr size_t kKept = 4;

// The file of a SQLite setting as it stands now (false when there is none).
bool fileOf(std::string_view setting, ino_t& inode, dev_t& device) {
    if (setting.rfind("sqlite:", 0) != 0) return true;
    struct stat st {};
    if (::stat(std::string(setting.substr(7)).c_str(), &st) != 0) return false;
    inode = st.st_ino;
    device = st.st_dev;
    return true;
}

std::string poolKey(std::string_view setting, bool readOnly) {
    return std::string(setting) + (readOnly ? "\n(read-only)" : "");
}
}  // namespace

std::unique_ptr<Connection> reuse(std::string_view setting) {
    const std::string key = poolKey(setting, readOnlyRequested());
    std::unique_ptr<Connection> found;
    {
        Pool& p = pool();
        std::lock_guard lock(p.mutex);
        for (auto it = p.kept.rbegin(); it != p.kept.rend(); ++it) {
            if (it->setting != key) continue;
            ino_t inode = 0;
            dev_t device = 0;
            const bool same = fileOf(setting, inode, device) && inode == it->inode && device == it->device;
            if (same) found = std::move(it->connection);
            p.kept.erase(std::next(it).base());
            break;
        }
    }
    if (!found) return connect(setting);
    found->failStatement(0);
    found->statementSavepoints(true);
    return found;
}

void keep(std::string_view setting, std::unique_ptr<Connection> connection) noexcept {
    if (!connection || connection->inTransaction()) return;
    try {
        Kept k{poolKey(setting, connection->readOnly()), std::move(connection)};
        if (!fileOf(setting, k.inode, k.device)) return;
        std::deque<Kept> closing;
        Pool& p = pool();
        std::lock_guard lock(p.mutex);
        p.kept.push_back(std::move(k));
        while (p.kept.size() > kKept) {
            closing.push_back(std::move(p.kept.front()));
            p.kept.pop_front();
        }
    } catch (...) {  // a connection that cannot be kept is closed
    }
}

}  // namespace orv::db
