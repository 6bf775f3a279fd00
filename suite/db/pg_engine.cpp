// The PostgreSQL engine over libpq: statements prepared once per connection
// and run with text parameters of unspecified type (the server infers them
// from their place, as it does for literals). Inside a transaction each
// statement runs under a savepoint, so a failed one leaves the transaction usable.
#include <libpq-fe.h>

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>

#include "platform/ado/row_writer.h"
#include "platform/com/vb.h"
#include "suite/db/binding.h"
#include "suite/db/engine.h"
#include "suite/db/sql_rewriter.h"
#include "suite/db/sql_text_hash.h"
#include "suite/schema/catalogue.h"

namespace orv::db {
namespace {

struct ResultDeleter {
    void operator()(PGresult* r) const noexcept { PQclear(r); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

// PostgreSQL type identifiers the decoder knows.
enum : Oid {
    kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26, kFloat4 = 700, kFloat8 = 701,
    kBpchar = 1042, kVarchar = 1043, kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700,
};

int32_t numberOf(const PGresult* r, PGconn* c) {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    // A connection that the server closed or lost is named as such, not as the statement's fault.
    if (!state) return c && PQstatus(c) == CONNECTION_BAD ? dberr::Connection : dberr::Command;
    std::string_view s(state);
    // Connection exceptions, and the server shutting down or not yet accepting connections.
    if (s.substr(0, 2) == "08" || s == "57P01" || s == "57P02" || s == "57P03") return dberr::Connection;
    if (s == "53100") return dberr::Connection;  // disk_full: trouble of the moment, not the statement's fault
    if (s == "22001") return dberr::TooLong;    // string_data_right_truncation
    if (s.substr(0, 2) == "23") return dberr::Integrity;
    return dberr::Command;
}

// A catalogue reference that refused rows, and the values of its columns
// that the server's detail gives ("Key (a, b)=(x, y) is not present in table
// …", "… is still referenced from table …"); no values when it gives none
// that can be told apart.
struct RefusedReference {
    const schema::Reference* reference = nullptr;
    std::vector<std::string> values;
};

RefusedReference refusedReference(const PGresult* r) {
    RefusedReference out;
    auto field = [&](int code) {
        const char* v = r ? PQresultErrorField(r, code) : nullptr;
        return std::string(v ? v : "");
    };
    if (field(PG_DIAG_SQLSTATE) != "23503") return out;
    out.reference = schema::findReference(field(PG_DIAG_CONSTRAINT_NAME));
    const std::string d = field(PG_DIAG_MESSAGE_DETAIL);
    const size_t equals = d.find(")=("), close = d.rfind(')');
    if (!out.reference || equals == std::string::npos || close == std::string::npos || close < equals + 3) return out;
    std::vector<std::string> values;
    const std::string list = d.substr(equals + 3, close - equals - 3);
    for (size_t from = 0;;) {
        const size_t comma = list.find(", ", from);
        values.push_back(list.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 2;
    }
    if (values.size() == out.reference->columns.size()) out.values = std::move(values);
    return out;
}

// The server's message of a failed result, on one line: its primary text,
// its detail when short (the key of a duplicate), and the table and column it
// names (as the server spells them).
std::string messageOf(const PGresult* r, PGconn* c) {
    auto field = [&](int code) {
        const char* v = r ? PQresultErrorField(r, code) : nullptr;
        return std::string(v ? v : "");
    };
    // A catalogue reference that refused the rows: its own text, on either engine.
    if (const RefusedReference refused = refusedReference(r); refused.reference)
        return schema::referenceRefused(refused.reference->table, refused.reference->parent,
                                        schema::namedValues(refused.reference->columns, refused.values));
    std::string m = field(PG_DIAG_MESSAGE_PRIMARY);
    if (m.empty()) return r ? PQresultErrorMessage(r) : PQerrorMessage(c);
    constexpr size_t kShortDetail = 160;
    if (const std::string d = field(PG_DIAG_MESSAGE_DETAIL); !d.empty() && d.size() <= kShortDetail &&
                                                              d.find('\n') == std::string::npos)
        m += " (" + d + ")";
    const std::string table = field(PG_DIAG_TABLE_NAME), column = field(PG_DIAG_COLUMN_NAME);
    if (!table.empty()) m += " (table " + table + (column.empty() ? "" : ", column " + column) + ")";
    return m;
}

// A lock that another connection held past lock_timeout (lock_not_available).
bool lockNotGranted(const PGresult* r) {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return state && std::string_view(state) == "55P03";
}

// A key or unique index that refused the row (unique_violation).
bool uniqueViolation(const PGresult* r) {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return state && std::string_view(state) == "23505";
}

ColumnType typeOf(Oid oid, int mod) {
    ColumnType t;
    switch (oid) {
        case kBool: t.kind = ValueKind::Boolean; break;
        case kInt2: case kInt4: case kInt8: case kOid: t.kind = ValueKind::Integer; break;
        case kFloat4: case kFloat8: t.kind = ValueKind::Double; break;
        case kNumeric:
            t.kind = ValueKind::Decimal;
            t.precision = mod >= 4 ? ((mod - 4) >> 16) & 0xffff : 0;
            t.scale = mod >= 4 ? (mod - 4) & 0xffff : -1;
            break;
        case kText: case kBpchar: case kVarchar:
            t.kind = ValueKind::Text;
            t.width = mod >= 4 ? mod - 4 : 0;
            break;
        case kDate: case kTimestamp: case kTimestampTz: t.kind = ValueKind::Date; break;
        default: t.kind = ValueKind::Native; break;
    }
    return t;
}

class PgRows final : public Rows {
public:
    PgRows(ResultPtr r, std::shared_ptr<ColumnSet> cols) : r_(std::move(r)), columns_(std::move(cols)) {
        rows_ = PQntuples(r_.get());
    }
    ColumnSet& columnSet() override { return *columns_; }
    bool next() override { return ++row_ < rows_; }
    Variant value(size_t i) override {
        VariantOut out;
        decode(i, out);
        return std::move(out.v);
    }
    void readRow(ado::RowWriter& out) override {
        const size_t n = columns_->columns.size();
        for (size_t i = 0; i < n; ++i) decode(i, out);
    }

private:
    // strtoll and strtod read a terminated text: a copy on the stack when it fits.
    template <class F>
    static auto terminated(std::string_view text, F f) {
        char buf[64];
        if (text.size() >= sizeof buf) return f(std::string(text).c_str());
        std::copy(text.begin(), text.end(), buf);
        buf[text.size()] = 0;
        return f(static_cast<const char*>(buf));
    }

    template <class Out>
    void decode(size_t i, Out& out) {
        int c = static_cast<int>(i);
        if (PQgetisnull(r_.get(), row_, c)) return out.null();
        std::string_view text(PQgetvalue(r_.get(), row_, c), static_cast<size_t>(PQgetlength(r_.get(), row_, c)));
        const ColumnType& t = columns_->columns[i].type;
        switch (t.kind) {
            case ValueKind::Boolean: return out.boolean(text == "t" || text == "1" || text == "true");
            case ValueKind::Integer: {
                long long v = terminated(text, [](const char* p) { return std::strtoll(p, nullptr, 10); });
                if (v >= INT32_MIN && v <= INT32_MAX) return out.number(static_cast<int32_t>(v));
                return out.real(static_cast<double>(v));
            }
            case ValueKind::Double:
                return out.real(terminated(text, [](const char* p) { return std::strtod(p, nullptr); }));
            case ValueKind::Decimal: return out.value(decimalValue(text, t.scale));
            case ValueKind::Date:
                if (auto d = parseDate(text.substr(0, std::min<size_t>(text.size(), 19)))) return out.date(*d);
                return out.text(text);
            default: return out.text(text);
        }
    }

    ResultPtr r_;
    std::shared_ptr<ColumnSet> columns_;
    int rows_ = 0, row_ = -1;
};

class PgConnection final : public Connection {
public:
    PgConnection(const std::string& uri, Open how) {
        conn_.reset(PQconnectdb(uri.c_str()));
        if (!conn_ || PQstatus(conn_.get()) != CONNECTION_OK) {
            std::string m = conn_ ? PQerrorMessage(conn_.get()) : "out of memory";
            throw engineError(dberr::Connection, "cannot connect to PostgreSQL: " + m, "");
        }
        PQsetNoticeProcessor(conn_.get(), [](void*, const char*) {}, nullptr);
        run("SET client_encoding = 'UTF8'; SET DateStyle = 'ISO, YMD'; SET standard_conforming_strings = on");
        // The server refuses every write of the session ("read-only transaction").
        readOnly_ = readOnlyRequested();
        if (readOnly_) run("SET default_transaction_read_only = on");
        if (how == Open::Existing && !requiredTables().empty()) requireCompanyTables();
    }

    Engine engine() const noexcept override { return Engine::PostgreSQL; }
    bool inTransaction() const noexcept override {
        return beginPending_ || PQtransactionStatus(conn_.get()) != PQTRANS_IDLE;
    }

    // BEGIN goes to the server with the transaction's first statement, in the
    // same round trip; a transaction in which nothing ran ends without one.
    void begin() override {
        if (!inTransaction()) beginPending_ = true;
    }
    void commit() override {
        if (beginPending_) {
            beginPending_ = false;
            return;
        }
        // A transaction that failed past its savepoints reports ROLLBACK on COMMIT: say so.
        if (PQtransactionStatus(conn_.get()) == PQTRANS_INERROR) {
            run("COMMIT");
            throw engineError(dberr::Command, "the transaction had failed and was rolled back", "COMMIT");
        }
        // After writes, the references due are checked first, under a savepoint, in the
        // COMMIT's own exchange: a refused one is named by the row at fault, read before
        // the transaction is rolled back.
        const std::string sql =
            wroteSinceAsked() ? "SAVEPOINT orv_refs; SET CONSTRAINTS ALL IMMEDIATE; COMMIT" : "COMMIT";
        ResultPtr r(PQexec(conn_.get(), sql.c_str()));
        if (succeeded(r.get())) return;
        if (PQtransactionStatus(conn_.get()) == PQTRANS_IDLE) throw refusal(r.get(), sql);
        ComError e = engineError(numberOf(r.get(), conn_.get()), messageOf(r.get(), conn_.get()), sql);
        try {
            run("ROLLBACK TO SAVEPOINT orv_refs");
            e = refusal(r.get(), sql);
        } catch (const ComError&) {  // the refusal stands without the row
        }
        try {
            run("ROLLBACK");
        } catch (const ComError&) {
        }
        throw e;
    }
    void rollback() override {
        if (beginPending_) {
            beginPending_ = false;
            return;
        }
        run("ROLLBACK");
    }
    void savepoint(const std::string& n) override { inside("SAVEPOINT " + n); }
    void release(const std::string& n) override { inside("RELEASE SAVEPOINT " + n); }
    void rollbackTo(const std::string& n) override { inside("ROLLBACK TO SAVEPOINT " + n); }
    // The deferred checks due so far run now, in one exchange, under a
    // savepoint of their own: a refused one leaves the transaction as it was,
    // its rows in place for the caller to undo, and is named by the row at
    // fault, read after the check is undone.
    void checkReferences() override {
        if (beginPending_ || !inTransaction() || PQtransactionStatus(conn_.get()) == PQTRANS_INERROR ||
            !wroteSinceAsked())
            return;
        static const std::string kCheck =
            "SAVEPOINT orv_refs; SET CONSTRAINTS ALL IMMEDIATE; SET CONSTRAINTS ALL DEFERRED; "
            "RELEASE SAVEPOINT orv_refs";
        ResultPtr r(PQexec(conn_.get(), kCheck.c_str()));
        if (succeeded(r.get())) return;
        if (!refusedReference(r.get()).reference)
            throw engineError(numberOf(r.get(), conn_.get()), messageOf(r.get(), conn_.get()), kCheck);
        run("ROLLBACK TO SAVEPOINT orv_refs; RELEASE SAVEPOINT orv_refs");
        throw refusal(r.get(), kCheck);
    }

    int64_t execute(std::string_view sql, std::span<const Variant> params) override {
        return changedBy(guarded(sql, params));
    }

    std::unique_ptr<Rows> query(std::string_view sql, std::span<const Variant> params) override {
        std::string name;
        auto r = guarded(sql, params, &name);
        return rowsOf(std::move(r), name);
    }

    int64_t executeThenQuery(std::string_view sql, std::span<const Variant> params, std::string_view next,
                             std::span<const Variant> nextParams, std::unique_ptr<Rows>& rows) override {
        // Outside a transaction, or with an injected failure due in either, each goes by itself.
        if (failureDue(2) || !statementSavepoints() || !inTransaction() ||
            PQtransactionStatus(conn_.get()) == PQTRANS_INERROR)
            return execute(sql, params);
        std::optional<Call> read;
        try {
            read = prepared(next, nextParams, true);
        } catch (const ComError&) {  // the caller's own read reports it
        }
        if (!read) return execute(sql, params);
        countStatement(sql);
        Call write = prepared(sql, params, true);
        ResultPtr readResult;
        ResultPtr r = inPipeline(write, &*read, &readResult);
        if (!succeeded(r.get())) {
            // The write failed and the read was skipped: as a failing execute.
            auto err = engineError(numberOf(r.get(), conn_.get()), messageOf(r.get(), conn_.get()), sql);
            duplicate_ = uniqueViolation(r.get());
            busy_ = lockNotGranted(r.get());
            try {
                run("ROLLBACK TO SAVEPOINT orv_stmt; RELEASE SAVEPOINT orv_stmt");
            } catch (...) {
            }
            if (stalePlan(r.get()) && PQtransactionStatus(conn_.get()) != PQTRANS_INERROR) {
                forget(write);
                return changedBy(attempt(sql, params));
            }
            throw err;
        }
        if (readResult && succeeded(readResult.get())) {
            countStatement(next);
            rows = rowsOf(std::move(readResult), read->name);
        } else if (PQtransactionStatus(conn_.get()) == PQTRANS_INERROR) {
            // The read failed after the write: back to before the read, the write kept.
            try {
                run("ROLLBACK TO SAVEPOINT orv_stmt; RELEASE SAVEPOINT orv_stmt");
            } catch (...) {
            }
        }
        return changedBy(r);
    }

    void executeAll(std::span<const Statement> statements, size_t& at) override {
        // One by one where going together gains nothing, or where each
        // statement's own savepoint is to keep a failure from ending the transaction.
        if (statements.size() < 2 || statementSavepoints() || !inTransaction() ||
            PQtransactionStatus(conn_.get()) == PQTRANS_INERROR ||
            failureDue(static_cast<int>(statements.size())))
            return Connection::executeAll(statements, at);
        std::vector<Call> calls;
        calls.reserve(statements.size());
        try {
            // A text new to the connection is prepared under a savepoint of its
            // own, so that one the server refuses leaves the run to go one by
            // one and fail where it fails so.
            for (const Statement& st : statements) calls.push_back(prepared(st.sql, st.params, true));
        } catch (const ComError&) {
            return Connection::executeAll(statements, at);
        }
        for (const Statement& st : statements) countStatement(st.sql);
        at = statements.size();  // a connection lost on the way names no statement
        const Pipelined sent = pipelined(calls);
        const size_t ran = std::min(sent.failedAt.value_or(statements.size()), statements.size());
        for (at = 0; at < ran; ++at)
            if (statements[at].oneRow && changedBy(sent.results[at]) != 1) break;
        if (!sent.failedAt) return;
        // A failure inside: back to before the run, which the caller undoes in any case.
        const PGresult* failed = at == ran && at < statements.size() ? sent.results[at].get() : nullptr;
        std::optional<ComError> err;
        if (failed && PQresultStatus(failed) == PGRES_FATAL_ERROR) {
            err = engineError(numberOf(failed, conn_.get()), messageOf(failed, conn_.get()), statements[at].sql);
            duplicate_ = uniqueViolation(failed);
            busy_ = lockNotGranted(failed);
        }
        if (sent.savepointSet) {
            try {
                run("ROLLBACK TO SAVEPOINT orv_pipe; RELEASE SAVEPOINT orv_pipe");
            } catch (...) {
            }
        }
        if (at < ran) return;  // a row changed by another user came first
        // A plan gone stale, or a failure outside the statements: one by one,
        // as they ran before, which prepares again and fails where it fails.
        if (!err || stalePlan(failed)) {
            if (err) forget(calls[at]);
            return Connection::executeAll(statements, at);
        }
        throw *err;
    }

    std::vector<std::unique_ptr<Rows>> queryAhead(std::span<const std::string> sqls) override {
        std::vector<std::unique_ptr<Rows>> out(sqls.size());
        PGconn* c = conn_.get();
        const auto status = PQtransactionStatus(c);
        // An injected failure due among them, or a failed transaction: each goes by itself.
        if (sqls.size() < 2 || failureDue(static_cast<int>(sqls.size())) || status == PQTRANS_INERROR) return out;
        // Inside a transaction begun on the server they run under one savepoint,
        // so that a failing read leaves the transaction as it was.
        const bool open = status != PQTRANS_IDLE;
        std::vector<std::optional<Call>> calls(sqls.size());
        for (size_t i = 0; i < sqls.size(); ++i) {
            try {
                calls[i] = prepared(sqls[i], {}, open);
            } catch (const ComError&) {  // the caller's own read reports it
            }
        }
        auto lost = [&] { return engineError(dberr::Connection, PQerrorMessage(c), "pipeline"); };
        auto send = [&](const char* sql) { return PQsendQueryParams(c, sql, 0, nullptr, nullptr, nullptr, nullptr, 0); };
        if (!PQenterPipelineMode(c)) throw lost();
        std::vector<ResultPtr> results(sqls.size());
        bool failed = false;
        try {
            if (open && !send("SAVEPOINT orv_stmt")) throw lost();
            for (const auto& call : calls)
                if (call && !PQsendQueryPrepared(c, call->name.c_str(), 0, nullptr, nullptr, nullptr, 0)) throw lost();
            if (open && !send("RELEASE SAVEPOINT orv_stmt")) throw lost();
            if (!PQpipelineSync(c)) throw lost();
            ++roundTrips_;
            auto drain = [&](ResultPtr* keep) {
                while (PGresult* raw = PQgetResult(c)) {
                    ResultPtr r(raw);
                    if (!succeeded(raw)) failed = true;
                    else if (keep && !*keep) *keep = std::move(r);
                }
            };
            if (open) drain(nullptr);
            for (size_t i = 0; i < sqls.size(); ++i)
                if (calls[i]) drain(&results[i]);
            if (open) drain(nullptr);
            skipToSync(c);
        } catch (...) {
            PQexitPipelineMode(c);
            throw;
        }
        if (!PQexitPipelineMode(c)) throw lost();
        if (failed && open) {
            try {
                run("ROLLBACK TO SAVEPOINT orv_stmt; RELEASE SAVEPOINT orv_stmt");
            } catch (...) {
            }
        }
        for (size_t i = 0; i < sqls.size(); ++i)
            if (results[i] && PQresultStatus(results[i].get()) == PGRES_TUPLES_OK) {
                countStatement(sqls[i]);
                out[i] = rowsOf(std::move(results[i]), calls[i]->name);
            }
        return out;
    }

    std::unique_ptr<Rows> rowsOf(ResultPtr r, const std::string& name) {
        // A prepared statement's results keep one shape (PostgreSQL refuses to
        // change it), so its columns are described once.
        auto& known = columnsOf_[name];
        if (known && static_cast<int>(known->columns.size()) == PQnfields(r.get()))
            return std::make_unique<PgRows>(std::move(r), known);
        int n = PQnfields(r.get());
        auto set = std::make_shared<ColumnSet>();
        auto& cols = set->columns;
        cols.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            auto& c = cols[static_cast<size_t>(i)];
            c.name = PQfname(r.get(), i);
            c.type = typeOf(PQftype(r.get(), i), PQfmod(r.get(), i));
            Oid table = PQftable(r.get(), i);
            int attnum = PQftablecol(r.get(), i);
            if (table != InvalidOid && attnum > 0) {
                const auto& rel = relation(table);
                c.baseTable = rel.name;
                if (auto it = rel.columns.find(attnum); it != rel.columns.end()) c.baseColumn = it->second;
            }
        }
        known = set;
        return std::make_unique<PgRows>(std::move(r), std::move(set));
    }

    CatalogueTable describeTable(std::string_view table) override {
        std::string name(table);
        const char* v[] = {name.c_str()};
        ++roundTrips_;
        ResultPtr r(PQexecParams(
            conn_.get(),
            "SELECT a.attname, pg_catalog.format_type(a.atttypid, a.atttypmod), "
            "COALESCE(array_position(i.indkey::int2[], a.attnum), 0) "
            "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
            "LEFT JOIN pg_catalog.pg_index i ON i.indrelid = c.oid AND i.indisprimary "
            "WHERE c.oid = to_regclass(lower($1)) AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
            1, nullptr, v, nullptr, nullptr, 0));
        CatalogueTable t;
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
            throw engineError(numberOf(r.get(), conn_.get()), messageOf(r.get(), conn_.get()), "describe " + name);
        std::vector<std::pair<int, std::string>> key;
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            CatalogueColumn c;
            c.name = PQgetvalue(r.get(), i, 0);
            c.type = typeFromDeclaration(PQgetvalue(r.get(), i, 1));
            int pos = std::atoi(PQgetvalue(r.get(), i, 2));
            c.key = pos > 0;
            if (pos > 0) key.emplace_back(pos, c.name);
            t.columns.push_back(std::move(c));
        }
        if (t.columns.empty()) return t;
        t.name = name;
        std::sort(key.begin(), key.end());
        for (auto& k : key) t.key.push_back(k.second);
        return t;
    }

private:
    struct ConnDeleter {
        void operator()(PGconn* c) const noexcept { PQfinish(c); }
    };
    struct Relation {
        std::string name;
        std::map<int, std::string> columns;
    };

    // The tables the process requires (requiredTables), as the session's search path finds them.
    void requireCompanyTables() {
        std::string list = "{";
        for (const std::string& t : requiredTables()) list += (list.size() > 1 ? ",\"" : "\"") + t + "\"";
        list += "}";
        const char* v[] = {list.c_str()};
        constexpr const char* kSql =
            "SELECT (SELECT t FROM unnest(CAST($1 AS TEXT[])) WITH ORDINALITY AS u(t, n) "
            "WHERE to_regclass(lower(t)) IS NULL ORDER BY n LIMIT 1), current_schema()";
        ++roundTrips_;
        ResultPtr r(PQexecParams(conn_.get(), kSql, 1, nullptr, v, nullptr, nullptr, 0));
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) != 1)
            throw engineError(numberOf(r.get(), conn_.get()), messageOf(r.get(), conn_.get()), kSql);
        if (PQgetisnull(r.get(), 0, 0)) return;
        std::string which = "the PostgreSQL database \"" + std::string(PQdb(conn_.get())) + "\"";
        if (!PQgetisnull(r.get(), 0, 1)) which += " (schema " + std::string(PQgetvalue(r.get(), 0, 1)) + ")";
        throw ComError(dberr::Connection, notCompanyDatabase(which, PQgetvalue(r.get(), 0, 0)), "ORVDB.clsDB");
    }

