// The company-database catalogue: every table and view that the components
// name, with its columns in their own order and spelling, their kinds, widths
// and scales, the key columns in key order, and the seed rows. Lookups ignore
// case and answer the catalogue's spelling. The catalogue is built once from
// data (catalogue_data.cpp) and is immutable afterwards; references stay valid.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::schema {

// How a column stores its value. Text: characters up to `width` (0: unbounded).
// Integer: 32-bit, 64-bit when `wide`. Decimal: exact, `precision` digits of which `scale` after the
// point. Date: date and time in the canonical text "YYYY-MM-DD HH:MM:SS".
enum class Kind : uint8_t { Text, Integer, Decimal, Date };

struct Column {
    std::string name;                 // catalogue spelling (`ExtensionId`, `ind_CVS`)
    Kind kind = Kind::Text;
    int32_t width = 0;                // Text: characters; 0 unbounded
    int32_t precision = 0;            // Decimal only
    int32_t scale = 0;                // Decimal only
    bool wide = false;                // Integer only: 64-bit
    bool nullable = true;             // key columns are not
    bool identity = false;            // numbered by the engine when inserted without a value
    bool listed = true;               // in the table object's column list (false: prg_net, added audit columns)
    std::optional<std::string> def;   // default of a new row, as text (flags "0"); nullopt: Null
};

// A row of seed data: column names and values as text, one entry each.
struct SeedRow {
    std::vector<std::pair<std::string, std::string>> values;
};

struct Table {
    std::string name;                 // catalogue spelling, upper case
    bool view = false;
    std::vector<Column> columns;      // physical order: the select order, prg_net at its place
    std::vector<std::string> keys;    // key columns in key order (CampiChiave)
    std::string viewSql;              // the SELECT of a view
    std::vector<SeedRow> seeds;
    std::vector<std::vector<std::string>> indexes;  // secondary indexes, each its columns in order

    // The column of that name without regard to case, or nullptr.
    const Column* column(std::string_view name) const;
    // The table object's column list (ElencoCampi): the listed columns in order.
    std::vector<std::string> listedColumns() const;
    bool isKey(std::string_view column) const;
};

// A reference that rows of `table` make to a row of `parent`: `columns` of
// `table` hold the key of `parent`, in its key order. The database checks it
// when a transaction commits; a row whose columns are all Null refers to nothing.
struct Reference {
    std::string name;                 // TABLE_FKn, n counting the table's references from 1
    std::string table;
    std::vector<std::string> columns;
    std::string parent;
};

// Every reference, in catalogue order.
const std::vector<Reference>& references();
// The reference of that name without regard to case, or nullptr.
const Reference* findReference(std::string_view name);
// The text of a commit that a reference refused: `table` holds a row whose
// reference finds no row of `parent` (a new row without its parent, or a
// parent deleted under its rows). The row, as far as the engine tells it:
// `values` what its reference's columns hold, `key` its own key, each as
// namedValues gives them ("" when not known).
std::string referenceRefused(std::string_view table, std::string_view parent, std::string_view values = {},
                             std::string_view key = {});
// "col=value, col=value" of columns and their values, in order.
std::string namedValues(const std::vector<std::string>& columns, const std::vector<std::string>& values);
// Whether `text` is such a text.
bool isReferenceRefusal(std::string_view text);

// Every table and view, tables first, in catalogue order.
const std::vector<Table>& tables();
// The table or view of that name without regard to case, or nullptr.
const Table* findTable(std::string_view name);
// The table of that name; ComError 5 naming it when the catalogue has none.
const Table& table(std::string_view name);
// The catalogue spelling of a column name used by any table or view, or nullopt.
std::optional<std::string> canonicalColumn(std::string_view name);
// Name and default of every column of `table` that has one, in column order.
std::vector<std::pair<std::string, std::string>> defaults(std::string_view table);

}  // namespace orv::schema
