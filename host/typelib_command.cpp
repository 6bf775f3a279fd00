// orvhost typelib PROGID: the class's member table as its type library gives
// it, one member a line in declaration order with its DISPID, kind and
// parameters (ByRef/ByVal, Optional with the default, type). The object
// itself is not created.
#include <iostream>

#include "host/command.h"
#include "host/value_text.h"
#include "platform/com/class_registry.h"

namespace orv::host {

namespace {

std::string paramText(const ParamInfo& p) {
    std::string s = p.optional ? "Optional " : "";
    s += p.byRef ? "ByRef " : "ByVal ";
    s += p.name + (p.array ? "()" : "") + " As " + typeName(p.type);
    if (p.optional && p.hasDefault) s += " = " + formatValue(p.defaultValue);
    return s;
}

int runTypelib(const Arguments& args) {
    const Command& self = *findCommand("typelib");
    if (args.size() != 1) return usageError(self, "one ProgID is needed");
    const ClassInfo& ci = classInfoOf(args[0]);
    std::cout << "class " << ci.className() << " " << ci.clsid().str() << " ProgID " << ci.progId() << "\n";
    std::cout << "interface " << ci.interfaceName() << " " << ci.dispIid().str() << "\n";
    for (const MemberInfo& m : ci.members()) {
        std::cout << "  [" << hexNumber(m.dispid) << "] " << invokeKindName(m.kind, m.result != VarType::Empty) << " "
                  << m.name << "(";
        for (size_t i = 0; i < m.params.size(); ++i) std::cout << (i ? ", " : "") << paramText(m.params[i]);
        std::cout << ")";
        if (m.result != VarType::Empty) std::cout << " As " << typeName(m.result) << (m.resultArray ? "()" : "");
        std::cout << "\n";
    }
    return 0;
}

const bool typelibAdded = addCommand({"typelib", "typelib PROGID",
                               "lists the members of a class with DISPIDs, parameters, types and defaults",
                               &runTypelib, [] {
                                   return detailLine("PROGID", "the class whose members to list, as registered "
                                                               "(ORVSystem.clsInfoSystem); the object is not created");
                               }});

}  // namespace
}  // namespace orv::host
