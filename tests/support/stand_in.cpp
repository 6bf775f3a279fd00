#include "tests/support/stand_in.h"

#include <cassert>

#include "platform/com/class_registry.h"
#include "platform/com/names.h"
#include "platform/settings/registry_store.h"

namespace orv::test {

StandIn::StandIn(std::string_view progId, const ClassEntry& entry) : key_(progIdKey(progId) + "\\CLSID") {
    const ClassInfo& info = entry.info();
    assert(!sameName(info.progId(), progId) && "a stand-in registered under the ProgID would outlive the guard");
    registerBuiltinClass(entry);
    auto& registry = settings::RegistryStore::current();
    saved_ = registry.get(key_);
    registry.set(key_, "", info.clsid().str());
}

StandIn::~StandIn() {
    auto& registry = settings::RegistryStore::current();
    if (saved_)
        registry.set(key_, "", *saved_);
    else
        registry.deleteValue(key_);
}

}  // namespace orv::test
