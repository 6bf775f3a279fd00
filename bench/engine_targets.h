// What the database benchmarks share: a private registry and temporary folder,
// the engines to measure (SQLite always, PostgreSQL when ORV_TEST_PG_URI names
// a server, in a schema of its own that is dropped at the end), the catalogue
// tables each benchmark needs, and the mean time of every named run.
#pragma once

#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "suite/db/engine.h"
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

using Clock = std::chrono::steady_clock;
inline double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The baseline of the writes: `rows` inserted through one prepared INSERT in
// one transaction with the engine's own C API (Null as NULL, Long as an
// integer, dates in the stored text form, anything else as its text).
inline void rawInsert(const Target& t, const std::string& table, const std::vector<std::string>& columns,
                      const std::vector<std::vector<Variant>>& rows) {
    std::string names, marks, dollars;
    for (size_t i = 0; i < columns.size(); ++i) {
        names += (i ? ", " : "") + columns[i];
        marks += i ? ", ?" : "?";
        dollars += (i ? ", $" : "$") + std::to_string(i + 1);
    }
    auto text = [](const Variant& v) {
        return v.type() == VarType::Date ? vb::Format(v, "yyyy-mm-dd hh:nn:ss") : vb::CStr(v);
    };
    const int n = static_cast<int>(columns.size());
    if (t.engine == db::Engine::SQLite) {
        sqlite3* h = nullptr;
        sqlite3_open(t.raw.c_str(), &h);
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        const std::string sql = "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
        sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr);
        for (const auto& r : rows) {
            for (int i = 0; i < n; ++i) {
                const Variant& v = r[static_cast<size_t>(i)];
                if (v.isNull()) sqlite3_bind_null(st, i + 1);
                else if (v.type() == VarType::Long) sqlite3_bind_int64(st, i + 1, v.asLong());
                else {
                    const std::string s = text(v);
                    sqlite3_bind_text(st, i + 1, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
                }
            }
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(h);
        return;
    }
    PGconn* c = PQconnectdb(t.raw.c_str());
    PQclear(PQexec(c, "BEGIN"));
    const std::string sql = "INSERT INTO " + table + " (" + names + ") VALUES (" + dollars + ")";
    PQclear(PQprepare(c, "ins", sql.c_str(), n, nullptr));
    for (const auto& r : rows) {
        std::vector<std::string> s;
        std::vector<const char*> p;
        for (const auto& v : r) s.push_back(v.isNull() ? std::string() : text(v));
        for (size_t i = 0; i < s.size(); ++i) p.push_back(r[i].isNull() ? nullptr : s[i].c_str());
        PQclear(PQexecPrepared(c, "ins", n, p.data(), nullptr, nullptr, 0));
    }
    PQclear(PQexec(c, "COMMIT"));
    PQfinish(c);
}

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
            auto c = db::connect(t.setting);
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
