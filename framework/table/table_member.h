// What makes one table object: its class and ProgID, its table, its validation
// class and its identities. Its key and select columns are the table's in the
// schema catalogue (physical order, prg_net at its place); every text the
// object answers is derived from the member and its catalogue table once per
// class (TableTexts), so a member is data and nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/guid.h"

namespace orv::framework {

struct TableMember {
    std::string_view className;  // "clsBtCO_VETTORI"
    std::string_view progId;     // "ORVBGAnag.clsBtCO_VETTORI"
    std::string_view table;      // "CO_VETTORI", a table of the schema catalogue
    std::string_view validator;  // "ORVVAAnag.clsVaCO_VETTORI"
    Guid clsid;
    Guid dispIid;
};

// The texts of a member, to the character. Raises the catalogue's error 5 when
// the catalogue has no table of the member's name.
struct TableTexts {
    std::vector<std::string> keys;     // CampiChiave: the catalogue's keys, in key order
    std::vector<std::string> columns;  // ElencoCampi: the physical columns without prg_net
    std::string sqlDefault;            // "SELECT T.a,T.b,... FROM T ": every physical column
    std::string keyCondition;          // " WHERE a= ? AND b= ? "
    int16_t commas = 0;                // the commas of sqlDefault

    explicit TableTexts(const TableMember& m);
};

// " WHERE 1 = 2": selects no row.
inline constexpr std::string_view kEmptyCondition = " WHERE 1 = 2";

}  // namespace orv::framework
