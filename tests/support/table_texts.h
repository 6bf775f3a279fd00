// The texts a table object answers, as tests compare them: blank-separated
// name lists, zero-based string arrays and the default SELECT of a table.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/com/safe_array.h"

namespace orv::test {

inline std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The elements of a zero-based string array.
inline std::vector<std::string> strings(const Variant& v) {
    std::vector<std::string> out;
    const SafeArray& a = v.deref().asArray();
    EXPECT_EQ(a.lbound(), 0);
    for (int32_t i = a.lbound(); i <= a.ubound(); ++i) out.push_back(a.at(i).asString());
    return out;
}

// "SELECT T.a,T.b FROM T ".
inline std::string defaultSelect(const std::string& table, const std::vector<std::string>& select) {
    std::string s = "SELECT ";
    for (size_t i = 0; i < select.size(); ++i) s += (i ? "," : "") + table + "." + select[i];
    return s + " FROM " + table + " ";
}

}  // namespace orv::test