    // The error of a failed result, on a connection that can read again: a
    // reference refused names the first row of its table that holds the
    // values refused, where one is there to read.
    ComError refusal(const PGresult* r, const std::string& sql) {
        const RefusedReference refused = refusedReference(r);
        if (!refused.reference || refused.values.empty())
            return engineError(numberOf(r, conn_.get()), messageOf(r, conn_.get()), sql);
        const schema::Reference& ref = *refused.reference;
        const std::string values = schema::namedValues(ref.columns, refused.values);
        return engineError(numberOf(r, conn_.get()),
                           schema::referenceRefused(ref.table, ref.parent, values, keyOfRowHolding(ref, refused.values)),
                           sql);
    }

    // The key of the first row of the reference's table whose reference
    // columns hold `values`, as namedValues gives it; "" when none is read.
    std::string keyOfRowHolding(const schema::Reference& ref, const std::vector<std::string>& values) {
        const schema::Table* table = schema::findTable(ref.table);
        if (!table || table->keys.empty() || PQtransactionStatus(conn_.get()) == PQTRANS_INERROR) return {};
        std::string keys, held;
        for (const std::string& k : table->keys) keys += (keys.empty() ? "" : ", ") + k;
        for (const std::string& c : ref.columns) held += (held.empty() ? "" : " AND ") + c + " = ?";
        std::vector<Variant> params(values.begin(), values.end());
        try {
            auto rows = query("SELECT " + keys + " FROM " + ref.table + " WHERE " + held + " LIMIT 1", params);
            if (!rows->next()) return {};
            std::vector<std::string> key;
            for (size_t i = 0; i < table->keys.size(); ++i) key.push_back(vb::CStr(rows->value(i)));
            return schema::namedValues(table->keys, key);
        } catch (const ComError&) {  // the refusal stands without the row
            return {};
        }
    }

