// The answer of a correlation's read refused with an error: one entry per
// table, each Nothing, and one error entry whose row is the number -1.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/com/vb.h"
#include "tests/support/error_lists.h"

namespace orv::test {

inline void expectRefusedRead(const Variant& result, int32_t tables, const Variant& errori, int32_t number) {
    const SafeArray& a = result.deref().asArray();
    ASSERT_EQ(a.size(), tables);
    for (int32_t i = a.lbound(); i <= a.ubound(); ++i) EXPECT_TRUE(a.at(i).deref().isNothing()) << i;
    ASSERT_EQ(entryCount(errori), 1);
    EXPECT_EQ(vb::CLng(entryValue(errori, 0, 0)), number);
    const Variant row = entryValue(errori, 4, 0);
    EXPECT_EQ(row.type(), VarType::Long);
    EXPECT_EQ(vb::CLng(row), -1);
}

}  // namespace orv::test
