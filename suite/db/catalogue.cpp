// The catalogue as the database service reads it: the company schema's tables
// and views, converted once into the service's column types.
#include "suite/db/catalogue.h"

#include <map>

#include "suite/schema/catalogue.h"

namespace orv::db {
namespace {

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

struct Converted {
    std::vector<CatalogueTable> tables;
    std::map<std::string, size_t> index;  // lower-case name -> table

    Converted() {
        for (const auto& s : schema::tables()) {
            CatalogueTable t;
            t.name = s.name;
            t.key = s.keys;
            for (const auto& c : s.columns) t.columns.push_back({c.name, typeOf(c), s.isKey(c.name)});
            t.indexColumns();
            index.emplace(lower(s.name), tables.size());
            tables.push_back(std::move(t));
        }
    }
    static std::string lower(std::string_view s) {
        std::string l(s);
        for (auto& ch : l) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
        return l;
    }
};

const Converted& converted() {
    static const Converted c;
    return c;
}

}  // namespace

const CatalogueTable* findTable(std::string_view name) {
    const auto& c = converted();
    auto it = c.index.find(Converted::lower(name));
    return it == c.index.end() ? nullptr : &c.tables[it->second];
}

std::vector<const CatalogueTable*> allTables() {
    std::vector<const CatalogueTable*> out;
    for (const auto& t : converted().tables) out.push_back(&t);
    return out;
}

std::string columnSpelling(std::string_view name) { return schema::canonicalColumn(name).value_or(std::string()); }

}  // namespace orv::db
