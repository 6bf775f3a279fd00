// StandIn: while it lives, a ProgID creates a class of the test program
// instead of the registered component. The class is registered in-process
// by its CLSID (its member table must not carry that ProgID), and the
// ProgID's key in this process's registry file names that CLSID until the
// guard ends and puts the key back, so other tests meet the real class.
// Objects that a cache kept from before are not replaced.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/com/module.h"

namespace orv::test {

class StandIn {
public:
    StandIn(std::string_view progId, const ClassEntry& entry);
    ~StandIn();
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

private:
    std::string key_;
    std::optional<std::string> saved_;
};

}  // namespace orv::test
