// orvhost call PROGID MEMBER ARGS…: creates the object by ProgID and makes a
// late-bound call. Every argument is passed as a variable of its own by
// reference, so a by-reference parameter changes it; after the call the
// result is printed, then each argument of a by-reference parameter as
// "arg N = value" (N from 1).
#include <iostream>
#include <vector>

#include "host/command.h"
#include "host/value_text.h"
#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"

namespace orv::host {

namespace {

int runCall(const Arguments& args) {
    const Command& self = *findCommand("call");
    if (args.size() < 2) return usageError(self, "a ProgID and a member are needed");
    std::vector<Variant> values;
    // Every argument is read before the object is made: one that does not read is wrong use.
    for (size_t i = 2; i < args.size(); ++i) {
        try {
            values.push_back(parseValue(args[i]));
        } catch (const ComError& e) {
            return usageError(self, "argument " + std::to_string(i - 1) + ": " + e.description());
        }
    }
    std::vector<Variant> slots;
    for (Variant& v : values) slots.push_back(Variant::byRef(v));

    auto disp = require<IDispatch>(createComponent(args[0]).asUnknown());
    DispId id = disp->getIdOfName(args[1]);
    Variant result = disp->invoke(id, InvokeKind::Method, slots);

    const ClassInfo* info = disp->typeInfo();
    const MemberInfo* m = info ? info->find(id, InvokeKind::Method) : nullptr;
    if (!m || m->result != VarType::Empty || !result.isEmpty()) std::cout << formatValue(result) << "\n";
    for (size_t i = 0; i < values.size(); ++i)
        if (m && i < m->params.size() && m->params[i].byRef)
            std::cout << "arg " << (i + 1) << " = " << formatValue(values[i]) << "\n";
    return 0;
}

std::string details() {
    return detailLine("PROGID", "the class to create, as registered (ORVSystem.clsInfoSystem)") +
           detailLine("MEMBER", "the method or property to call") +
           detailLine("ARGS", "one word per parameter, passed by reference: 42 or -7 a Long; 3.5 or 1e3 a Double; "
                              "\"text\" a String (quote it for the shell: '\"000101\"' keeps the zeros; \\\" and \\\\ "
                              "inside); Null, Empty, Missing (left out), Nothing; [a,b,...] an array; any other word text");
}

const bool callAdded = addCommand({"call", "call PROGID MEMBER [ARGS...]",
                               "late-bound call; prints the result and the by-reference arguments after it",
                               &runCall, &details, {}, true});

}  // namespace
}  // namespace orv::host
