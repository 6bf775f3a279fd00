// The fields of a recordset with their name index (without regard to case).
// Once a layout is shared it is not changed: the reads of one statement and the
// copies of a recordset share one, and appending a field to a shared layout
// copies it first.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "field.h"
#include "platform/com/names.h"

namespace orv::ado {

class FieldLayout {
public:
    const std::vector<FieldInfo>& fields() const noexcept { return fields_; }
    size_t size() const noexcept { return fields_.size(); }
    // -1 when there is none.
    int find(std::string_view name) const noexcept {
        auto it = byName_.find(name);
        return it == byName_.end() ? -1 : it->second;
    }
    // The caller has checked the name is new.
    void append(FieldInfo info) {
        byName_.emplace(info.name, static_cast<int>(fields_.size()));
        fields_.push_back(std::move(info));
    }

private:
    std::vector<FieldInfo> fields_;
    std::unordered_map<std::string, int, NameHash, NameEqual> byName_;
};

}  // namespace orv::ado
