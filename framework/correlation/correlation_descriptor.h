// What makes one correlation: its class, ProgID and identities, its function
// codes, its validation class and its tables in recordset-array order, each
// with its table object, its from and where texts, the pieces the first Init
// appends to them and the key columns of its re-read, and for a correlation
// with XML entry points what that road needs (its filler, report label and
// the key lists of its tables); a table's select columns are its physical
// columns in the schema catalogue. The template reads nothing else of the
// correlation.
#pragma once

#include <array>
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

// The key columns of one table inside a record, each with its value-type code
// ("V" or "C" text, "I" integer, "D" date, "G" GUID).
struct XmlKeyList {
    std::string_view table;
    std::span<const std::string_view> columns;
    std::span<const std::string_view> types;
};

// What a correlation's XML road needs beyond its tables: a correlation whose
// descriptor points at one has the XML and stateless entry points.
struct XmlRoad {
    std::string_view fillerProgId;  // its filler, also the source of the save's messages
    std::string_view label;         // of the SDK save's report entry
    std::string_view masterKey;     // the master columns the report names, blank-separated
    std::span<const XmlKeyList> keyLists;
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
};

inline bool hasXmlRoad(const CorrelationDescriptor& d) noexcept { return d.xml != nullptr; }

// The base select text of a table: " SELECT T.a,T.b,... " over every physical
// column of the table in catalogue order, prg_net at its place.
std::string selectText(const CorrelationTable& t);

}  // namespace orv::framework
