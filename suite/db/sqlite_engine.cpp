// The SQLite engine: one sqlite3 handle per connection, prepared statements
// kept in a small cache, WAL journal so readers never wait for a writer.
#include <sqlite3.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <list>
#include <unordered_map>

#include "platform/ado/row_writer.h"
#include "suite/db/binding.h"
#include "suite/db/engine.h"
#include "suite/db/sql_rewriter.h"
#include "suite/db/sql_text_hash.h"
#include "suite/db/sqlite_references.h"
#include "suite/db/sqlite_settings.h"
#include "suite/schema/catalogue.h"

namespace orv::db {
namespace {

int32_t numberOf(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CONSTRAINT ? dberr::Integrity : primary == SQLITE_TOOBIG ? dberr::TooLong : dberr::Command;
}

struct StmtDeleter {
    void operator()(sqlite3_stmt* s) const noexcept { sqlite3_finalize(s); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

class SqliteConnection;

class SqliteRows final : public Rows {
public:
    // `first` is the outcome of the first step, taken before the columns are described.
    SqliteRows(SqliteConnection& owner, StmtPtr stmt, std::shared_ptr<const std::string> sql, int first);
    ~SqliteRows() override;
    ColumnSet& columnSet() override { return *columns_; }
    bool next() override;
    Variant value(size_t i) override;
    void readRow(ado::RowWriter& out) override;

private:
    template <class Out>
    void decode(size_t i, Out& out);

    SqliteConnection& owner_;
    StmtPtr stmt_;
    std::shared_ptr<const std::string> sql_;
    std::shared_ptr<ColumnSet> columns_;
    bool done_ = false;
    bool stepped_ = true;  // the first step's row is still to be handed out
};

// The URI of a file opened read-only. In a folder where the WAL index beside
// the file can be neither found nor made (a read-only folder), the file is
// read as immutable: no writer can be at work on it there, since a writer in
// WAL mode keeps that index beside it.
std::string readOnlyUri(const std::string& path) {
    std::string uri = "file:";
    for (unsigned char ch : path) {
        if (std::isalnum(ch) || ch == '/' || ch == '.' || ch == '-' || ch == '_' || ch == '~') {
            uri += static_cast<char>(ch);
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[ch >> 4];
            uri += kHex[ch & 15];
        }
    }
    uri += "?mode=ro";
    const std::string folder = path.find('/') == std::string::npos ? "." : path.substr(0, path.rfind('/') + 1);
    if (::access((path + "-shm").c_str(), F_OK) != 0 && ::access(folder.c_str(), W_OK | X_OK) != 0)
        uri += "&immutable=1";
    return uri;
}

class SqliteConnection final : public Connection {
public:
    SqliteConnection(const std::string& path, Open how) : path_(path), busyMs_(busyTimeoutMs()) {
        readOnly_ = readOnlyRequested();
        const bool create = how == Open::Create && !readOnly_;
        // Work never creates a database, nor takes an empty file for one.
        struct stat st {};
        if (!create && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0)
            throw ComError(dberr::Connection,
                           "the SQLite database \"" + path + "\" is empty (orvhost init creates it)", "ORVDB.clsDB");
        sqlite3* db = nullptr;
        const std::string name = readOnly_ ? readOnlyUri(path) : path;
        const int flags = (readOnly_ ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI
                                     : SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0)) |
                          SQLITE_OPEN_NOMUTEX;
        configureSqliteProcess();
        int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
        db_.reset(db);
        if (rc != SQLITE_OK) {
            const bool missing = ::stat(path.c_str(), &st) != 0;
            throw ComError(dberr::Connection,
                           "cannot open the SQLite database \"" + path + "\": " +
                               (missing ? std::string("it does not exist (orvhost init creates it)")
                                        : std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc))),
                           "ORVDB.clsDB");
        }
        // The file opened, to tell later whether the path still names it.
        if (::stat(path.c_str(), &st) == 0) {
            inode_ = st.st_ino;
            device_ = st.st_dev;
        }
        sqlite3_busy_timeout(db, busyMs_);
        sqlite3_extended_result_codes(db, 1);
        // A database of another kind is taken for none, before anything is written to it.
        if (!create) requireCompanyTables();
        utf8_ = textIsUtf8(db);
        // The catalogue's references are foreign keys: SQLite checks them only when asked.
        run("PRAGMA foreign_keys=ON");
        // The journal mode is a write to the file: a read-only open takes the file as it is.
        if (readOnly_) return;
        run("PRAGMA journal_mode=WAL");
        run("PRAGMA synchronous=NORMAL");
    }
    ~SqliteConnection() override {
        references_.reset();  // its hook goes before the handle
        inUse_.clear();
        lru_.clear();
        slots_.clear();
        control_.clear();
    }