    void run(const std::string& sql) {
        ++roundTrips_;
        ResultPtr r(PQexec(conn_.get(), sql.c_str()));
        auto st = PQresultStatus(r.get());
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
            throw engineError(numberOf(r.get(), conn_.get()), messageOf(r.get(), conn_.get()), sql);
    }

    // One statement, under a savepoint when a transaction is open. The savepoint,
    // the statement and the release go to the server in one pipeline, so the
    // guard costs no extra round trip.
    ResultPtr guarded(std::string_view sql, std::span<const Variant> params, std::string* name = nullptr) {
        countStatement(sql);
        return attempt(sql, params, name);
    }

    static bool succeeded(const PGresult* r) {
        auto st = PQresultStatus(r);
        return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    }
    static int64_t changedBy(const ResultPtr& r) {
        const char* n = PQcmdTuples(r.get());
        return n && *n ? std::strtoll(n, nullptr, 10) : 0;
    }

    // The run of a counted statement, prepared again once when its plan went stale.
    ResultPtr attempt(std::string_view sql, std::span<const Variant> params, std::string* name = nullptr) {
        for (bool retried = false;; retried = true) {
            bool sp = statementSavepoints() && inTransaction() && PQtransactionStatus(conn_.get()) != PQTRANS_INERROR;
            Call call = prepared(sql, params, sp);
            if (!sp) sendBegin();
            if (!sp) ++roundTrips_;
            ResultPtr r = sp ? inPipeline(call) : call.run(conn_.get());
            if (succeeded(r.get())) {
                if (name) *name = call.name;
                return r;
            }
            auto err = engineError(numberOf(r.get(), conn_.get()), messageOf(r.get(), conn_.get()), sql);
            duplicate_ = uniqueViolation(r.get());
            busy_ = lockNotGranted(r.get());
            if (sp) {
                try {
                    run("ROLLBACK TO SAVEPOINT orv_stmt; RELEASE SAVEPOINT orv_stmt");
                } catch (...) {
                }
            }
            // A table changed under a prepared statement: prepare it again, once,
            // when the failure has not ended the transaction.
            if (!retried && stalePlan(r.get()) && PQtransactionStatus(conn_.get()) != PQTRANS_INERROR) {
                forget(call);
                continue;
            }
            throw err;
        }
    }

