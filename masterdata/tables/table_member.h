// What makes one table object: its class and ProgID, its table, its validation
// class, its key columns and its select columns (blank-separated, in order,
// `prg_net` at its place). Every text the object answers is derived from these
// once per class (TableTexts), so a member is data and nothing else.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/com/guid.h"

namespace orv::masterdata {

struct TableMember {
    std::string_view className;  // "clsBtCO_VETTORI"
    std::string_view progId;     // "ORVBGAnag.clsBtCO_VETTORI"
    std::string_view table;      // "CO_VETTORI"
    std::string_view validator;  // "ORVVAAnag.clsVaCO_VETTORI"
    std::string_view keys;       // "cod_vettore"
    std::string_view select;     // "ExtensionId cod_utente_cre ... prg_net ... ind_stato_onoff"
    Guid clsid;
    Guid dispIid;
};

// The texts of a member, to the character.
struct TableTexts {
    std::vector<std::string> keys;     // CampiChiave, in key order
    std::vector<std::string> columns;  // ElencoCampi: the select columns without prg_net
    std::string sqlDefault;            // "SELECT T.a,T.b,... FROM T "
    std::string keyCondition;          // " WHERE a= ? AND b= ? "
    int16_t commas = 0;                // the commas of sqlDefault

    explicit TableTexts(const TableMember& m);
};

// " WHERE 1 = 2": selects no row.
inline constexpr std::string_view kEmptyCondition = " WHERE 1 = 2";

}  // namespace orv::masterdata
