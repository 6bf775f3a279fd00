// The SQLite library of the system is built with the preupdate hook, which
// hands the old values of a row deleted or changed.
#include <sqlite3.h>

#include "suite/db/sqlite_references.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace orv::db {
namespace {

struct StmtFree {
    void operator()(sqlite3_stmt* s) const noexcept { sqlite3_finalize(s); }
};

bool sameValue(sqlite3_value* a, sqlite3_value* b) {
    const int ta = sqlite3_value_type(a);
    if (ta != sqlite3_value_type(b)) return false;
    switch (ta) {
    case SQLITE_NULL: return true;
    case SQLITE_INTEGER: return sqlite3_value_int64(a) == sqlite3_value_int64(b);
    case SQLITE_FLOAT: return sqlite3_value_double(a) == sqlite3_value_double(b);
    default: {
        const int na = sqlite3_value_bytes(a), nb = sqlite3_value_bytes(b);
        return na == nb && (na == 0 || std::memcmp(sqlite3_value_blob(a), sqlite3_value_blob(b), na) == 0);
    }
    }
}

}  // namespace

ReferenceLog::ReferenceLog(sqlite3* db) : db_(db) {
    for (const schema::Reference& r : schema::references()) {
        auto entry = [&](const std::string& name) -> Table& {
            for (Table& t : tables_)
                if (strcasecmp(t.name.c_str(), name.c_str()) == 0) return t;
            return tables_.emplace_back(Table{name});
        };
        entry(r.table).child = true;
        entry(r.parent).parent = true;
    }
    sqlite3_preupdate_hook(db_, &ReferenceLog::hook, this);
}

ReferenceLog::~ReferenceLog() { sqlite3_preupdate_hook(db_, nullptr, nullptr); }

void ReferenceLog::begin() {
    clear();
    for (Table& t : tables_) {
        if (!t.parent || !t.keyPositions.empty()) continue;
        const schema::Table* declared = schema::findTable(t.name);
        if (!declared) continue;
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT cid, name FROM pragma_table_info(?1)", -1, &raw, nullptr) != SQLITE_OK)
            continue;
        std::unique_ptr<sqlite3_stmt, StmtFree> stmt(raw);
        sqlite3_bind_text(raw, 1, t.name.c_str(), -1, SQLITE_TRANSIENT);
        std::vector<int> positions(declared->keys.size(), -1);
        while (sqlite3_step(raw) == SQLITE_ROW) {
            auto name = reinterpret_cast<const char*>(sqlite3_column_text(raw, 1));
            for (size_t k = 0; k < declared->keys.size(); ++k)
                if (name && strcasecmp(name, declared->keys[k].c_str()) == 0) positions[k] = sqlite3_column_int(raw, 0);
        }
        if (std::find(positions.begin(), positions.end(), -1) == positions.end()) t.keyPositions = positions;
    }
}

void ReferenceLog::clear() {
    log_.clear();
    marks_.clear();
}

void ReferenceLog::savepoint(const std::string& name) { marks_.emplace_back(name, log_.size()); }

void ReferenceLog::release(const std::string& name) {
    for (size_t i = marks_.size(); i-- > 0;)
        if (strcasecmp(marks_[i].first.c_str(), name.c_str()) == 0) {
            marks_.resize(i);
            return;
        }
}

void ReferenceLog::rollbackTo(const std::string& name) {
    for (size_t i = marks_.size(); i-- > 0;)
        if (strcasecmp(marks_[i].first.c_str(), name.c_str()) == 0) {
            // The savepoint stays; those set inside it are gone.
            if (marks_[i].second < log_.size()) log_.resize(marks_[i].second);
            marks_.resize(i + 1);
            return;
        }
}

bool ReferenceLog::unresolved() const {
    int current = 0, highest = 0;
    if (sqlite3_db_status(db_, SQLITE_DBSTATUS_DEFERRED_FKS, &current, &highest, 0) != SQLITE_OK) return true;
    return current != 0;
}

void ReferenceLog::settle() {
    if (unresolved()) return;
    log_.clear();
    for (auto& m : marks_) m.second = 0;
}

void ReferenceLog::hook(void* self, sqlite3* db, int op, const char* database, const char* table,
                        sqlite3_int64 oldRowid, sqlite3_int64 newRowid) {
    // A statement outside a transaction is checked when it ends: nothing to keep.
    if (sqlite3_get_autocommit(db) || !database || std::strcmp(database, "main") != 0 || !table) return;
    static_cast<ReferenceLog*>(self)->written(op, table, oldRowid, newRowid);
}

void ReferenceLog::written(int op, const char* table, sqlite3_int64 oldRowid, sqlite3_int64 newRowid) {
    (void)oldRowid;
    for (size_t i = 0; i < tables_.size(); ++i) {
        Table& t = tables_[i];
        if (strcasecmp(t.name.c_str(), table) != 0) continue;
        if (t.child && op != SQLITE_DELETE) log_.push_back(Entry{i, true, newRowid, {}});
        if (t.parent && op != SQLITE_INSERT && !t.keyPositions.empty()) {
            std::vector<Value> key;
            bool changed = op == SQLITE_DELETE;
            for (int p : t.keyPositions) {
                sqlite3_value* old = nullptr;
                if (sqlite3_preupdate_old(db_, p, &old) != SQLITE_OK || !old) return;
                if (!changed) {
                    sqlite3_value* now = nullptr;
                    changed = sqlite3_preupdate_new(db_, p, &now) != SQLITE_OK || !now || !sameValue(old, now);
                }
                key.emplace_back(sqlite3_value_dup(old));
            }
            if (changed) log_.push_back(Entry{i, false, 0, std::move(key)});
        }
        return;
    }
}