    Engine engine() const noexcept override { return Engine::SQLite; }
    bool fileReplaced() const noexcept override {
        struct stat st {};
        return ::stat(path_.c_str(), &st) != 0 || st.st_ino != inode_ || st.st_dev != device_;
    }
    bool inTransaction() const noexcept override { return sqlite3_get_autocommit(db_.get()) == 0; }

    // A writer takes the write lock at once; a read-only connection never takes it.
    void begin() override {
        run(readOnly_ ? "BEGIN" : "BEGIN IMMEDIATE");
        references().begin();
    }
    void commit() override {
        try {
            run("COMMIT");
        } catch (const ComError& e) {
            // A reference left pointing at nothing: the transaction is still
            // open, so the rows at fault can be named before it is rolled back.
            if (sqlite3_extended_errcode(db_.get()) != SQLITE_CONSTRAINT_FOREIGNKEY) throw;
            throw refusedReference();
        }
        references().clear();
    }
    void rollback() override {
        references().clear();
        run("ROLLBACK");
    }
    void savepoint(const std::string& n) override {
        run("SAVEPOINT " + n);
        references().savepoint(n);
    }
    void release(const std::string& n) override {
        run("RELEASE " + n);
        references().release(n);
    }
    void rollbackTo(const std::string& n) override {
        run("ROLLBACK TO " + n);
        references().rollbackTo(n);
    }
    void checkReferences() override {
        if (!inTransaction() || !references().unresolved()) {
            references().settle();
            return;
        }
        // Refused only for a reference that rows of this transaction broke.
        if (const ReferenceLog::Broken b = references().broken(); b.reference)
            throw ComError(dberr::Integrity, b.refusal(), "ORVDB.clsDB");
    }

    int64_t execute(std::string_view sql, std::span<const Variant> params) override {
        countStatement(sql);
        // The values outlive the statement's run here: their texts are bound
        // in place, and only the markers given a value are cleared afterwards.
        bound_.clear();
        auto stmt = prepare(sql, params, &bound_);
        int rc;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            auto err = failure(rc, sql);
            giveBack(std::move(stmt), &bound_);
            throw err;
        }
        int64_t changed = sqlite3_stmt_readonly(stmt.get()) ? 0 : sqlite3_changes64(db_.get());
        giveBack(std::move(stmt), &bound_);
        // A new, still empty file takes the text encoding a pragma sets.
        if (!sql.empty() && (sql.front() == 'P' || sql.front() == 'p')) utf8_ = textIsUtf8(db_.get());
        return changed;
    }