    static bool stalePlan(const PGresult* r) {
        const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        return state && std::string_view(state) == "0A000";
    }

    // A prepared statement with its bound values, ready to run.
    struct Call {
        std::string key;  // the rewritten text
        std::string name;
        std::vector<BoundValue> bound;
        std::vector<const char*> values;
        ResultPtr run(PGconn* c) const {
            return ResultPtr(PQexecPrepared(c, name.c_str(), static_cast<int>(values.size()), values.data(), nullptr,
                                            nullptr, 0));
        }
    };

    void forget(const Call& call) {
        prepared_.erase(call.key);
        columnsOf_.erase(call.name);
        try {
            run("DEALLOCATE " + call.name);
        } catch (...) {
        }
    }

    // A statement new to this connection is prepared first, under a savepoint of
    // its own when `guard` (a text the server refuses must not end the transaction).
    Call prepared(std::string_view original, std::span<const Variant> params, bool guard) {
        const RewrittenSql& rw = rewritten(original, params);
        if (static_cast<size_t>(rw.markers) > params.size())
            throw engineError(dberr::Command,
                              "the statement has " + std::to_string(rw.markers) + " parameter markers but " +
                                  std::to_string(params.size()) + " values were given",
                              original);
        Call call;
        call.bound.reserve(static_cast<size_t>(rw.markers));
        for (int i = 0; i < rw.markers; ++i) call.bound.push_back(bindValue(params[static_cast<size_t>(i)], i + 1));
        for (auto& b : call.bound) call.values.push_back(b.kind == BindKind::Null ? nullptr : b.str().c_str());

        call.key = rw.sql;
        if (auto it = prepared_.find(rw.sql); it != prepared_.end()) call.name = it->second;
        else {
            call.name = "orv_" + std::to_string(++named_);
            if (guard) inside("SAVEPOINT orv_stmt");
            ++roundTrips_;
            ResultPtr p(PQprepare(conn_.get(), call.name.c_str(), rw.sql.c_str(), rw.markers, nullptr));
            if (PQresultStatus(p.get()) != PGRES_COMMAND_OK) {
                auto err = engineError(numberOf(p.get(), conn_.get()), messageOf(p.get(), conn_.get()), original);
                if (guard) {
                    try {
                        run("ROLLBACK TO SAVEPOINT orv_stmt; RELEASE SAVEPOINT orv_stmt");
                    } catch (...) {
                    }
                }
                throw err;
            }
            if (guard) run("RELEASE SAVEPOINT orv_stmt");
            prepared_.emplace(rw.sql, call.name);
        }
        return call;
    }

