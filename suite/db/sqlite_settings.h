// How SQLite is set up for the whole process, shared by the engine and by the
// benchmarks' raw baselines so that both run under the same settings.
#pragma once

#include <sqlite3.h>

namespace orv::db {

// Once per process, before SQLite starts: no memory statistics (nothing here
// reads them), so that an allocation takes no global lock. A process where
// SQLite already started keeps its settings.
inline void configureSqliteProcess() noexcept {
    static const bool once = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)once;
}

}  // namespace orv::db