    std::unique_ptr<Rows> query(std::string_view sql, std::span<const Variant> params) override {
        countStatement(sql);
        auto stmt = prepare(sql, params);
        // The first step comes before the columns are read: a statement SQLite
        // prepares anew there (the schema changed) then reports its new columns.
        int rc = sqlite3_step(stmt.get());
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            auto err = failure(rc, sql);
            giveBack(std::move(stmt));
            throw err;
        }
        auto text = textOf(stmt.get(), sql);
        return std::make_unique<SqliteRows>(*this, std::move(stmt), std::move(text), rc);
    }

    CatalogueTable describeTable(std::string_view table) override {
        CatalogueTable t;
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db_.get(), "SELECT name, type, pk FROM pragma_table_info(?1) ORDER BY cid", -1, &raw,
                               nullptr) != SQLITE_OK)
            throw engineError(dberr::Command, sqlite3_errmsg(db_.get()), "pragma_table_info");
        StmtPtr stmt(raw);
        sqlite3_bind_text64(raw, 1, table.data(), table.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        std::vector<std::pair<int, std::string>> key;
        while (sqlite3_step(raw) == SQLITE_ROW) {
            CatalogueColumn c;
            c.name = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
            auto decl = reinterpret_cast<const char*>(sqlite3_column_text(raw, 1));
            c.type = typeFromDeclaration(decl ? decl : "");
            int pk = sqlite3_column_int(raw, 2);
            c.key = pk > 0;
            if (pk > 0) key.emplace_back(pk, c.name);
            t.columns.push_back(std::move(c));
        }
        if (t.columns.empty()) return t;
        t.name = std::string(table);
        std::sort(key.begin(), key.end());
        for (auto& k : key) t.key.push_back(k.second);
        return t;
    }

    sqlite3* handle() const noexcept { return db_.get(); }
    // Whether the file keeps its texts in UTF-8, so that they can be read as they are stored.
    bool utf8() const noexcept { return utf8_; }

    // The columns of a prepared statement, described again only when SQLite has
    // prepared it anew (a schema change may have changed them).
    std::shared_ptr<ColumnSet> columnsOf(sqlite3_stmt* stmt) {
        int now = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
        Slot* slot = slotOf(stmt);
        if (slot && slot->columns && slot->reprepares == now) return slot->columns;
        auto set = std::make_shared<ColumnSet>();
        int n = sqlite3_column_count(stmt);
        set->columns.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            auto& c = set->columns[static_cast<size_t>(i)];
            auto str = [](const char* p) { return p ? std::string(p) : std::string(); };
            c.name = str(sqlite3_column_name(stmt, i));
            c.baseTable = str(sqlite3_column_table_name(stmt, i));
            c.baseColumn = str(sqlite3_column_origin_name(stmt, i));
            c.type = typeFromDeclaration(str(sqlite3_column_decltype(stmt, i)));
        }
        if (slot) {
            slot->columns = set;
            slot->reprepares = now;
        }
        return set;
    }

    // The caller's text of a statement in use.
    std::shared_ptr<const std::string> textOf(sqlite3_stmt* stmt, std::string_view sql) {
        Slot* slot = slotOf(stmt);
        return slot ? slot->text : std::make_shared<const std::string>(sql);
    }

    // A finished statement goes back to its slot for the next call with the same text.
    // `bound`, when known: the only markers that hold a value (the others are Null).
    void giveBack(StmtPtr stmt, const std::vector<int>* bound = nullptr) {
        sqlite3_reset(stmt.get());
        if (bound)
            for (int marker : *bound) sqlite3_bind_null(stmt.get(), marker);
        else
            sqlite3_clear_bindings(stmt.get());
        const size_t u = inUseOf(stmt.get());
        if (u == inUse_.size()) return;
        Slot* slot = inUse_[u].second;
        inUse_[u] = inUse_.back();
        inUse_.pop_back();
        if (!slot) return;  // a copy made while the slot's statement was in use
        slot->idle = std::move(stmt);
        slot->busy = false;
        evict();
    }

