// Json: the small JSON value that forms describe themselves in and read their
// input from. Objects keep their keys in insertion order, so a description
// prints the same text every time. The parser refuses anything that is not
// one JSON value (error 5 with the position), and bounds depth and size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace orv::forms {

class Json {
public:
    using Array = std::vector<Json>;
    using Object = std::vector<std::pair<std::string, Json>>;

    Json() = default;  // null
    Json(std::nullptr_t) {}
    Json(bool b) : v_(b) {}
    Json(int v) : v_(static_cast<int64_t>(v)) {}
    Json(int64_t v) : v_(v) {}
    Json(double v) : v_(v) {}
    Json(std::string s) : v_(std::move(s)) {}
    Json(const char* s) : v_(std::string(s)) {}
    Json(Array a) : v_(std::move(a)) {}
    Json(Object o) : v_(std::move(o)) {}
    static Json object() { return Json(Object{}); }
    static Json array() { return Json(Array{}); }

    bool isNull() const { return std::holds_alternative<std::nullptr_t>(v_); }
    bool isBool() const { return std::holds_alternative<bool>(v_); }
    bool isInt() const { return std::holds_alternative<int64_t>(v_); }
    bool isNumber() const { return isInt() || std::holds_alternative<double>(v_); }
    bool isString() const { return std::holds_alternative<std::string>(v_); }
    bool isArray() const { return std::holds_alternative<Array>(v_); }
    bool isObject() const { return std::holds_alternative<Object>(v_); }

    // Typed reads; error 13 when the kind differs.
    bool asBool() const;
    int64_t asInt() const;  // a number without a fraction
    double asDouble() const;
    const std::string& asString() const;
    const Array& asArray() const;
    const Object& asObject() const;

    // Object members: `get` gives nullptr when absent; `set` replaces or appends.
    const Json* get(std::string_view key) const;
    Json& set(std::string key, Json value);
    // Array append.
    Json& push(Json value);

    bool operator==(const Json& o) const { return v_ == o.v_; }

    // Compact text, keys in their order.
    std::string dump() const;
    static Json parse(std::string_view text);

private:
    void dumpTo(std::string& out) const;
    std::variant<std::nullptr_t, bool, int64_t, double, std::string, Array, Object> v_{nullptr};
};

}  // namespace orv::forms
