/*
 * Keeps the closing calls in a function-local static list, created on first use and appended to.
 */
#include "platform/forms/closing_log.h"

namespace orv::forms {

std::vector<std::string>& closingCalls() {
    static std::vector<std::string> calls;
    return calls;
}

void recordClosing(std::string_view object, std::string_view call) {
    closingCalls().push_back(std::string(object) + "." + std::string(call));
}

}  // namespace orv::forms
