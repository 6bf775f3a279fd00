// expectError: runs a call that must raise a ComError. The test fails when the
// call returns normally, when the error's number is not the one given (unless
// anyNumber is given), or when its description does not match the text given:
// a plain string must equal it, a matcher such as HasSubstr says what else it
// may be. The caught error is returned, so a site can check its source too.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <source_location>
#include <string>

#include "platform/com/com_error.h"

namespace orv::test {

// For a site that pins the text or the source of an error but not its number.
inline constexpr std::optional<int32_t> anyNumber = std::nullopt;

inline ComError expectError(const std::function<void()>& call, std::optional<int32_t> number,
                            const ::testing::Matcher<const std::string&>& text = ::testing::_,
                            std::source_location where = std::source_location::current()) {
    ::testing::ScopedTrace trace(where.file_name(), static_cast<int>(where.line()), "expectError");
    try {
        call();
    } catch (const ComError& e) {
        if (number) {
            EXPECT_EQ(e.number(), *number) << e.description();
        }
        EXPECT_THAT(e.description(), text);
        return e;
    }
    ADD_FAILURE() << "no error raised";
    return ComError(0, "no error raised");
}

}  // namespace orv::test
