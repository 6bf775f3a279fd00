// What the database benchmarks share: a private registry and temporary folder,
// the engines to measure (SQLite always, PostgreSQL when ORV_TEST_PG_URI names
// a server, in a schema of its own that is dropped at the end), the catalogue
// tables each benchmark needs, and the mean time of every named run.
#pragma once

#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "suite/db/engine.h"
#include "suite/db/sqlite_settings.h"
#include "suite/schema/ddl.h"

namespace orv::bench {

struct Target {
    std::string name;     // "SQLite" or "PostgreSQL"
    std::string setting;  // for the database service
    std::string raw;      // path or URI for the engine's C API
    db::Engine engine;
};

struct Totals {
    double seconds = 0;
    int64_t runs = 0;
    double mean() const { return runs ? seconds / static_cast<double>(runs) : 0; }
    void add(double s) {
        seconds += s;
        ++runs;
    }
};
inline std::map<std::string, Totals>& totals() {
    static std::map<std::string, Totals> t;
    return t;
}
// The mean of run `mine` over the mean of run `base` (0 when the base did not run).
inline double ratio(const std::string& mine, const std::string& base) {
    double b = totals()[base].mean();
    return b > 0 ? totals()[mine].mean() / b : 0.0;
}

// One figure against its target, as a line of the ratios a benchmark ends
// with: "  PostgreSQL: AggiornaBatch of 10000 rows 1.31x raw (target 1.5, met)".
// A figure is met at or below its target; 0 is a run that did not happen.
inline std::string against(double figure, double target, std::string_view unit = "x raw") {
    char text[96];
    if (figure <= 0) std::snprintf(text, sizeof text, "not measured (target %g)", target);
    else
        std::snprintf(text, sizeof text, "%.2f%.*s (target %g, %s)", figure, static_cast<int>(unit.size()),
                      unit.data(), target, figure <= target ? "met" : "missed");
    return text;
}

using Clock = std::chrono::steady_clock;
inline double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// A value bound by the raw baselines, converted before the clock starts: Null,
// an integer (Long) or its text (dates in the stored text form).
struct RawValue {
    bool null = false;
    bool integer = false;
    int64_t number = 0;
    std::string text;
};
using RawRows = std::vector<std::vector<RawValue>>;

inline RawRows rawValues(const std::vector<std::vector<Variant>>& rows) {
    RawRows out;
    out.reserve(rows.size());
    for (const auto& r : rows) {
        std::vector<RawValue> values;
        values.reserve(r.size());
        for (const Variant& v : r) {
            RawValue x;
            x.null = v.isNull();
            x.integer = v.type() == VarType::Long;
            if (x.integer) x.number = v.asLong();
            if (!x.null) x.text = v.type() == VarType::Date ? vb::Format(v, "yyyy-mm-dd hh:nn:ss") : vb::CStr(v);
            values.push_back(std::move(x));
        }
        out.push_back(std::move(values));
    }
    return out;
}

// The baselines' connection through the engine's own C API, opened before the
// clock starts with the settings the database service uses (on SQLite: its
// memory settings, WAL journal, synchronous NORMAL, the same busy wait), its
// INSERTs prepared once.
class RawConnection {
public:
    explicit RawConnection(const Target& t) : sqlite_(t.engine == db::Engine::SQLite) {
        if (sqlite_) {
            db::configureSqliteProcess();
            sqlite3_open_v2(t.raw.c_str(), &h_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr);
            sqlite3_busy_timeout(h_, 5000);
            sqlite3_extended_result_codes(h_, 1);
            sqlite3_exec(h_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
            sqlite3_exec(h_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        } else {
            c_ = PQconnectdb(t.raw.c_str());
        }
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    ~RawConnection() {
        for (auto& [sql, st] : statements_) sqlite3_finalize(st);
        if (h_) sqlite3_close(h_);
        if (c_) PQfinish(c_);
    }

    sqlite3* sqlite() const noexcept { return h_; }
    PGconn* pg() const noexcept { return c_; }

    void exec(const char* sql) {
        if (sqlite_) sqlite3_exec(h_, sql, nullptr, nullptr, nullptr);
        else PQclear(PQexec(c_, sql));
    }
    void begin() { exec("BEGIN"); }
    void commit() { exec("COMMIT"); }

    // `rows` inserted through one prepared INSERT of `columns`.
    void insert(const std::string& table, const std::vector<std::string>& columns, const RawRows& rows) {
        const int n = static_cast<int>(columns.size());
        std::string names, marks;
        for (size_t i = 0; i < columns.size(); ++i) {
            names += (i ? ", " : "") + columns[i];
            marks += (i ? ", " : "") + (sqlite_ ? std::string("?") : "$" + std::to_string(i + 1));
        }
        const std::string sql = "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
        if (sqlite_) {
            sqlite3_stmt*& st = statements_[sql];
            if (!st) sqlite3_prepare_v2(h_, sql.c_str(), -1, &st, nullptr);
            for (const auto& r : rows) {
                for (int i = 0; i < n; ++i) {
                    const RawValue& v = r[static_cast<size_t>(i)];
                    if (v.null) sqlite3_bind_null(st, i + 1);
                    else if (v.integer) sqlite3_bind_int64(st, i + 1, v.number);
                    else sqlite3_bind_text(st, i + 1, v.text.c_str(), static_cast<int>(v.text.size()), SQLITE_STATIC);
                }
                sqlite3_step(st);
                sqlite3_reset(st);
            }
            return;
        }
        auto [it, fresh] = prepared_.emplace(sql, "ins" + std::to_string(prepared_.size()));
        if (fresh) PQclear(PQprepare(c_, it->second.c_str(), sql.c_str(), n, nullptr));
        // Pipelined, as the database service sends its statements.
        std::vector<const char*> p(static_cast<size_t>(n));
        PQenterPipelineMode(c_);
        for (const auto& r : rows) {
            for (size_t i = 0; i < p.size(); ++i) p[i] = r[i].null ? nullptr : r[i].text.c_str();
            PQsendQueryPrepared(c_, it->second.c_str(), n, p.data(), nullptr, nullptr, 0);
        }
        PQpipelineSync(c_);
        for (;;) {
            PGresult* res = PQgetResult(c_);
            if (!res) continue;  // the end of one statement's results
            const bool sync = PQresultStatus(res) == PGRES_PIPELINE_SYNC;
            PQclear(res);
            if (sync) break;
        }
        PQexitPipelineMode(c_);
    }

private:
    bool sqlite_;
    sqlite3* h_ = nullptr;
    PGconn* c_ = nullptr;
    std::map<std::string, sqlite3_stmt*> statements_;
    std::map<std::string, std::string> prepared_;
};

// The names of a comma-separated column list.
inline std::vector<std::string> columnNames(std::string_view list) {
    std::vector<std::string> out;
    size_t from = 0;
    while (from < list.size()) {
        size_t comma = list.find(',', from);
        std::string_view name = list.substr(from, comma == std::string_view::npos ? list.npos : comma - from);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        out.emplace_back(name);
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    return out;
}

// Empties the tables a run wrote, in one transaction: the references between
// them are checked when it commits, so the order of the deletes does not matter.
inline void emptyTables(db::Connection& c, std::span<const char* const> tables) {
    c.begin();
    try {
        for (const char* table : tables) c.execute(std::string("DELETE FROM ") + table, {});
        c.commit();
    } catch (...) {
        c.rollback();
        throw;
    }
}

class Environment {
public:
    // Registers the built component libraries named and creates `tables` on
    // every engine; no tables named: the whole catalogue with its seed rows.
    Environment(std::string_view name, std::initializer_list<std::string_view> libraries,
                std::initializer_list<std::string_view> tables) {
        namespace fs = std::filesystem;
        tmp_ = fs::temp_directory_path() / ("orv-bench-" + std::string(name) + "-" + std::to_string(::getpid()));
        fs::create_directories(tmp_);
        ::setenv("ORV_REGISTRY", (tmp_ / "registry").c_str(), 1);
        fs::path lib = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "lib";
        for (auto l : libraries) registerLibrary(lib / l);

        std::string file = (tmp_ / "bench.db").string();
        targets.push_back({"SQLite", "sqlite:" + file, file, db::Engine::SQLite});
        const char* pg = std::getenv("ORV_TEST_PG_URI");
        if (pg && *pg) {
            pg_ = pg;
            schema_ = "orv_bench_" + std::to_string(::getpid());
            db::connect(pg_)->execute("CREATE SCHEMA " + schema_, {});
            std::string uri = pg_ + (pg_.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" +
                              schema_;
            targets.push_back({"PostgreSQL", uri, uri, db::Engine::PostgreSQL});
        } else {
            std::cout << "ORV_TEST_PG_URI is not set: PostgreSQL is not measured\n";
        }
        for (const auto& t : targets) {
            auto e = t.engine == db::Engine::SQLite ? schema::Engine::SQLite : schema::Engine::PostgreSQL;
            auto c = db::connect(t.setting, db::Open::Create);
            for (auto table : tables) c->execute(schema::createStatement(schema::table(table), e), {});
            if (tables.size() == 0) {
                auto plan = schema::upgradePlan(schema::DbState{}, e);
                for (const auto* part : {&plan.schema, &plan.seeds})
                    for (const auto& st : *part) {
                        std::vector<Variant> v;
                        for (const auto& p : st.params) v.push_back(p ? Variant(*p) : Variant(Null{}));
                        c->execute(st.sql, v);
                    }
            }
        }
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;
    ~Environment() {
        try {
            if (!schema_.empty()) db::connect(pg_)->execute("DROP SCHEMA " + schema_ + " CASCADE", {});
        } catch (...) {
        }
        std::error_code ec;
        std::filesystem::remove_all(tmp_, ec);
    }

    std::vector<Target> targets;

private:
    std::filesystem::path tmp_;
    std::string pg_, schema_;
};

}  // namespace orv::bench
