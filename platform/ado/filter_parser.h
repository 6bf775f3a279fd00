// Criteria strings for Filter and Find: clauses "name op value" (= <> < > <= >= LIKE;
// names bare or [bracketed]; 'text' with '' for a quote, #date#, numbers, Null) joined
// by AND/OR as ADO groups them: an OR of AND-groups, a parenthesised OR never ANDed.
// parseCriteria raises 3001 naming the text; BoundCriteria resolves names (3265 when
// unknown) and converts each value to its field's type once.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cell.h"
#include "data_type.h"
#include "platform/com/variant.h"

namespace orv::ado {

enum class CompareOp : uint8_t { Eq, Ne, Lt, Gt, Le, Ge, Like };

struct Clause {
    enum class Kind : uint8_t { Text, Number, Date, Null };
    std::string field;  // as written, brackets removed
    CompareOp op = CompareOp::Eq;
    Kind kind = Kind::Text;
    Variant value;      // String, Double or Date; Null for the Null literal
};

// OR of AND-groups: a row matches when every clause of some group matches.
struct Criteria {
    std::vector<std::vector<Clause>> groups;
    std::string text;  // as given, for error messages
};

Criteria parseCriteria(std::string_view text);

// #...# contents: US m/d/yyyy (d/m/yyyy when the first number cannot be a
// month) or ISO yyyy-mm-dd, each with an optional hh:mm[:ss]. False when not a date.
bool parseHashDate(std::string_view s, Date& out);

struct FieldRef {
    int index = -1;
    DataType type = DataType::Variant;
};
using FieldResolver = std::function<FieldRef(std::string_view name)>;

// Criteria bound to a field layout, ready to test rows.
class BoundCriteria {
public:
    BoundCriteria() = default;
    BoundCriteria(const Criteria& c, const FieldResolver& resolve);

    bool matches(const std::vector<Variant>& row) const;
    bool matches(std::span<const Cell> row) const;  // a recordset row as stored
    bool empty() const noexcept { return groups_.empty(); }

private:
    enum class Like : uint8_t { None, Exact, Prefix, Contains };
    struct Test {
        int field = -1;
        CompareOp op = CompareOp::Eq;
        bool nullTest = false;  // "= Null" or "<> Null"
        Like like = Like::None;
        std::string pattern;    // LIKE text, lower case, without the wildcards
        Variant value;          // converted to the field's type
    };
    static bool test(const Test& t, const Variant& v);
    static bool test(const Test& t, const Cell& c);
    static bool like(const Test& t, std::string_view s);
    template <class Row>
    bool matchesRow(const Row& row) const;
    std::vector<std::vector<Test>> groups_;
};

}  // namespace orv::ado
