// Record documents made the way a user's file would carry a record: for one
// record kind, from its descriptor's list of tables and the catalogue's
// columns, a seeded generator fills every table the import brings back, the
// master with one row and each detail table with several (one where the
// record's key alone is the row's key), each column with a value of its kind:
// Null (where the column has no default), empty, texts at their column's
// width with accented letters, XML markup characters and line ends, whole
// numbers and amounts at their edges, dates at the edges of the calendar.
// Detail rows differ from the first one in one key column each, so a key
// that misses a column mixes them up. The same seed gives the same record. The plan fixes
// what the record's place in the database decides (its key, the records it
// refers to) and the rows the Parts' rules want just so.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/correlation/correlation_descriptor.h"

namespace orv::test {

// The values of one row, by column: a text, or nullopt for Null.
using RowValues = std::map<std::string, std::optional<std::string>>;

// A value of a plan: the text itself, Null, the value the record gave a
// column of its first row of another table ("TABLE.column"), or a generated
// text at the column's width (never Null nor empty).
struct PlanValue {
    enum Kind : uint8_t { Text, Null, Copy, Full } kind = Text;
    std::string text;
};
PlanValue text(std::string value);
PlanValue null();
PlanValue copy(std::string tableDotColumn);
PlanValue full();

using PlanRow = std::vector<std::pair<std::string, PlanValue>>;

struct RecordPlan {
    const framework::CorrelationDescriptor& kind;
    // Columns of that name take that value in every table of the record.
    std::map<std::string, std::string> fixed;
    // A table named here has one row per entry, each with these values over
    // the generated ones; the others get the generator's count.
    std::map<std::string, std::vector<PlanRow>> rows = {};
    // Columns a table's rows all share (the row of another table they join),
    // key columns among them.
    std::map<std::string, PlanRow> shared = {};
};

struct GeneratedTable {
    std::string name;
    std::vector<RowValues> rows;
};

struct GeneratedRecord {
    const framework::CorrelationDescriptor* kind = nullptr;
    std::vector<GeneratedTable> tables;  // the list's order, the master first
    const GeneratedTable* table(const std::string& name) const;
    // The record as a document of `operation`.
    std::string document(const std::string& operation) const;
};

// Whether a save writes the column itself, whatever the document says: who
// wrote the row and when, the row's version.
bool writtenBySave(const std::string& column);

GeneratedRecord generate(const RecordPlan& plan, uint64_t seed);

}  // namespace orv::test
