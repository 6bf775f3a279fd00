// The checks of one row of a catalogue table: the catalogue's own (key columns
// present, text within its width, flags "0" or "1") and the rules of the rule table
// SY_REGOLE_VALIDAZIONE, whose condition is a recordset filter's criteria text; a
// row that matches it is refused, or warned about. A rule that does not parse or
// fit its table is refused before it is stored, and raises if it got there anyway.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/recordset.h"
#include "suite/interfaces/database_service.h"
#include "suite/schema/catalogue.h"

namespace orv::validation {

inline constexpr std::string_view kRuleTable = "SY_REGOLE_VALIDAZIONE";

// Message numbers of the catalogue's own checks (texts in SY_MESSAGGI).
inline constexpr int32_t kMsgKeyMissing = static_cast<int32_t>(0x8004FA01);
inline constexpr int32_t kMsgTooWide = static_cast<int32_t>(0x8004FA02);
inline constexpr int32_t kMsgBadFlag = static_cast<int32_t>(0x8004FA03);

struct Rule {
    std::string tabella;     // catalogue spelling
    std::string campo;       // the column the entry names
    std::string condizione;  // the criteria of a refused row
    int32_t numero = 0;      // message number
    bool warning = false;
};

// What a check found on a row: the entry's number, default text and field ("TABLE.column").
struct Finding {
    int32_t numero = 0;
    std::string testo;
    std::string campo;
    bool warning = false;
};

// A rule for `t`, checked: the column and every column the condition names
// belong to the table, and the condition parses with values that fit their
// columns. Error 5 saying why otherwise.
Rule checkedRule(const schema::Table& t, std::string_view campo, std::string_view condizione, int32_t numero,
                 bool warning);

// The rule table through the database service, inside the caller's transaction.
void storeRule(IclsDB& db, Variant& transazione, const Rule& rule);
std::vector<Rule> loadRules(IclsDB& db, Variant& transazione, const schema::Table& t);

// loadRules for a caller that reads the rule table again and again: where its
// columns sit is worked out once for each field layout the reads come in.
class RuleReader {
public:
    std::vector<Rule> load(IclsDB& db, Variant& transazione, const schema::Table& t);

private:
    std::shared_ptr<const ado::FieldLayout> layout_;  // held, so that it stays as it was when placed
    std::array<int, 5> at_{};
};

// The findings on the current row of `rs` for table `t`: none for a row that is
// neither new nor changed, or when there is no current row. Catalogue checks
// cover the table's columns the recordset has; a rule naming a column the
// recordset lacks raises 5. Key columns named in `filledBySave` may be empty:
// the record's save fills them before its own checks.
std::vector<Finding> checkRow(const schema::Table& t, ado::Recordset& rs, const std::vector<Rule>& rules,
                              const std::vector<std::string>& filledBySave = {});

// checkRow for a caller that checks many rows of one table: the columns with
// a check of their own are picked once, and where each sits is worked out once
// for each field layout the rows come in, so that only their values are read.
class RowChecks {
public:
    explicit RowChecks(const schema::Table& t);
    const schema::Table& table() const noexcept { return t_; }
    std::vector<Finding> check(ado::Recordset& rs, const std::vector<Rule>& rules,
                               const std::vector<std::string>& filledBySave = {});

private:
    struct Checked {
        size_t column;  // in the table's order
        bool key;       // a key column that is not nullable: it must be filled
        bool text;      // text with a width
        bool flag;      // "0" or "1"
    };
    struct Placed {
        std::shared_ptr<const ado::FieldLayout> layout;  // held, so that it stays as it was when placed
        std::vector<int> field;                          // per checked column, -1 when the layout lacks it
    };
    const std::vector<int>& fieldsOf(const ado::Recordset& rs);

    const schema::Table& t_;
    std::vector<Checked> checked_;
    std::vector<Placed> placed_;
};

}  // namespace orv::validation
