// The catalogue as the database service reads it: the company schema's tables
// and views, converted once into the service's column types.
#include "suite/db/catalogue.h"

#include <unordered_map>

#include "platform/com/names.h"

#include "suite/schema/catalogue.h"

namespace orv::db {
namespace {

// Converts the schema's tables into the service's own form on first use and answers lookups from
// that one copy. Each column gets its type here and its reference flag from a scan of the schema's
// references. The finished tables sit in a vector, with a name index holding their positions.
ColumnType typeOf(const schema::Column& c) {
    ColumnType t;
    switch (c.kind) {
        case schema::Kind::Text: t.kind = ValueKind::Text; t.width = c.width; break;
        case schema::Kind::Integer: t.kind = ValueKind::Integer; break;
        case schema::Kind::Decimal:
            t.kind = ValueKind::Decimal;
            t.precision = c.precision;
            t.scale = c.scale;
            break;
        case schema::Kind::Date: t.kind = ValueKind::Date; break;
    }
    return t;
}

// Whether column `column` of `table` is among the columns of a reference.
bool referring(const std::string& table, const std::string& column) {
    for (const auto& r : schema::references())
        if (sameName(r.table, table))
            for (const auto& c : r.columns)
                if (sameName(c, column)) return true;
    return false;
}

struct Converted {
    std::vector<CatalogueTable> tables;
    std::unordered_map<std::string, size_t, NameHash, NameEqual> index;  // name, in any case -> table

    Converted() {
        for (const auto& s : schema::tables()) {
            CatalogueTable t;
            t.name = s.name;
            t.key = s.keys;
            // Both conditions count: a referring column that may not hold Null stays unflagged, so
            // its empty text is not turned into Null.
            for (const auto& c : s.columns)
                t.columns.push_back({c.name, typeOf(c), s.isKey(c.name), c.nullable && referring(s.name, c.name)});
            // Must follow the last column: once the index has entries, column() trusts it alone.
            t.indexColumns();
            // Taken before the push, so the size is the position this table is about to get.
            index.emplace(s.name, tables.size());
            tables.push_back(std::move(t));
        }
    }
};

const Converted& converted() {
    // Built once and const, so pointers into it stay valid; the batch writer keys its cached plans
    // on these addresses.
    static const Converted c;
    return c;
}

}  // namespace

const CatalogueTable* findTable(std::string_view name) {
    const auto& c = converted();
    auto it = c.index.find(name);
    return it == c.index.end() ? nullptr : &c.tables[it->second];
}

std::vector<const CatalogueTable*> allTables() {
    std::vector<const CatalogueTable*> out;
    for (const auto& t : converted().tables) out.push_back(&t);
    return out;
}

std::string columnSpelling(std::string_view name) { return schema::canonicalColumn(name).value_or(std::string()); }

}  // namespace orv::db
