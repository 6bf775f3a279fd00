#include "framework/table/table_member.h"

#include <algorithm>

#include "suite/schema/catalogue.h"

namespace orv::framework {

TableTexts::TableTexts(const TableMember& m) {
    const schema::Table& t = schema::table(m.table);
    keys = t.keys;
    const std::string table(m.table);
    sqlDefault = "SELECT ";
    bool first = true;
    for (const schema::Column& c : t.columns) {
        if (!first) sqlDefault += ',';
        first = false;
        sqlDefault += table + '.' + c.name;
        if (c.name != "prg_net") columns.push_back(c.name);
    }
    sqlDefault += " FROM " + table + ' ';
    commas = static_cast<int16_t>(std::count(sqlDefault.begin(), sqlDefault.end(), ','));

    keyCondition = " WHERE ";
    for (size_t i = 0; i < keys.size(); ++i) keyCondition += (i ? " AND " : "") + keys[i] + "= ?";
    keyCondition += ' ';
}

}  // namespace orv::framework
