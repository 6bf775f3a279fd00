// What makes one correlation: its class, ProgID and identities, its function
// codes, its validation class and its tables in recordset-array order, each
// with its table object, its from and where texts, the pieces the first Init
// appends to them and the key columns of its re-read, and for a correlation
// with XML entry points what that road needs (its filler and report label);
// and the record's list of tables, each with the key its rows are found by
// and the roads that carry it (read, export, import, delete); a table's select columns are its physical
// columns in the schema catalogue. The template reads nothing else of the
// correlation.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/table/words.h"
#include "platform/com/guid.h"

namespace orv::framework {

// The three SQL texts of a table, concatenated in this order.
enum class SqlPart : uint8_t { Select, From, Where };
inline constexpr std::array<std::string_view, 3> kSqlPartNames = {"select", "from", "where"};

struct CorrelationTable {
    std::string_view name;         // "CA_ANAGRAFICHE", a table of the schema catalogue
    std::string_view tableObject;  // "ORVBGAnag.clsBtCA_ANAGRAFICHE"
    std::string_view from;         // " FROM T AS T "
    std::string_view where;        // " WHERE T.key= ? "
    // The pieces the first Init appends to select, from and where, in order.
    std::array<std::span<const std::string_view>, 3> extension;
    std::string_view requeryKeys;  // blank-separated: the key values handed to the re-read
};

// A piece of the first Init's extension that stands for the select-list item
// the application utilities answer (CampiSelectAggiuntivi), asked anew for
// every piece that names it.
inline constexpr std::string_view kExtraSelectItem = "{CampiSelectAggiuntivi}";

// The roads that carry the rows of one table of a record.
enum RecordRoad : uint8_t {
    kRead = 1,       // read and saved through the recordset array (the descriptor's tables)
    kExport = 2,     // written by the XML export
    kImport = 4,     // brought back by the XML import
    kDelete = 8,     // removed by the delete with the record, by the master's key
    kFilterKey = 16  // its key is the owner's answer to CampiPerFiltroDettagliDocumento
};

// One table of a record: its rows, found by `key` (blank-separated columns,
// the master's key columns first where its rows hold them; each with its
// value-type code in `keyTypes`: "V" or "C" text, "I" integer, "D" date, "G"
// GUID), and the roads that carry them. The master table comes first, then
// the tables of the recordset array in its order, then the tables whose rows
// belong to the record but are kept outside the array (the XML road reads
// and writes those by the master's key itself).
struct RecordTable {
    std::string_view name;
    std::string_view key;
    std::string_view keyTypes;
    uint8_t roads;
};

inline constexpr uint8_t kWholeRecord = kRead | kExport | kImport | kDelete;

// What a correlation's XML road needs beyond its tables: a correlation whose
// descriptor points at one has the XML and stateless entry points.
struct XmlRoad {
    std::string_view fillerProgId;  // its filler, also the source of the save's messages
    std::string_view label;         // of the SDK save's report entry
    std::string_view masterKey;     // the master columns the report names, blank-separated
};

struct CorrelationDescriptor {
    std::string_view className;  // "clsCrAnagrafiche"
    std::string_view progId;     // "ORVBGAnag.clsCrAnagrafiche"
    std::string_view functions;  // "A|B|C": the rights are merged over these codes
    std::string_view validator;  // "ORVVAAnag.clsVcAnagrafiche"
    std::span<const CorrelationTable> tables;
    Guid clsid;
    Guid dispIid;
    const XmlRoad* xml = nullptr;  // the XML road, or none
    // Every table of the record, the roads that carry it and its rows' key.
    std::span<const RecordTable> record = {};
};

inline bool hasXmlRoad(const CorrelationDescriptor& d) noexcept { return d.xml != nullptr; }

// The record's row of a table (names compared exactly), or nullptr.
constexpr const RecordTable* recordTable(const CorrelationDescriptor& d, std::string_view name) {
    for (const RecordTable& t : d.record)
        if (t.name == name) return &t;
    return nullptr;
}

// Whether a record list names the tables of the recordset array first, in
// their order, each read and saved through it, and no other table so.
constexpr bool recordMatchesArray(std::span<const CorrelationTable> tables, std::span<const RecordTable> record) {
    if (record.size() < tables.size()) return false;
    for (size_t i = 0; i < record.size(); ++i) {
        const bool inArray = i < tables.size();
        if (inArray && record[i].name != tables[i].name) return false;
        if (inArray != ((record[i].roads & kRead) != 0)) return false;
    }
    return true;
}

// The base select text of a table: " SELECT T.a,T.b,... " over every physical
// column of the table in catalogue order, prg_net at its place.
std::string selectText(const CorrelationTable& t);

}  // namespace orv::framework
