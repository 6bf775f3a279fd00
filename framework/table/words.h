// The blank-separated words of a text, in order: how the templates' data rows
// write their column and key lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv::framework {

inline std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        size_t j = i;
        while (j < text.size() && text[j] != ' ') ++j;
        if (j > i) out.emplace_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

}  // namespace orv::framework
