#include "masterdata/correlation/correlation_descriptor.h"

namespace orv::masterdata {

std::string selectText(const CorrelationTable& t) {
    std::string s = " SELECT ";
    bool first = true;
    for (const std::string& c : words(t.columns)) {
        if (!first) s += ',';
        first = false;
        s += std::string(t.name) + "." + c;
    }
    return s + " ";
}

}  // namespace orv::masterdata
