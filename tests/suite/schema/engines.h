// Minimal connections for the schema tests: run a statement with text
// parameters and read rows back as texts, on SQLite and on PostgreSQL.
#pragma once

#include <libpq-fe.h>
#include <sqlite3.h>

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "suite/schema/ddl.h"

namespace orv::schema::test {

using Row = std::vector<std::optional<std::string>>;

// Gives the schema tests one way to run statements on two engines and drives the upgrade with it.
// The derived classes supply the engine and the parameterised `run`, and the shared steps are
// built on these. An upgrade first reads the database into a `DbState`, derives the plan from it,
// then runs the schema statements, the mends and the seeds in that order. A failing statement
// throws and so ends the upgrade where it stands.
class Db {
public:
    virtual ~Db() = default;
    virtual Engine engine() const = 0;
    // Runs `sql` with "?" parameters; answers the rows read and the rows changed.
    virtual std::vector<Row> run(const std::string& sql, const std::vector<std::optional<std::string>>& params,
                                 long* changed = nullptr) = 0;
    // Each derived class repeats `using Db::run`, because its override of the longer form would
    // otherwise hide this one.
    std::vector<Row> run(const std::string& sql) { return run(sql, {}); }

    DbState state() {
        DbState s;
        // The inspection query must answer at least two columns, neither NULL, as both are
        // dereferenced untested.
        for (const auto& r : run(inspectionQuery(engine()))) s.add(*r[0], *r[1]);
        return s;
    }
    // Applies the upgrade plan; answers the number of statements and the seed rows written.
    std::pair<size_t, long> upgrade(long* mended = nullptr) {
        auto plan = upgradePlan(state(), engine());
        for (const auto& s : plan.schema) run(s.sql, s.params);
        for (const auto& s : plan.mends) {
            long n = 0;
            run(s.sql, s.params, &n);
            // Adds to the caller's number, so the caller must set it before the first upgrade.
            if (mended) *mended += n;
        }
        long seeded = 0;
        for (const auto& s : plan.seeds) {
            long n = 0;
            run(s.sql, s.params, &n);
            seeded += n;
        }
        // Mends are left out of the first number: 3 schema statements, 2 mends and seeds writing 5
        // rows answer {3, 5}.
        return {plan.schema.size(), seeded};
    }
};

class SqliteDb : public Db {
public:
    SqliteDb() {
        if (sqlite3_open(":memory:", &db_) != SQLITE_OK) throw std::runtime_error("sqlite open");
        run("PRAGMA foreign_keys=ON");  // as the database service's connections
    }
    ~SqliteDb() override { sqlite3_close(db_); }
    using Db::run;
    Engine engine() const override { return Engine::SQLite; }
    std::vector<Row> run(const std::string& sql, const std::vector<std::optional<std::string>>& params,
                         long* changed = nullptr) override {
        sqlite3_stmt* st = nullptr;
        // Only the first statement of `sql` is compiled, so each call takes one statement.
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + ": " + sql);
        for (size_t i = 0; i < params.size(); ++i) {
            int k = static_cast<int>(i + 1);
            // Parameters count from 1, and SQLITE_TRANSIENT makes SQLite take its own copy of the
            // text.
            if (params[i]) sqlite3_bind_text(st, k, params[i]->c_str(), -1, SQLITE_TRANSIENT);
            else sqlite3_bind_null(st, k);
        }
        std::vector<Row> rows;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            Row r;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                auto* t = sqlite3_column_text(st, c);
                // SQL NULL becomes an empty optional, which keeps it apart from an empty text.
                r.push_back(t ? std::optional<std::string>(reinterpret_cast<const char*>(t)) : std::nullopt);
            }
            rows.push_back(std::move(r));
        }
        // The message is copied before the statement is finalized, since it belongs to the
        // connection and later calls may change it.
        std::string err = sqlite3_errmsg(db_);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) throw std::runtime_error(err + ": " + sql);
        if (changed) *changed = sqlite3_changes(db_);
        return rows;
    }

private:
    sqlite3* db_ = nullptr;
};

// A private schema on the run's PostgreSQL server, dropped at the end.
class PgDb : public Db {
public:
    explicit PgDb(const std::string& uri) : conn_(PQconnectdb(uri.c_str())) {
        if (PQstatus(conn_) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(conn_));
        // The process id keeps parallel test processes apart on one server. Within a process the
        // name is the same, so only one PgDb may live at a time.
        schema_ = "orv_schema_test_" + std::to_string(::getpid());
        run("SET client_min_messages TO warning");
        run("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
        run("CREATE SCHEMA " + schema_);
        run("SET search_path TO " + schema_);
    }
    ~PgDb() override {
        // Calls PQexec directly because `run` throws on failure, which a destructor must not do.
        PQclear(PQexec(conn_, ("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE").c_str()));
        PQfinish(conn_);
    }
    using Db::run;
    Engine engine() const override { return Engine::PostgreSQL; }
    std::vector<Row> run(const std::string& sql, const std::vector<std::optional<std::string>>& params,
                         long* changed = nullptr) override {
        std::string text;
        int n = 0;
        // Numbers the marks from left to right: "a = ? AND b = ?" becomes "a = $1 AND b = $2". A
        // question mark inside a quoted text is replaced too.
        for (char ch : sql) text += ch == '?' ? "$" + std::to_string(++n) : std::string(1, ch);
        std::vector<const char*> values;
        for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
        PGresult* r = PQexecParams(conn_, text.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                   nullptr, nullptr, 0);
        auto status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            std::string err = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error(err + ": " + text);
        }
        std::vector<Row> rows;
        for (int i = 0; i < PQntuples(r); ++i) {
            Row row;
            for (int c = 0; c < PQnfields(r); ++c)
                row.push_back(PQgetisnull(r, i, c) ? std::nullopt : std::optional<std::string>(PQgetvalue(r, i, c)));
            rows.push_back(std::move(row));
        }
        // Commands without a row count give an empty text here, which reads as 0.
        if (changed) *changed = std::atol(PQcmdTuples(r));
        PQclear(r);
        return rows;
    }

private:
    PGconn* conn_;
    std::string schema_;
};

}  // namespace orv::schema::test