bool ReferenceLog::anyRow(const std::string& sql, const std::vector<Value>* values, sqlite3_int64 rowid) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) return false;
    std::unique_ptr<sqlite3_stmt, StmtFree> stmt(raw);
    if (values)
        for (size_t i = 0; i < values->size(); ++i) sqlite3_bind_value(raw, static_cast<int>(i + 1), (*values)[i].get());
    else
        sqlite3_bind_int64(raw, 1, rowid);
    return sqlite3_step(raw) == SQLITE_ROW;
}

// A child row written in the transaction whose reference finds no parent (a
// row with a Null among its reference's columns refers to nothing).
bool ReferenceLog::orphan(const schema::Reference& r, sqlite3_int64 rowid) {
    const schema::Table* parent = schema::findTable(r.parent);
    if (!parent || parent->keys.size() != r.columns.size()) return false;
    std::string given, match;
    for (size_t i = 0; i < r.columns.size(); ++i) {
        given += " AND c." + r.columns[i] + " IS NOT NULL";
        match += std::string(i ? " AND " : "") + "p." + parent->keys[i] + " = c." + r.columns[i];
    }
    return anyRow("SELECT 1 FROM " + r.table + " c WHERE c.rowid = ?1" + given + " AND NOT EXISTS (SELECT 1 FROM " +
                      r.parent + " p WHERE " + match + ")",
                  nullptr, rowid);
}

// A parent key gone from the transaction's rows that child rows still hold.
bool ReferenceLog::orphaned(const schema::Reference& r, const std::vector<Value>& key) {
    const schema::Table* parent = schema::findTable(r.parent);
    if (!parent || parent->keys.size() != r.columns.size() || key.size() != r.columns.size()) return false;
    std::string held, match;
    for (size_t i = 0; i < r.columns.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        held += std::string(i ? " AND " : "") + "c." + r.columns[i] + " = ?" + n;
        match += std::string(i ? " AND " : "") + "p." + parent->keys[i] + " = ?" + n;
    }
    return anyRow("SELECT 1 FROM " + r.table + " c WHERE " + held + " AND NOT EXISTS (SELECT 1 FROM " + r.parent +
                      " p WHERE " + match + ") LIMIT 1",
                  &key, 0);
}

std::vector<std::string> ReferenceLog::firstRow(const std::string& sql, const std::vector<Value>* values,
                                                sqlite3_int64 rowid) {
    std::vector<std::string> out;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) return out;
    std::unique_ptr<sqlite3_stmt, StmtFree> stmt(raw);
    if (values)
        for (size_t i = 0; i < values->size(); ++i)
            sqlite3_bind_value(raw, static_cast<int>(i + 1), (*values)[i].get());
    else
        sqlite3_bind_int64(raw, 1, rowid);
    if (sqlite3_step(raw) != SQLITE_ROW) return out;
    for (int i = 0; i < sqlite3_column_count(raw); ++i) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(raw, i));
        out.emplace_back(t ? t : "");
    }
    return out;
}

namespace {
std::string columnList(const std::vector<std::string>& columns) {
    std::string list;
    for (const std::string& c : columns) list += (list.empty() ? "" : ", ") + c;
    return list;
}
}  // namespace

ReferenceLog::Broken ReferenceLog::rowOf(const schema::Reference& r, sqlite3_int64 rowid) {
    Broken b{&r, {}, {}};
    const schema::Table* table = schema::findTable(r.table);
    if (!table) return b;
    const std::vector<std::string> row =
        firstRow("SELECT " + columnList(r.columns) + (table->keys.empty() ? "" : ", " + columnList(table->keys)) +
                     " FROM " + r.table + " WHERE rowid = ?1",
                 nullptr, rowid);
    if (row.size() != r.columns.size() + table->keys.size()) return b;
    b.values = schema::namedValues(r.columns, {row.begin(), row.begin() + static_cast<long>(r.columns.size())});
    b.key = schema::namedValues(table->keys, {row.begin() + static_cast<long>(r.columns.size()), row.end()});
    return b;
}

ReferenceLog::Broken ReferenceLog::rowHolding(const schema::Reference& r, const std::vector<Value>& key) {
    Broken b{&r, {}, {}};
    std::vector<std::string> values;
    for (const Value& v : key) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v.get()));
        values.emplace_back(t ? t : "");
    }
    b.values = schema::namedValues(r.columns, values);
    const schema::Table* table = schema::findTable(r.table);
    if (!table || table->keys.empty()) return b;
    std::string held;
    for (size_t i = 0; i < r.columns.size(); ++i)
        held += std::string(i ? " AND " : "") + r.columns[i] + " = ?" + std::to_string(i + 1);
    const std::vector<std::string> row =
        firstRow("SELECT " + columnList(table->keys) + " FROM " + r.table + " WHERE " + held + " LIMIT 1", &key, 0);
    if (row.size() == table->keys.size()) b.key = schema::namedValues(table->keys, row);
    return b;
}

std::string ReferenceLog::Broken::refusal() const {
    return reference ? schema::referenceRefused(reference->table, reference->parent, values, key) : std::string();
}

ReferenceLog::Broken ReferenceLog::broken() {
    for (const Entry& e : log_) {
        const std::string& name = tables_[e.table].name;
        for (const schema::Reference& r : schema::references()) {
            if (e.child && strcasecmp(r.table.c_str(), name.c_str()) == 0 && orphan(r, e.rowid))
                return rowOf(r, e.rowid);
            if (!e.child && strcasecmp(r.parent.c_str(), name.c_str()) == 0 && orphaned(r, e.key))
                return rowHolding(r, e.key);
        }
    }
    return {};
}

}  // namespace orv::db
