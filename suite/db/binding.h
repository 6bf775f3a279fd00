// How a Variant becomes a statement parameter: the one place that decides
// which kinds bind and in what form, shared by both engines. A value of a
// kind no engine can bind (object, array, error) raises 13.
#pragma once

#include <optional>
#include <string>

#include "platform/com/safe_array.h"

namespace orv::db {

enum class BindKind : uint8_t { Null, Integer, Double, Text };

struct BoundValue {
    BindKind kind = BindKind::Null;
    int64_t integer = 0;
    double real = 0;
    std::string text;       // Text: the value; also the text form of the others, when asked for
    const std::string* ref = nullptr;  // Text taken from the Variant without a copy
    const std::string& str() const { return ref ? *ref : text; }
};

// The parameter form of `v` for marker number `marker` (1-based, for the message).
// Without `textForms` a number or a boolean gets no text form: an engine that
// binds them as numbers does not need one.
BoundValue bindValue(const Variant& v, int marker, bool textForms = true);

}  // namespace orv::db
