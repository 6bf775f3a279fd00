// Batch write of pending rows with ADO's default update criteria.
#include "suite/db/batch_writer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/ado/cell.h"
#include "platform/com/vb.h"
#include "suite/db/message_text.h"
#include "suite/db/work_unit.h"

namespace orv::db {
namespace {

constexpr const char* kRowVersion = "prg_net";

size_t characters(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

std::string shown(const Variant& v) {
    if (v.isNull()) return "Null";
    try {
        return vb::CStr(v);
    } catch (const ComError&) {
        return v.typeName();
    }
}

// The decimal text of a value bound to a decimal column; nullopt when the
// value is no finite number (NaN, infinity, a text that is not a number).
std::optional<std::string> decimalText(const Variant& v) {
    switch (v.type()) {
        case VarType::Double: {
            const double d = v.asDouble();
            if (!std::isfinite(d)) return std::nullopt;
            return doubleText(d);
        }
        case VarType::Currency: return currencyText(v.asCurrency());
        case VarType::String: return v.asString();
        default: return vb::fixedText(v);
    }
}

struct Column {
    int field;                    // index in the recordset
    const CatalogueColumn* meta;  // the table's column
};

// Whether `v` is the empty text.
bool emptyText(const Variant& v) { return v.isString() && v.asString().empty(); }

// A criterion "col = ?" or "col IS NULL"; decimals compare at the column's scale.
// An empty reference text was stored as Null (or kept as read, in a row
// written before references held): either matches.
void criterion(std::string& sql, std::vector<Variant>& params, const CatalogueColumn& c, const Variant& original,
               Engine engine) {
    if (original.isNull() || original.isEmpty()) {
        sql += c.name + " IS NULL";
        return;
    }
    if (c.reference && emptyText(original)) {
        sql += "(" + c.name + " IS NULL OR " + c.name + " = '')";
        return;
    }
    if (engine == Engine::SQLite && c.type.kind == ValueKind::Decimal && c.type.scale >= 0)
        sql += "ROUND(" + c.name + ", " + std::to_string(c.type.scale) + ") = ?";
    else
        sql += c.name + " = ?";
    params.push_back(original);
}

// What a batch write of one table needs to know of a recordset's fields: the
// fields that are the table's columns, the key among them, the row-version
// column, and the INSERT text for each set of columns a new row gives.
struct WritePlan {
    std::shared_ptr<const ado::FieldLayout> layout;  // kept, so that its address names it
    std::vector<Column> cols;
    std::vector<Column> key;
    const CatalogueColumn* version = nullptr;
    std::vector<Column> widths;    // the columns with a width, whose texts are measured
    std::vector<Column> decimals;  // the amounts with a precision and a scale, whose values must fit them
    std::unordered_map<std::string, std::string> inserts;  // by the mask of the columns given
};

WritePlan makePlan(const CatalogueTable& table, std::shared_ptr<const ado::FieldLayout> layout) {
    WritePlan plan;
    // The recordset's fields that are columns of the table; joined and computed ones are skipped.
    const auto& infos = layout->fields();
    bool anyBase = false;
    for (const auto& f : infos) anyBase = anyBase || !f.baseTable.empty();
    for (size_t i = 0; i < infos.size(); ++i) {
        const auto& f = infos[i];
        const CatalogueColumn* c = nullptr;
        if (anyBase) {
            if (sameName(f.baseTable, table.name)) c = table.column(f.baseColumn.empty() ? f.name : f.baseColumn, i);
        } else {
            c = table.column(f.name, i);  // a fabricated recordset: fields by name
        }
        if (c) plan.cols.push_back({static_cast<int>(i), c});
    }
    for (const auto& k : table.key) {
        auto it = std::find_if(plan.cols.begin(), plan.cols.end(), [&](const Column& c) { return sameName(c.meta->name, k); });
        if (it == plan.cols.end())
            throw ComError(dberr::Command,
                           "AggiornaBatch: the recordset lacks the key column " + table.name + "." + k, "ORVDB.clsDB");
        plan.key.push_back(*it);
    }
    if (plan.key.empty())
        throw ComError(dberr::Command, "AggiornaBatch: the table " + table.name + " has no key", "ORVDB.clsDB");
    plan.version = table.column(kRowVersion);
    for (const Column& c : plan.cols) {
        const ColumnType& t = c.meta->type;
        if (t.width > 0) plan.widths.push_back(c);
        if (t.kind == ValueKind::Decimal && t.precision > 0 && t.scale >= 0) plan.decimals.push_back(c);
    }
    plan.layout = std::move(layout);
    return plan;
}

// The plans of the catalogue's tables (which live as long as the process) by
// table and field layout, for the thread; dropped whole when they grow past a bound.
WritePlan& planFor(const CatalogueTable& table, std::shared_ptr<const ado::FieldLayout> layout, WritePlan& scratch) {
    if (findTable(table.name) != &table) return scratch = makePlan(table, std::move(layout));
    using Key = std::pair<const CatalogueTable*, const ado::FieldLayout*>;
    struct KeyHash {
        size_t operator()(const Key& k) const noexcept {
            return std::hash<const void*>()(k.first) * 31 + std::hash<const void*>()(k.second);
        }
    };
    thread_local std::unordered_map<Key, WritePlan, KeyHash> plans;
    const Key key{&table, layout.get()};
    if (auto it = plans.find(key); it != plans.end()) return it->second;
    if (plans.size() >= 256) plans.clear();
    return plans.emplace(key, makePlan(table, std::move(layout))).first->second;
}

// The INSERT of a new row giving the columns of `mask` ('1' given, '0' left out).
const std::string& insertText(WritePlan& plan, const CatalogueTable& table, const std::string& mask) {
    auto [it, fresh] = plan.inserts.try_emplace(mask);
    if (!fresh) return it->second;
    std::string names, marks;
    for (size_t i = 0; i < plan.cols.size(); ++i) {
        if (mask[i] != '1') continue;
        names += (names.empty() ? "" : ", ") + plan.cols[i].meta->name;
        marks += marks.empty() ? "?" : ", ?";
    }
    if (plan.version) {
        names += (names.empty() ? "" : ", ") + plan.version->name;
        marks += marks.empty() ? "1" : ", 1";
    }
    it->second = "INSERT INTO " + table.name + " (" + names + ") VALUES (" + marks + ")";
    return it->second;
}

// The text a cell holds (inline, in the arena or boxed), if it holds one.
std::optional<std::string_view> textOf(const ado::Cell& c) {
    if (c.isText()) return c.text();
    if (c.kind() == ado::Cell::Kind::Boxed && c.box()->isString()) return std::string_view(c.box()->asString());
    return std::nullopt;
}

// An empty text in a column of a reference: it refers to nothing and binds as Null.
bool emptyReference(const CatalogueColumn& c, const ado::Cell& cell) {
    if (!c.reference) return false;
    const auto text = textOf(cell);
    return text && text->empty();
}

// The value a statement writes into column `c` from `cell`: Null for a Null
// and for an empty reference; an amount rounded half away from zero to its
// column's scale, as PostgreSQL rounds it, so that both engines keep the same
// number (NUMERIC(15,4) keeps 12.3457 of 12.34567, 0 of 0.00001 and of -1e-320).
Variant writtenValue(const CatalogueColumn& c, const ado::Cell& cell) {
    if (cell.kind() == ado::Cell::Kind::Null || emptyReference(c, cell)) return Variant();
    Variant v = cell.value();
    if (c.type.kind != ValueKind::Decimal || c.type.scale < 0 || v.isBlank() || v.type() == VarType::Boolean)
        return v;
    const std::optional<std::string> text = decimalText(v);
    if (!text) return v;
    Variant rounded = decimalValue(*text, c.type.scale);
    return rounded.isString() ? v : rounded;  // a text that is no number stays as given
}

bool isEmptyCell(const ado::Cell& c) {
    return c.kind() == ado::Cell::Kind::Empty || (c.kind() == ado::Cell::Kind::Boxed && c.box()->isEmpty());
}

// Whether two cells hold identical values, as Variant::identical judges them.
bool identicalCells(const ado::Cell& a, const ado::Cell& b) {
    if (a.isText() && b.isText()) return a.text() == b.text();
    return a.value().identical(b.value());
}

// A batch write at work: the table, its plan, the connection and the pending rows.
struct Batch {
    const CatalogueTable& table;
    WritePlan& plan;
    Connection& conn;
    std::vector<ado::Recordset::PendingCells> pending;

    std::string keyValues(const ado::Cell* values) const {
        std::string t;
        for (const auto& k : plan.key) t += (t.empty() ? "" : ", ") + k.meta->name + "=" + shown(values[k.field].value());
        return t;
    }
    std::string keyText(const ado::Cell* values) const { return table.name + " (" + keyValues(values) + ")"; }
    bool isVersion(const Column& c) const { return c.meta == plan.version; }
    // One INSERT happens whole or not at all by itself (under the statement's
    // own guard where the engine needs one), so inside the caller's
    // transaction it needs no savepoint of the batch.
    bool oneInsert() const { return pending.size() == 1 && pending.front().status == ado::adRecNew; }
};

// The table the recordset's "Unique Table" names.
const CatalogueTable& uniqueTable(Session& session, ado::Recordset& rs) {
    Variant uniqueTable = rs.Properties("Unique Table");
    const std::string unique = uniqueTable.isString() ? uniqueTable.asString() : vb::CStr(uniqueTable);
    if (unique.empty())
        throw ComError(dberr::Command, "AggiornaBatch: the recordset has pending rows but no \"Unique Table\"",
                       "ORVDB.clsDB");
    const CatalogueTable* table = session.table(unique);
    if (!table) throw ComError(dberr::Command, "AggiornaBatch: no table \"" + unique + "\" in the database", "ORVDB.clsDB");
    return *table;
}

// Widths first, so an overlong value refuses the batch before anything is
// written. The refusals' texts come from the message catalogue, read on this connection.
void checkWidths(const Batch& b) {
    for (const auto& row : b.pending) {
        if (row.status == ado::adRecDeleted) continue;
        for (const auto& c : b.plan.widths) {
            const auto text = textOf(row.current[c.field]);
            if (text && characters(*text) > static_cast<size_t>(c.meta->type.width))
                throw ComError(dberr::TooLong,
                               messageText(msg::TooLong,
                                           {b.table.name + "." + c.meta->name, std::to_string(c.meta->type.width)},
                                           &b.conn) +
                                   ": \"" + std::string(*text) + "\", " + b.keyText(row.current),
                               "ORVDB.clsDB");
        }
    }
}

// Amounts next: each must fit its column's precision and scale as
// PostgreSQL checks them, so that SQLite never keeps a changed number.
void checkAmounts(const Batch& b) {
    for (const auto& row : b.pending) {
        if (row.status == ado::adRecDeleted) continue;
        for (const auto& c : b.plan.decimals) {
            const ado::Cell& cell = row.current[c.field];
            if (cell.isNullish()) continue;
            const Variant v = cell.value();
            if (v.isBlank() || v.type() == VarType::Boolean) continue;
            const ColumnType& t = c.meta->type;
            const auto text = decimalText(v);
            const auto fits = text ? fitsDecimal(*text, t.precision, t.scale) : std::nullopt;
            if (fits && *fits) continue;
            const std::string type = "NUMERIC(" + std::to_string(t.precision) + "," + std::to_string(t.scale) + ")";
            const std::string column = b.table.name + "." + c.meta->name, value = text ? *text : shown(v);
            throw ComError(dberr::TooLong,
                           (fits ? messageText(msg::DoesNotFit,
                                               {column, value, type, std::to_string(t.precision - t.scale)}, &b.conn)
                                 : messageText(msg::NotFinite, {column, value, type}, &b.conn)) +
                               ", " + b.keyText(row.current),
                           "ORVDB.clsDB");
        }
    }
}

// One statement of the batch: its text (an INSERT's lives in the plan), its
// values, and the row it writes.
struct Written {
    const std::string* shared = nullptr;
    std::string own;
    std::vector<Variant> params;
    const ado::Recordset::PendingCells* row = nullptr;
    std::string_view sql() const { return shared ? std::string_view(*shared) : std::string_view(own); }
};

// The INSERT of a new row: the columns given a value (anything but Empty),
// in the table's order. A Null stays an Empty Variant: both bind as Null on either engine.
Written insertOf(const Batch& b, const ado::Recordset::PendingCells& row, std::string& mask) {
    const std::vector<Column>& cols = b.plan.cols;
    const ado::Cell* cur = row.current;
    mask.assign(cols.size(), '0');
    size_t given = 0;
    for (size_t i = 0; i < cols.size(); ++i) {
        if (b.isVersion(cols[i]) || isEmptyCell(cur[cols[i].field])) continue;
        mask[i] = '1';
        ++given;
    }
    Written w;
    w.row = &row;
    w.params.resize(given);
    for (size_t i = 0, j = 0; i < cols.size(); ++i)
        if (mask[i] == '1') w.params[j++] = writtenValue(*cols[i].meta, cur[cols[i].field]);
    w.shared = &insertText(b.plan, b.table, mask);
    return w;
}

// The UPDATE of a changed row or the DELETE of a deleted one, with ADO's
// default criteria: the key as read plus the changed columns as read. None
// for a row whose values are all as read.
std::optional<Written> changeOf(const Batch& b, const ado::Recordset::PendingCells& row) {
    const ado::Cell *cur = row.current, *orig = row.original;
    const WritePlan& plan = b.plan;
    Written w;
    w.row = &row;
    std::string& sql = w.own;
    std::vector<const Column*> changed;
    if (row.status == ado::adRecModified) {
        for (const auto& c : plan.cols)
            if (!b.isVersion(c) && !identicalCells(cur[c.field], orig[c.field])) changed.push_back(&c);
        if (changed.empty()) return std::nullopt;
        sql = "UPDATE " + b.table.name + " SET ";
        for (size_t i = 0; i < changed.size(); ++i) {
            sql += (i ? ", " : "") + changed[i]->meta->name + " = ?";
            w.params.push_back(writtenValue(*changed[i]->meta, cur[changed[i]->field]));
        }
        if (plan.version) sql += ", " + plan.version->name + " = COALESCE(" + plan.version->name + ", 0) + 1";
    } else {
        sql = "DELETE FROM " + b.table.name;
    }
    sql += " WHERE ";
    bool first = true;
    for (const auto& k : plan.key) {
        if (!first) sql += " AND ";
        first = false;
        criterion(sql, w.params, *k.meta, orig[k.field].value(), b.conn.engine());
    }
    for (const Column* c : changed) {
        if (std::any_of(plan.key.begin(), plan.key.end(), [&](const Column& k) { return k.meta == c->meta; }))
            continue;
        sql += " AND ";
        criterion(sql, w.params, *c->meta, orig[c->field].value(), b.conn.engine());
    }
    return w;
}

// The statement of a pending row, if it needs one.
std::optional<Written> statementOf(const Batch& b, const ado::Recordset::PendingCells& row, std::string& mask) {
    if (row.status == ado::adRecNew) return insertOf(b, row, mask);
    return changeOf(b, row);
}

// Runs statements in order, together where the engine can; `writing` is
// the row of a statement that failed. A row changed or deleted by another
// user since it was read refuses the batch.
void runStatements(ado::Recordset& rs, const Batch& b, std::span<const Written> statements,
                   const ado::Cell*& writing) {
    std::vector<Connection::Statement> list;
    list.reserve(statements.size());
    for (const Written& w : statements) list.push_back({w.sql(), w.params, w.row->status != ado::adRecNew});
    size_t at = statements.size();
    try {
        b.conn.executeAll(list, at);
    } catch (...) {
        if (at < statements.size()) writing = statements[at].row->current;
        throw;
    }
    if (at == statements.size()) return;
    const auto& row = *statements[at].row;
    rs.markConflict(row.bookmark);
    throw ComError(dberr::RowChanged,
                   "riga modificata da un altro utente: " + b.keyText(row.original) +
                       (row.status == ado::adRecDeleted ? " non puo' essere eliminata" : " non puo' essere aggiornata") +
                       "; nessuna modifica e' stata scritta",
                   "ORVDB.clsDB");
}

// The statements of every pending row, in order, built and run as many at a
// time as the engine sends together: PostgreSQL a pipeline's worth; an engine
// in process gains nothing by them together, and each is built as it runs.
void runAll(ado::Recordset& rs, const Batch& b, const ado::Cell*& writing) {
    const size_t together = b.conn.engine() == Engine::PostgreSQL ? 2048 : 1;
    std::vector<Written> statements;
    statements.reserve(std::min(together, b.pending.size()));
    std::string mask;
    for (size_t next = 0; next < b.pending.size();) {
        statements.clear();
        for (; next < b.pending.size() && statements.size() < together; ++next)
            if (auto w = statementOf(b, b.pending[next], mask)) statements.push_back(std::move(*w));
        runStatements(rs, b, statements, writing);
    }
}

// The batch as one unit of work: under its savepoint, or a transaction of
// its own when the caller has none; an INSERT alone in the caller's
// transaction goes with the read that follows it where the engine can.
void write(ado::Recordset& rs, const Batch& b, FollowingRead* next, const ado::Cell*& writing) {
    Connection& conn = b.conn;
    WorkUnit unit(conn, "orv_batch", b.oneInsert() ? WorkUnit::Inside::Nothing : WorkUnit::Inside::Savepoint);
    // The batch's savepoint covers every statement of it.
    if (unit.guarded()) conn.statementSavepoints(false);
    struct Restore {
        Connection& c;
        ~Restore() { c.statementSavepoints(true); }
    } restore{conn};
    if (!unit.guarded() && next) {
        std::string mask;
        const Written w = insertOf(b, b.pending.front(), mask);
        writing = w.row->current;
        conn.executeThenQuery(w.sql(), w.params, next->sql, next->params, next->rows);
    } else {
        runAll(rs, b, writing);
    }
    writing = nullptr;
    unit.keep();
}

// A refusal of the row at work names its table and key on its first line; a
// key another row holds is named with the row's key. The engine's own text
// follows, for the trace.
[[noreturn]] void throwNamingRow(const Batch& b, const ado::Cell* writing) {
    const ComError e = currentError();
    const std::string& d = e.description();
    const size_t line = d.find('\n');
    if (line == std::string::npos) throw;
    if (b.conn.refusedDuplicate() && e.number() == dberr::Integrity)
        throw ComError(e.number(),
                       messageText(msg::DuplicateKey, {b.table.name, b.keyValues(writing)}, &b.conn) + d.substr(line),
                       e.source());
    throw ComError(e.number(), d.substr(0, line) + ", riga " + b.keyText(writing) + d.substr(line), e.source());
}

}  // namespace

void writeBatch(Session& session, ado::Recordset& rs, FollowingRead* next) {
    // The pending rows' cells are read in place: only the values a statement
    // binds become Variants.
    auto pending = rs.pendingCells();
    if (pending.empty()) return;
    const CatalogueTable& table = uniqueTable(session, rs);
    WritePlan scratch;
    const Batch b{table, planFor(table, rs.layout(), scratch), *session.connection, std::move(pending)};
    checkWidths(b);
    checkAmounts(b);
    const ado::Cell* writing = nullptr;  // the row of the statement that failed
    try {
        write(rs, b, next, writing);
    } catch (...) {
        // The unit was undone on the way here. The texts below are read under
        // a statement savepoint, so that a failed read leaves the caller's
        // transaction usable.
        b.conn.statementSavepoints(true);
        if (!writing) throw;
        throwNamingRow(b, writing);
    }
    rs.acceptChanges();
}

}  // namespace orv::db
