// Engine-neutral parts of the engine layer: the setting, errors, the fault hook.
#include "suite/db/engine.h"
#include "suite/db/setting.h"
#include "suite/schema/catalogue.h"

#include <cctype>
#include <cstdlib>
#include <deque>
#include <mutex>

namespace orv::db {

// Turns a database setting into a SQLite or PostgreSQL connection and holds a few idle ones for
// reuse. A caller takes a connection with reuse, which falls back to connect, and hands it back
// with keep under the same setting. Failures with a statement become errors in two layers, a line
// for the user and then the engine's words with the SQL; reportedText cuts back to the first. The
// idle pool and the list of required tables belong to the whole process, each behind its own
// mutex.
std::unique_ptr<Connection> openSqlite(const std::string& path, Open how);
std::unique_ptr<Connection> openPostgres(const std::string& uri, Open how);

namespace {
// The tables the process requires: one list for the process, whose every
// library uses this one engine layer.
struct Required {
    std::mutex mutex;
    std::vector<std::string> tables;
};
Required& required() {
    static Required r;
    return r;
}
}  // namespace

// Replaces the whole list; a second call does not add to the first.
void requireTables(const std::vector<std::string>& tables) {
    Required& r = required();
    std::lock_guard lock(r.mutex);
    r.tables = tables;
}

std::vector<std::string> requiredTables() {
    Required& r = required();
    std::lock_guard lock(r.mutex);
    // The copy is made under the lock, so the caller can walk it while another thread replaces the
    // list.
    return r.tables;
}

std::string notCompanyDatabase(std::string_view database, std::string_view missing) {
    return std::string(database) + " is not a company database: " +
           (missing.empty() ? std::string("it is not a database at all")
                            : "it has no table " + std::string(missing)) +
           " (orvhost init prepares it)";
}

namespace {

// The first words of a statement, in upper case, and the name after them.
std::string upperWord(std::string_view& s) {
    // Takes the word off the front of s, so calls in a row walk the statement: "insert into T (a)"
    // gives INSERT, then INTO, and leaves " T (a)". Skipping "(" as well lets "(select 1)" give
    // SELECT.
    const size_t from = s.find_first_not_of(" \t\r\n(");
    if (from == std::string_view::npos) {
        s = {};
        return {};
    }
    s.remove_prefix(from);
    size_t n = 0;
    while (n < s.size() && !std::isspace(static_cast<unsigned char>(s[n])) && s[n] != '(' && s[n] != ';') ++n;
    std::string w(s.substr(0, n));
    for (char& c : w) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    s.remove_prefix(n);
    return w;
}

// What the refused statement was doing, in the words of its refusal.
std::string action(std::string_view sql) {
    std::string_view rest = sql;
    const std::string verb = upperWord(rest);
    // Reads on from where the verb ended. An empty skip means the name follows at once, as in
    // UPDATE T; otherwise the next word must be skip, or the answer is "?".
    auto table = [&](std::string_view skip) {
        if (!skip.empty() && upperWord(rest) != skip) return std::string("?");
        std::string_view r = rest;
        const size_t from = r.find_first_not_of(" \t\r\n");
        if (from == std::string_view::npos) return std::string("?");
        r.remove_prefix(from);
        size_t n = 0;
        while (n < r.size() && (std::isalnum(static_cast<unsigned char>(r[n])) || r[n] == '_')) ++n;
        return std::string(r.substr(0, n));
    };
    if (verb == "INSERT") return "la scrittura di una riga nella tabella " + table("INTO");
    if (verb == "UPDATE") return "la modifica di righe della tabella " + table("");
    if (verb == "DELETE") return "la cancellazione di righe della tabella " + table("FROM");
    if (verb == "SELECT" || verb == "WITH") return "una lettura";
    if (verb == "COMMIT" || verb == "END") return "la conferma della transazione";
    if (verb == "SET" || verb == "SAVEPOINT" || verb == "RELEASE") return "il controllo dei riferimenti della transazione";
    return "un'istruzione";
}

// The column the engine's words name: "… failed: TABLE.column" and "no such
// column: c" (SQLite), "(table T, column c)" and "column \"c\" …" or "column t.c …" (PostgreSQL);
// "" when they name none.
std::string columnNamed(std::string_view message) {
    // This form must come before the plain "column " search, which would also match "(table T,
    // column c)" but cut only at a space and return "c)".
    if (const size_t at = message.find(", column "); at != std::string_view::npos) {
        std::string_view c = message.substr(at + 9);
        return std::string(c.substr(0, c.find_first_of(") ")));
    }
    if (const size_t at = message.find("no such column: "); at != std::string_view::npos) {
        std::string_view c = message.substr(at + 16);
        return std::string(c.substr(0, c.find_first_of(" ,)")));
    }
    if (const size_t at = message.find("column "); at != std::string_view::npos) {
        std::string_view c = message.substr(at + 7);
        std::string name(c.substr(0, c.find(' ')));
        // PostgreSQL may quote the name, so "\"c\"" becomes "c".
        std::erase(name, '"');
        return name;
    }
    if (const size_t at = message.find("failed: "); at != std::string_view::npos) {
        std::string_view c = message.substr(at + 8);
        // A constraint over several columns names just the first: "failed: T.a, T.b" gives "T.a".
        c = c.substr(0, c.find_first_of(", "));
        return std::string(c);
    }
    return {};
}

std::string refusalKind(int32_t number) {
    if (number == dberr::Integrity) return "un vincolo del database non è rispettato";
    if (number == dberr::TooLong) return "un valore non entra nella sua colonna";
    return "il database non ha eseguito l'istruzione";
}

}  // namespace

ComError engineError(int32_t number, std::string_view message, std::string_view sql) {
    std::string d(message);
    while (!d.empty() && (d.back() == '\n' || d.back() == ' ')) d.pop_back();
    // With no statement to describe, or no connection, the engine's trimmed message is the whole
    // description.
    if (sql.empty() || number == dberr::Connection) return ComError(number, d, "ORVDB.clsDB");
    // The caller's line, in Italian; the engine's words and the statement follow, for the trace.
    std::string shown = d;
    // A reference refusal keeps its own words as the shown line. Otherwise, an Integrity error
    // "NOT NULL constraint failed: T.c" on "update T set ..." is shown as "Il database ha
    // rifiutato la modifica di righe della tabella T (colonna T.c): un vincolo del database non è
    // rispettato".
    if (!schema::isReferenceRefusal(d)) {
        const std::string column = columnNamed(d);
        shown = "Il database ha rifiutato " + action(sql) + (column.empty() ? "" : " (colonna " + column + ")") +
                ": " + refusalKind(number);
    }
    // reportedText finds its cuts by this newline and by " [SQL: ", so the two must change
    // together.
    return ComError(number, shown + "\n" + d + " [SQL: " + std::string(sql) + "]", "ORVDB.clsDB");
}

// The result is a view into description, whose text must outlive it. A text with neither mark
// comes back whole.
std::string_view reportedText(std::string_view description) {
    std::string_view d = description;
    if (auto sql = d.find(" [SQL: "); sql != std::string_view::npos) d = d.substr(0, sql);
    if (auto line = d.find('\n'); line != std::string_view::npos) d = d.substr(0, line);
    return d;
}

void Connection::countStatement(std::string_view sql) {
    if (watch_) watch_(sql);
    // Once set here, wrote_ is not tested again. Whatever does not begin with SELECT counts as a
    // write, including a WITH that only reads.
    if (!wrote_) {
        const size_t at = sql.find_first_not_of(" \t\r\n(");
        const std::string_view head = at == std::string_view::npos ? std::string_view() : sql.substr(at, 6);
        wrote_ = !(head.size() == 6 && (head[0] == 'S' || head[0] == 's') &&
                   (head.substr(1) == "ELECT" || head.substr(1) == "elect"));
    }
    // Counts down to one failure: 3 lets two statements pass and refuses the third, then the count
    // rests at 0 and later ones pass. The watcher has already been told of the refused statement.
    if (failAt_ > 0 && --failAt_ == 0) throw engineError(dberr::Command, "injected statement failure", sql);
}

int busyTimeoutMs() {
    const char* v = std::getenv("ORV_BUSY_TIMEOUT_MS");
    if (!v || !*v) return 5000;
    char* end = nullptr;
    const long ms = std::strtol(v, &end, 10);
    // The whole text must be a number from 0 to INT32_MAX; "5s" or "-1" gives 5000.
    return end && !*end && ms >= 0 && ms <= INT32_MAX ? static_cast<int>(ms) : 5000;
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
    // The prefix has 7 characters, so a longer setting has some path after it. Only the form is
    // checked, not whether the file exists.
    if (setting.starts_with("sqlite:"))
        return setting.size() > 7 ? std::string() : "the database setting \"sqlite:\" names no file";
    if (setting.starts_with("postgresql:") || setting.starts_with("postgres:")) return {};
    return "unknown database setting \"" + std::string(setting) + "\" (expected sqlite:PATH or a postgresql:// URI)";
}

std::unique_ptr<Connection> connect(std::string_view setting, Open how) {
    if (std::string problem = settingProblem(setting); !problem.empty())
        throw ComError(dberr::Connection, problem, "ORVDB.clsDB");
    std::string s(setting);
    // SQLite gets the bare path, PostgreSQL the full URI. The check above has already refused
    // other prefixes, so the else branch needs no test.
    std::unique_ptr<Connection> c = s.starts_with("sqlite:") ? openSqlite(s.substr(7), how) : openPostgres(s, how);
    c->setting_ = std::move(s);
    return c;
}

namespace {
struct Kept {
    std::string setting;  // with the open mode: a read-only connection serves only read-only opens
    std::unique_ptr<Connection> connection;
};
// The newest connection is at the back, the oldest at the front.
struct Pool {
    std::mutex mutex;
    std::deque<Kept> kept;
};
Pool& pool() {
    static Pool p;
    return p;
}
// The limit is for the process, over all settings together.
constexpr size_t kKept = 4;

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
        // Searches from the most recently kept. The first match leaves the pool either way: handed
        // to this caller alone, or closed if its file was replaced.
        for (auto it = p.kept.rbegin(); it != p.kept.rend(); ++it) {
            if (it->setting != key) continue;
            if (!it->connection->fileReplaced()) found = std::move(it->connection);
            // A reverse iterator's base is one element further on, hence the next. The erase
            // invalidates it, so the loop must stop here.
            p.kept.erase(std::next(it).base());
            break;
        }
    }
    // Opening happens after the lock is released, so a slow connect does not hold up other
    // threads.
    if (!found) return connect(setting);
    // Clears what the previous user may have left set; callers that arm a failure do so after
    // reuse returns.
    found->failStatement(0);
    found->statementSavepoints(true);
    return found;
}

void keep(std::string_view setting, std::unique_ptr<Connection> connection) noexcept {
    // keep owns the connection from the call on, so returning here closes it. One still in a
    // transaction would pass unfinished work to its next user.
    if (!connection || connection->inTransaction() || connection->fileReplaced()) return;
    try {
        // Braces evaluate left to right, so readOnly is asked before the connection is moved away.
        Kept k{poolKey(setting, connection->readOnly()), std::move(connection)};
        // Declared before the lock so that it is destroyed after it: surplus connections close
        // with the mutex already free.
        std::deque<Kept> closing;
        Pool& p = pool();
        std::lock_guard lock(p.mutex);
        p.kept.push_back(std::move(k));
        // A fifth connection pushes out the one kept longest.
        while (p.kept.size() > kKept) {
            closing.push_back(std::move(p.kept.front()));
            p.kept.pop_front();
        }
    } catch (...) {  // a connection that cannot be kept is closed
    }
}

}  // namespace orv::db