    // The results left in a pipeline, up to its sync.
    static void skipToSync(PGconn* c) {
        while (PGresult* raw = PQgetResult(c)) {
            const bool sync = PQresultStatus(raw) == PGRES_PIPELINE_SYNC;
            PQclear(raw);
            if (sync) break;
        }
    }

    // What a run of statements sent together gave back.
    struct Pipelined {
        std::vector<ResultPtr> results;   // each statement's, as far as they went
        std::optional<size_t> failedAt;   // the first that did not succeed (the count: the release after the last)
        bool savepointSet = false;        // orv_pipe, set before the first
    };

    // The calls in one pipeline, after a pending BEGIN, under the savepoint
    // orv_pipe released after the last. They go in chunks, each chunk's
    // answers read before the next is sent, so that neither side waits on the
    // other's full buffer; a chunk that failed ends the run.
    Pipelined pipelined(const std::vector<Call>& calls) {
        constexpr size_t kChunk = 2048;  // their answers, some 20 bytes each, fit any socket buffer
        PGconn* c = conn_.get();
        auto lost = [&] { return engineError(dberr::Connection, PQerrorMessage(c), "pipeline"); };
        auto send = [&](const char* sql) {
            return PQsendQueryParams(c, sql, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
        };
        // One command's results up to its end, its failure kept before its
        // success in `keep`; whether it succeeded.
        auto take = [&](ResultPtr* keep) {
            bool ok = true;
            while (PGresult* raw = PQgetResult(c)) {
                ResultPtr r(raw);
                const bool good = succeeded(raw);
                ok = ok && good;
                if (keep && (!*keep || (!good && succeeded(keep->get())))) *keep = std::move(r);
            }
            return ok;
        };
        Pipelined out;
        out.results.resize(calls.size());
        if (!PQenterPipelineMode(c)) throw lost();
        try {
            const bool withBegin = beginPending_;
            for (size_t from = 0; from < calls.size() && !out.failedAt; from += kChunk) {
                const size_t to = std::min(calls.size(), from + kChunk);
                const bool first = from == 0, last = to == calls.size();
                if (first && withBegin && !send("BEGIN")) throw lost();
                if (first && !send("SAVEPOINT orv_pipe")) throw lost();
                for (size_t i = from; i < to; ++i)
                    if (!PQsendQueryPrepared(c, calls[i].name.c_str(), static_cast<int>(calls[i].values.size()),
                                             calls[i].values.data(), nullptr, nullptr, 0))
                        throw lost();
                if (last && !send("RELEASE SAVEPOINT orv_pipe")) throw lost();
                if (!PQpipelineSync(c)) throw lost();
                ++roundTrips_;
                if (first && withBegin && take(nullptr)) beginPending_ = false;
                if (first) out.savepointSet = take(nullptr);
                for (size_t i = from; i < to; ++i)
                    if (!take(&out.results[i]) && !out.failedAt) out.failedAt = i;
                if (last && !take(nullptr) && !out.failedAt) out.failedAt = calls.size();
                skipToSync(c);
            }
        } catch (...) {
            PQexitPipelineMode(c);
            throw;
        }
        if (!PQexitPipelineMode(c)) throw lost();
        return out;
    }

    // A pending BEGIN, sent on its own.
    void sendBegin() {
        if (!beginPending_) return;
        run("BEGIN");
        beginPending_ = false;
    }
    // A statement that must run inside the open transaction; a pending BEGIN
    // goes with it, in the same exchange.
    void inside(const std::string& sql) {
        if (!beginPending_) return run(sql);
        struct Sent {
            PgConnection& c;
            ~Sent() { c.beginPending_ = PQtransactionStatus(c.conn_.get()) == PQTRANS_IDLE; }
        } sent{*this};
        run("BEGIN; " + sql);
    }

    // SAVEPOINT, the statement and RELEASE in one pipeline, after a pending
    // BEGIN, and as much for `then` when given; each statement's result (its
    // error when it failed: what follows is then skipped) in the return value
    // and in `thenResult`.
    ResultPtr inPipeline(const Call& call, const Call* then = nullptr, ResultPtr* thenResult = nullptr) {
        PGconn* c = conn_.get();
        auto lost = [&] { return engineError(dberr::Connection, PQerrorMessage(c), "pipeline"); };
        if (!PQenterPipelineMode(c)) throw lost();
        const bool withBegin = beginPending_;
        const Call* calls[] = {&call, then};
        const int count = then ? 2 : 1, first = withBegin ? 1 : 0, commands = first + 3 * count;
        ResultPtr statement[2], failure[2];
        bool begun = false;
        try {
            auto send = [&](const char* sql) { return PQsendQueryParams(c, sql, 0, nullptr, nullptr, nullptr, nullptr, 0); };
            if (withBegin && !send("BEGIN")) throw lost();
            for (int i = 0; i < count; ++i)
                if (!send("SAVEPOINT orv_stmt") ||
                    !PQsendQueryPrepared(c, calls[i]->name.c_str(), static_cast<int>(calls[i]->values.size()),
                                         calls[i]->values.data(), nullptr, nullptr, 0) ||
                    !send("RELEASE SAVEPOINT orv_stmt"))
                    throw lost();
            if (!PQpipelineSync(c)) throw lost();
            ++roundTrips_;
            // The commands, each ending with a null result, then the sync.
            for (int command = 0; command < commands; ++command) {
                const int at = command < first ? 0 : (command - first) / 3;
                const bool isStatement = command >= first && (command - first) % 3 == 1;
                while (PGresult* raw = PQgetResult(c)) {
                    ResultPtr r(raw);
                    auto st = PQresultStatus(raw);
                    if (withBegin && command == 0 && st == PGRES_COMMAND_OK) begun = true;
                    if (isStatement && !statement[at]) statement[at] = std::move(r);
                    else if (st == PGRES_FATAL_ERROR && !failure[at]) failure[at] = std::move(r);
                }
            }
            skipToSync(c);
        } catch (...) {
            PQexitPipelineMode(c);
            throw;
        }
        if (begun) beginPending_ = false;
        if (!PQexitPipelineMode(c)) throw lost();
        // The statement's own error first; else its savepoint's or its release's.
        auto outcome = [&](int i) {
            if (statement[i] && PQresultStatus(statement[i].get()) != PGRES_PIPELINE_ABORTED) {
                if (failure[i] && succeeded(statement[i].get())) return std::move(failure[i]);
                return std::move(statement[i]);
            }
            return failure[i] ? std::move(failure[i]) : std::move(statement[i]);
        };
        if (then && thenResult) *thenResult = outcome(1);
        return outcome(0);
    }

    const Relation& relation(Oid oid) {
        if (auto it = relations_.find(oid); it != relations_.end()) return it->second;
        std::string id = std::to_string(oid);
        const char* v[] = {id.c_str()};
        ++roundTrips_;
        ResultPtr r(PQexecParams(conn_.get(),
                                 "SELECT c.relname, a.attnum, a.attname FROM pg_catalog.pg_class c "
                                 "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid "
                                 "WHERE c.oid = $1::oid AND a.attnum > 0 AND NOT a.attisdropped",
                                 1, nullptr, v, nullptr, nullptr, 0));
        Relation rel;
        if (PQresultStatus(r.get()) == PGRES_TUPLES_OK) {
            for (int i = 0; i < PQntuples(r.get()); ++i) {
                rel.name = PQgetvalue(r.get(), i, 0);
                rel.columns[std::atoi(PQgetvalue(r.get(), i, 1))] = PQgetvalue(r.get(), i, 2);
            }
        }
        return relations_.emplace(oid, std::move(rel)).first->second;
    }

    std::unique_ptr<PGconn, ConnDeleter> conn_;
    // The rewrite of a text, which depends on it and on the kinds of the values
    // bound to it (they choose the casts): a few kinds per text at most.
    const RewrittenSql& rewritten(std::string_view original, std::span<const Variant> params) {
        std::string kinds;
        kinds.reserve(2 * params.size());
        for (const auto& p : params) {
            auto k = static_cast<uint16_t>(p.type());
            kinds += static_cast<char>(k & 0xff);
            kinds += static_cast<char>(k >> 8);
        }
        if (rewrites_.size() > kRewrites) rewrites_.clear();
        auto it = rewrites_.find(original);
        if (it == rewrites_.end()) it = rewrites_.emplace(std::string(original), std::vector<Rewrite>{}).first;
        for (const auto& r : it->second)
            if (r.kinds == kinds) return r.rw;
        it->second.push_back({std::move(kinds), rewriteSql(original, Engine::PostgreSQL, params)});
        return it->second.back().rw;
    }
    struct Rewrite {
        std::string kinds;
        RewrittenSql rw;
    };
    static constexpr size_t kRewrites = 512;
    std::unordered_map<std::string, std::vector<Rewrite>, SqlTextHash, std::equal_to<>> rewrites_;

    std::unordered_map<std::string, std::string, SqlTextHash, std::equal_to<>> prepared_;
    std::unordered_map<std::string, std::shared_ptr<ColumnSet>> columnsOf_;  // by prepared statement
    uint64_t named_ = 0;  // statements prepared so far, for their names
    bool beginPending_ = false;
    std::unordered_map<Oid, Relation> relations_;
};

}  // namespace

std::unique_ptr<Connection> openPostgres(const std::string& uri, Open how) {
    return std::make_unique<PgConnection>(uri, how);
}

}  // namespace orv::db