private:
    static constexpr size_t kCacheSize = 64;

    // The error of a failed step: a database that stayed locked by another
    // connection past the busy wait is named as busy, not as the statement's fault.
    ComError failure(int rc, std::string_view sql) {
        duplicate_ = rc == SQLITE_CONSTRAINT_PRIMARYKEY || rc == SQLITE_CONSTRAINT_UNIQUE;
        busy_ = (rc & 0xff) == SQLITE_BUSY;
        if ((rc & 0xff) == SQLITE_READONLY && readOnly_)
            return engineError(dberr::Command,
                               "the database \"" + path_ + "\" is open read-only, for a command that only reads: " +
                                   sqlite3_errmsg(db_.get()),
                               sql);
        if ((rc & 0xff) == SQLITE_BUSY)
            return ComError(dberr::Connection,
                            "il database \"" + path_ + "\" è occupato: un'altra connessione lo ha tenuto bloccato per " +
                                std::to_string(busyMs_) + " ms (ORV_BUSY_TIMEOUT_MS)",
                            "ORVDB.clsDB");
        // A full disk is trouble of the moment, as a busy database is: the statement is not at fault.
        if ((rc & 0xff) == SQLITE_FULL) return engineError(dberr::Connection, sqlite3_errmsg(db_.get()), sql);
        return engineError(numberOf(rc), sqlite3_errmsg(db_.get()), sql);
    }

    // The error of a commit that a foreign key refused, naming the table
    // that holds the reference and the table it refers to.
    ComError refusedReference() {
        // The reference that a row the transaction wrote broke; the first row
        // the database itself finds at fault when none of them did.
        if (const ReferenceLog::Broken b = references().broken(); b.reference)
            return ComError(dberr::Integrity, b.refusal(), "ORVDB.clsDB");
        std::string table, parent;
        sqlite3_int64 rowid = 0;
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db_.get(), "PRAGMA foreign_key_check", -1, &raw, nullptr) == SQLITE_OK) {
            StmtPtr stmt(raw);
            if (sqlite3_step(raw) == SQLITE_ROW) {
                auto text = [&](int i) {
                    auto p = reinterpret_cast<const char*>(sqlite3_column_text(raw, i));
                    return std::string(p ? p : "");
                };
                table = text(0);
                rowid = sqlite3_column_int64(raw, 1);
                parent = text(2);
            }
        }
        // The row at fault, read by the catalogue's reference between the two tables.
        for (const schema::Reference& r : schema::references())
            if (strcasecmp(r.table.c_str(), table.c_str()) == 0 && strcasecmp(r.parent.c_str(), parent.c_str()) == 0)
                return ComError(dberr::Integrity, references().rowOf(r, rowid).refusal(), "ORVDB.clsDB");
        return ComError(dberr::Integrity, schema::referenceRefused(table, parent), "ORVDB.clsDB");
    }

    // The log of the rows the catalogue's references concern, kept from the
    // connection's first transaction on.
    ReferenceLog& references() {
        if (!references_) references_ = std::make_unique<ReferenceLog>(db_.get());
        return *references_;
    }

    std::string path_;
    int busyMs_;
    ino_t inode_ = 0;  // the file opened (fileReplaced)
    dev_t device_ = 0;
    bool utf8_ = false;
    std::unique_ptr<ReferenceLog> references_;

    // The tables the process requires (requiredTables), looked up in the schema.
    void requireCompanyTables() {
        for (const std::string& table : requiredTables()) {
            sqlite3_stmt* raw = nullptr;
            int rc = sqlite3_prepare_v2(db_.get(),
                                        "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                                        -1, &raw, nullptr);
            StmtPtr stmt(raw);
            if (rc == SQLITE_OK) {
                sqlite3_bind_text64(raw, 1, table.data(), table.size(), SQLITE_STATIC, SQLITE_UTF8);
                rc = sqlite3_step(raw);
            }
            if (rc == SQLITE_ROW) continue;
            const std::string which = "the SQLite database \"" + path_ + "\"";
            if (rc == SQLITE_DONE)
                throw ComError(dberr::Connection, notCompanyDatabase(which, table), "ORVDB.clsDB");
            if ((rc & 0xff) == SQLITE_NOTADB)
                throw ComError(dberr::Connection, notCompanyDatabase(which, ""), "ORVDB.clsDB");
            throw failure(rc, "SELECT 1 FROM sqlite_master");
        }
    }

    static bool textIsUtf8(sqlite3* db) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA encoding", -1, &raw, nullptr) != SQLITE_OK) return false;
        StmtPtr stmt(raw);
        if (sqlite3_step(raw) != SQLITE_ROW) return false;
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        return p && std::string_view(p) == "UTF-8";
    }
    static constexpr size_t kControlSize = 16;

    // Transaction control and settings: the few texts of these are prepared once.
    void run(const std::string& sql) {
        auto it = control_.find(sql);
        if (it == control_.end() && control_.size() < kControlSize) {
            sqlite3_stmt* raw = nullptr;
            const char* tail = nullptr;
            if (sqlite3_prepare_v3(db_.get(), sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                   &raw, &tail) == SQLITE_OK &&
                raw && tail && !*tail)
                it = control_.emplace(sql, StmtPtr(raw)).first;
            else
                sqlite3_finalize(raw);
        }
        if (it != control_.end()) {
            sqlite3_stmt* st = it->second.get();
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE) {
                auto err = failure(rc, sql);
                sqlite3_reset(st);
                throw err;
            }
            sqlite3_reset(st);
            return;
        }
        char* msg = nullptr;
        int rc = sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &msg);
        if (rc != SQLITE_OK) {
            std::string m = msg ? msg : sqlite3_errstr(rc);
            sqlite3_free(msg);
            if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_READONLY || (rc & 0xff) == SQLITE_FULL)
                throw failure(rc, sql);
            throw engineError(numberOf(rc), m, sql);
        }
    }

    StmtPtr compile(std::string_view original, std::span<const Variant> params) {
        auto rw = rewriteSql(original, Engine::SQLite, params);
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v3(db_.get(), rw.sql.c_str(), static_cast<int>(rw.sql.size()),
                                    SQLITE_PREPARE_PERSISTENT, &raw, &tail);
        StmtPtr stmt(raw);
        if (rc != SQLITE_OK) throw engineError(numberOf(rc), sqlite3_errmsg(db_.get()), original);
        if (!raw) throw engineError(dberr::Command, "the statement is empty", original);
        while (tail && *tail && (*tail == ' ' || *tail == ';' || *tail == '\n' || *tail == '\r' || *tail == '\t'))
            ++tail;
        if (tail && *tail) throw engineError(dberr::Command, "only one statement may be run at a time", original);
        return stmt;
    }

    // With `bound`, texts are bound without a copy (the caller keeps `params`
    // until the statement is given back) and the markers given a value are listed.
    StmtPtr prepare(std::string_view original, std::span<const Variant> params, std::vector<int>* bound = nullptr) {
        // On SQLite the rewrite does not depend on the values, so the cache is keyed by the caller's text.
        StmtPtr stmt;
        Slot* slot = nullptr;
        if (auto it = slots_.find(original); it != slots_.end() && !it->second.busy) {
            slot = &it->second;
            stmt = std::move(slot->idle);
            lru_.splice(lru_.begin(), lru_, slot->age);
        } else {
            stmt = compile(original, params);
            if (it == slots_.end()) {  // else a copy of its own, the slot's statement being in use
                slot = &slots_.emplace(std::string(original), Slot{}).first->second;
                slot->text = std::make_shared<const std::string>(original);
                lru_.push_front(slot);
                slot->age = lru_.begin();
            }
        }
        if (slot) slot->busy = true;
        inUse_.emplace_back(stmt.get(), slot);
        if (slot) evict();
        int count = sqlite3_bind_parameter_count(stmt.get());
        if (static_cast<size_t>(count) > params.size())
            throw engineError(dberr::Command,
                              "the statement has " + std::to_string(count) + " parameter markers but " +
                                  std::to_string(params.size()) + " values were given",
                              original);
        try {
            for (int i = 0; i < count; ++i) {  // values beyond the last marker are ignored
                // Every marker is Null until bound (fresh, or cleared when given back): a Null or
                // Empty value, which binds as Null, needs no call.
                if (const VarType k = params[static_cast<size_t>(i)].type(); k == VarType::Null || k == VarType::Empty)
                    continue;
                BoundValue b = bindValue(params[static_cast<size_t>(i)], i + 1, false);
                int rc = SQLITE_OK;
                switch (b.kind) {
                    case BindKind::Null: break;  // every marker is Null until bound (fresh, or cleared when given back)
                    case BindKind::Integer: rc = sqlite3_bind_int64(stmt.get(), i + 1, b.integer); break;
                    case BindKind::Double: rc = sqlite3_bind_double(stmt.get(), i + 1, b.real); break;
                    case BindKind::Text:
                        // A text of the value itself may stay in place; one made by the binding may not.
                        rc = sqlite3_bind_text64(stmt.get(), i + 1, b.str().data(), b.str().size(),
                                                 bound && b.ref ? SQLITE_STATIC : SQLITE_TRANSIENT, SQLITE_UTF8);
                        break;
                }
                if (rc != SQLITE_OK) throw engineError(numberOf(rc), sqlite3_errmsg(db_.get()), original);
                if (bound && b.kind != BindKind::Null) bound->push_back(i + 1);
            }
        } catch (...) {
            giveBack(std::move(stmt));
            if (bound) bound->clear();
            throw;
        }
        return stmt;
    }

    struct DbDeleter {
        void operator()(sqlite3* d) const noexcept { sqlite3_close_v2(d); }
    };
    std::unique_ptr<sqlite3, DbDeleter> db_;
    std::unordered_map<std::string, StmtPtr> control_;
    std::vector<int> bound_;  // the markers the running execute gave a value

    // Prepared statements by the caller's text, the most recently used first.
    // A slot whose statement is in use is not evicted; a second use of its text
    // meanwhile gets a statement of its own, finalized when given back.
    struct Slot {
        std::shared_ptr<const std::string> text;
        StmtPtr idle;  // empty while in use
        bool busy = false;
        std::list<Slot*>::iterator age;
        std::shared_ptr<ColumnSet> columns;
        int reprepares = 0;  // SQLite's count when the columns were described
    };
    std::unordered_map<std::string, Slot, SqlTextHash, std::equal_to<>> slots_;
    std::list<Slot*> lru_;
    // Statements handed out: their slot, or null for a copy. Only a few at a
    // time (the reads still open), so a plain list.
    std::vector<std::pair<sqlite3_stmt*, Slot*>> inUse_;

    // The place of a statement handed out in inUse_, or its size when it is not there.
    size_t inUseOf(sqlite3_stmt* stmt) const {
        size_t i = 0;
        while (i < inUse_.size() && inUse_[i].first != stmt) ++i;
        return i;
    }

    Slot* slotOf(sqlite3_stmt* stmt) const {
        const size_t u = inUseOf(stmt);
        return u == inUse_.size() ? nullptr : inUse_[u].second;
    }

    void evict() {
        for (auto victim = lru_.end(); slots_.size() > kCacheSize && victim != lru_.begin();) {
            --victim;
            if ((*victim)->busy) continue;
            auto text = (*victim)->text;  // the key outlives the slot it names
            victim = lru_.erase(victim);
            slots_.erase(*text);
        }
    }
};

