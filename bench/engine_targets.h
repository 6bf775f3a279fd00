// What the database benchmarks share: a private registry and temporary folder,
// the engines to measure (SQLite always, PostgreSQL when ORV_TEST_PG_URI names
// a server, in a schema of its own that is dropped at the end), the catalogue
// tables each benchmark needs, and the mean time of every named run.
#pragma once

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

class Environment {
public:
    // Registers the built component libraries named and creates `tables` on every engine.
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
