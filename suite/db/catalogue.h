// What the database service needs to know of the company tables: each
// table's columns in catalogue spelling with their types, widths and scales,
// and its key. Looked up without regard to case, so names that PostgreSQL
// folds to lower case find their catalogue spelling again.
#pragma once

#include <string>
#include <unordered_map>
#include <string_view>
#include <vector>

#include "platform/com/names.h"
#include "suite/db/value_codec.h"

namespace orv::db {

using orv::sameName;

struct CatalogueColumn {
    std::string name;
    ColumnType type;
    bool key = false;
    // A column of a reference that may hold Null: an empty text in it refers
    // to nothing, as Null does, and is stored as Null.
    bool reference = false;
};

struct CatalogueTable {
    std::string name;
    std::vector<CatalogueColumn> columns;
    std::vector<std::string> key;  // key column names, in key order

    // Without regard to case; nullptr when the table has no such column.
    const CatalogueColumn* column(std::string_view n) const {
        if (!byName.empty()) {
            auto it = byName.find(n);
            return it == byName.end() ? nullptr : &columns[it->second];
        }
        for (const auto& c : columns)
            if (sameName(c.name, n)) return &c;
        return nullptr;
    }
    // The same, trying the column at `hint` first (a read of the table's columns in their order).
    const CatalogueColumn* column(std::string_view n, size_t hint) const {
        if (hint < columns.size() && sameName(columns[hint].name, n)) return &columns[hint];
        return column(n);
    }
    // Indexes the columns by name once they are all there (lookups then hash).
    void indexColumns() {
        byName.clear();
        for (size_t i = 0; i < columns.size(); ++i) byName.emplace(columns[i].name, i);
    }

    std::unordered_map<std::string, size_t, NameHash, NameEqual> byName;
};

// The table of that name (without regard to case), or nullptr.
const CatalogueTable* findTable(std::string_view name);
// Every table of the catalogue.
std::vector<const CatalogueTable*> allTables();
// The catalogue spelling of a column name used in any table, or "" when no table has it.
std::string columnSpelling(std::string_view name);

}  // namespace orv::db