SqliteRows::SqliteRows(SqliteConnection& owner, StmtPtr stmt, std::shared_ptr<const std::string> sql, int first)
    : owner_(owner), stmt_(std::move(stmt)), sql_(std::move(sql)), columns_(owner_.columnsOf(stmt_.get())),
      done_(first != SQLITE_ROW) {}

SqliteRows::~SqliteRows() {
    if (stmt_) owner_.giveBack(std::move(stmt_));
}

bool SqliteRows::next() {
    if (done_) return false;
    if (stepped_) {
        stepped_ = false;
        return true;
    }
    int rc = sqlite3_step(stmt_.get());
    if (rc == SQLITE_ROW) return true;
    done_ = true;
    if (rc != SQLITE_DONE) throw engineError(numberOf(rc), sqlite3_errmsg(owner_.handle()), *sql_);
    return false;
}

Variant SqliteRows::value(size_t i) {
    VariantOut out;
    decode(i, out);
    return std::move(out.v);
}

void SqliteRows::readRow(ado::RowWriter& out) {
    const size_t n = columns_->columns.size();
    for (size_t i = 0; i < n; ++i) decode(i, out);
}

template <class Out>
void SqliteRows::decode(size_t i, Out& out) {
    sqlite3_stmt* s = stmt_.get();
    int col = static_cast<int>(i);
    int storage = sqlite3_column_type(s, col);
    if (storage == SQLITE_NULL) return out.null();
    const ColumnType& t = columns_->columns[i].type;
    auto text = [&] {
        // In a UTF-8 file a text's stored bytes are the text: read in place,
        // without the copy that a terminating zero would take.
        auto p = static_cast<const char*>(owner_.utf8() ? sqlite3_column_blob(s, col)
                                                         : static_cast<const void*>(sqlite3_column_text(s, col)));
        return std::string_view(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(s, col)));
    };
    auto native = [&] {
        switch (storage) {
            case SQLITE_INTEGER: {
                int64_t v = sqlite3_column_int64(s, col);
                if (v >= INT32_MIN && v <= INT32_MAX) return out.number(static_cast<int32_t>(v));
                return out.real(static_cast<double>(v));
            }
            case SQLITE_FLOAT: return out.real(sqlite3_column_double(s, col));
            default: return out.text(text());
        }
    };
    switch (t.kind) {
        case ValueKind::Text:
            return out.text(text());
        case ValueKind::Double:
            return storage == SQLITE_TEXT ? native() : out.real(sqlite3_column_double(s, col));
        case ValueKind::Decimal:
            if (storage == SQLITE_TEXT) return out.value(decimalValue(text(), t.scale));
            if (storage == SQLITE_INTEGER && t.scale >= 0 && t.scale <= 4) {
                int64_t v = sqlite3_column_int64(s, col);
                if (v > -922337203685477 && v < 922337203685477) return out.currency(Currency{v * 10000});
            }
            return out.value(decimalValue(sqlite3_column_double(s, col), t.scale));
        case ValueKind::Date:
            if (storage == SQLITE_TEXT) {
                if (auto d = parseDate(text())) return out.date(*d);
            }
            return native();
        case ValueKind::Boolean:
            return storage == SQLITE_INTEGER ? out.boolean(sqlite3_column_int64(s, col) != 0) : native();
        case ValueKind::Integer:
        case ValueKind::Native:
            break;
    }
    native();
}

}  // namespace

std::unique_ptr<Connection> openSqlite(const std::string& path, Open how) {
    return std::make_unique<SqliteConnection>(path, how);
}

}  // namespace orv::db
