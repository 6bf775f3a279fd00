#include "masterdata/tables/table_member.h"

#include <algorithm>

#include "masterdata/tables/words.h"

namespace orv::masterdata {

TableTexts::TableTexts(const TableMember& m) : keys(words(m.keys)) {
    const std::string table(m.table);
    sqlDefault = "SELECT ";
    bool first = true;
    for (const auto& c : words(m.select)) {
        if (!first) sqlDefault += ',';
        first = false;
        sqlDefault += table + '.' + c;
        if (c != "prg_net") columns.push_back(c);
    }
    sqlDefault += " FROM " + table + ' ';
    commas = static_cast<int16_t>(std::count(sqlDefault.begin(), sqlDefault.end(), ','));

    keyCondition = " WHERE ";
    for (size_t i = 0; i < keys.size(); ++i) keyCondition += (i ? " AND " : "") + keys[i] + "= ?";
    keyCondition += ' ';
}

}  // namespace orv::masterdata
