/*
 * Builds a table's base select text from its catalogue columns, each qualified by the table name,
 * with blanks around it for concatenation.
 */
#include "framework/correlation/correlation_descriptor.h"

#include "suite/schema/catalogue.h"

namespace orv::framework {

std::string selectText(const CorrelationTable& t) {
    const std::string table(t.name);
    std::string s = " SELECT ";
    bool first = true;
    for (const schema::Column& c : schema::table(t.name).columns) {
        if (!first) s += ',';
        first = false;
        s += table + "." + c.name;
    }
    return s + " ";
}

}  // namespace orv::framework
