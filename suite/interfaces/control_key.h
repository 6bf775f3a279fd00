// One control of a processing window as its job knows it: the key its value
// travels under in the controls bag and the short name the bag gives it.
// Each job's keys live in one header that the job and its window include.
#pragma once

#include <string_view>

namespace orv {

struct ControlKey {
    std::string_view key, label;
};

}  // namespace orv
