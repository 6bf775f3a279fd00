#include "suite/validation/validation_rules.h"

#include <algorithm>

#include "platform/ado/filter_parser.h"
#include "platform/com/names.h"
#include "platform/com/safe_array.h"
#include "platform/com/vb.h"
#include "suite/db/read_cache.h"
#include "suite/interfaces/connection.h"

namespace orv::validation {
namespace {

ComError invalid(const std::string& why) { return vbError(vberr::InvalidCall, why); }

ado::DataType typeOf(schema::Kind kind) {
    switch (kind) {
        case schema::Kind::Integer: return ado::DataType::Integer;
        case schema::Kind::Decimal: return ado::DataType::Numeric;
        case schema::Kind::Date: return ado::DataType::Date;
        case schema::Kind::Text: break;
    }
    return ado::DataType::VarWChar;
}

// Missing, Empty, Null or "", with the value's kind looked at once.
bool emptyValue(const Variant& v, VarType type) {
    switch (type) {
        case VarType::Empty: case VarType::Null: return true;
        case VarType::String: return v.asString().empty();
        case VarType::Error: return v.isMissing();
        default: return false;
    }
}

// The condition parsed; error 5 naming the rule when it does not parse.
ado::Criteria parsed(const std::string& tabella, std::string_view condizione) {
    try {
        return ado::parseCriteria(condizione);
    } catch (const ComError& e) {
        throw invalid("the condition of a rule on " + tabella + " does not parse: " + e.description());
    }
}

}  // namespace

Rule checkedRule(const schema::Table& t, std::string_view campo, std::string_view condizione, int32_t numero,
                 bool warning) {
    const schema::Column* column = t.column(campo);
    if (!column) throw invalid("the table " + t.name + " has no column " + std::string(campo));
    ado::Criteria criteria = parsed(t.name, condizione);
    if (criteria.groups.empty()) throw invalid("a rule on " + t.name + " needs a condition");
    // Binding converts every value to its column's kind, so a value that cannot fit is refused here.
    auto resolve = [&](std::string_view name) {
        for (size_t i = 0; i < t.columns.size(); ++i)
            if (sameName(t.columns[i].name, name))
                return ado::FieldRef{static_cast<int>(i), typeOf(t.columns[i].kind)};
        throw invalid("the condition of a rule on " + t.name + " names " + std::string(name) +
                      ", which is not one of its columns");
    };
    try {
        ado::BoundCriteria bound(criteria, resolve);
    } catch (const ComError& e) {
        if (e.number() == vberr::InvalidCall) throw;
        throw invalid("the condition of a rule on " + t.name + " does not fit its columns: " + e.description());
    }
    return Rule{t.name, column->name, std::string(condizione), numero, warning};
}

void storeRule(IclsDB& db, Variant& transazione, const Rule& rule) {
    ConnectionScope cn(db, transazione);
    Variant values(SafeArray::of({Variant(rule.tabella), Variant(rule.campo), Variant(rule.condizione),
                                  Variant(rule.numero), Variant(rule.warning ? "1" : "0")}));
    db.EseguiSQL(transazione,
                 "INSERT INTO SY_REGOLE_VALIDAZIONE (cod_tabella, cod_campo, des_condizione, num_messaggio, "
                 "flg_warning) VALUES (?, ?, ?, ?, ?)",
                 values);
}

std::vector<Rule> loadRules(IclsDB& db, Variant& transazione, const schema::Table& t) {
    return RuleReader().load(db, transazione, t);
}

std::vector<Rule> RuleReader::load(IclsDB& db, Variant& transazione, const schema::Table& t) {
    // The whole rule table in one read, which the database service keeps for
    // the caller's unit of work: the record's other tables are answered from
    // it. No open of its own, so that what is kept lasts as long as the
    // caller's open (a connection opened for the read alone keeps nothing).
    Ref<ado::Recordset> rs;
    try {
        rs = db.ApriRecordsetLettura(transazione, std::string(db::kRulesRead), Variant::missing());
    } catch (const ComError& e) {
        throw ComError(e.number(), "impossibile leggere la tabella delle regole SY_REGOLE_VALIDAZIONE: " + e.description(),
                       e.source());
    }
    if (std::shared_ptr<const ado::FieldLayout> layout = rs->layout(); layout != layout_) {
        static constexpr std::array<std::string_view, 5> names{"cod_tabella", "cod_campo", "des_condizione",
                                                               "num_messaggio", "flg_warning"};
        for (size_t k = 0; k < names.size(); ++k) at_[k] = rs->Fields(Variant(std::string(names[k]))).index();
        layout_ = std::move(layout);
    }
    std::vector<Rule> rules;
    for (; !rs->Eof(); rs->MoveNext()) {
        const Variant owner = rs->value(at_[0]);
        if (owner.isNull() || !sameName(vb::CStr(owner), t.name)) continue;
        Rule r;
        r.tabella = t.name;
        r.campo = vb::CStr(rs->value(at_[1]));
        r.condizione = vb::CStr(rs->value(at_[2]));
        const Variant n = rs->value(at_[3]);
        r.numero = n.isNull() ? 0 : vb::CLng(n);
        r.warning = vb::CStr(rs->value(at_[4])) == "1";
        parsed(t.name, r.condizione);  // a row stored around the add operation still may not pass unnoticed
        rules.push_back(std::move(r));
    }
    return rules;
}

std::vector<Finding> checkRow(const schema::Table& t, ado::Recordset& rs, const std::vector<Rule>& rules,
                              const std::vector<std::string>& filledBySave) {
    return RowChecks(t).check(rs, rules, filledBySave);
}

RowChecks::RowChecks(const schema::Table& t) : t_(t) {
    // The checks below read nothing of a column that is none of these.
    for (size_t j = 0; j < t.columns.size(); ++j) {
        const schema::Column& c = t.columns[j];
        Checked k{j, !c.nullable && t.isKey(c.name), c.kind == schema::Kind::Text && c.width > 0,
                  c.name.starts_with("flg_")};
        if (k.key || k.text || k.flag) checked_.push_back(k);
    }
}

const std::vector<int>& RowChecks::fieldsOf(const ado::Recordset& rs) {
    std::shared_ptr<const ado::FieldLayout> layout = rs.layout();
    for (const Placed& p : placed_)
        if (p.layout == layout) return p.field;
    // A few layouts per table (its empty shape, its reads); past that, start again.
    if (placed_.size() >= 8) placed_.clear();
    const auto& fields = layout->fields();
    Placed p{std::move(layout), {}};
    p.field.reserve(checked_.size());
    for (const Checked& k : checked_) {
        const std::string& name = t_.columns[k.column].name;
        // A read of the table's columns has them in the table's order.
        const bool inPlace = k.column < fields.size() && sameName(fields[k.column].name, name);
        p.field.push_back(inPlace ? static_cast<int>(k.column) : p.layout->find(name));
    }
    placed_.push_back(std::move(p));
    return placed_.back().field;
}

std::vector<Finding> RowChecks::check(ado::Recordset& rs, const std::vector<Rule>& rules,
                                      const std::vector<std::string>& filledBySave) {
    std::vector<Finding> out;
    if (rs.Bof() || rs.Eof()) return out;
    const int32_t status = rs.Status();
    if (status != ado::adRecNew && status != ado::adRecModified) return out;

    const schema::Table& t = t_;
    const auto& fields = rs.fieldInfos();
    // The whole row only when a rule is to judge it; the column checks read their own values.
    std::vector<Variant> row;
    if (!rules.empty()) {
        row.reserve(fields.size());
        for (size_t i = 0; i < fields.size(); ++i) row.push_back(rs.value(static_cast<int>(i)));
    }

    const std::vector<int>& at = fieldsOf(rs);
    // The row's cells, read in place while nothing changes the row.
    const std::span<const ado::Cell> cells = row.empty() ? rs.currentCells() : std::span<const ado::Cell>{};
    for (size_t n = 0; n < checked_.size(); ++n) {
        const int i = at[n];
        if (i < 0) continue;
        const Checked& k = checked_[n];
        const schema::Column& c = t.columns[k.column];
        // A Null, an Empty or a text is judged in its cell; any other value as a Variant.
        const ado::Cell* cell = row.empty() ? &cells[static_cast<size_t>(i)] : nullptr;
        const bool inCell = cell && (cell->isNullish() || cell->isText());
        const Variant v = inCell ? Variant() : cell ? cell->value() : row[static_cast<size_t>(i)];
        auto field = [&] { return t.name + "." + c.name; };
        const VarType type = inCell ? (cell->isText() ? VarType::String : VarType::Null) : v.type();
        const bool empty = inCell ? cell->isNullish() || cell->text().empty() : emptyValue(v, type);
        if (empty && k.key && std::find(filledBySave.begin(), filledBySave.end(), c.name) == filledBySave.end()) {
            out.push_back({kMsgKeyMissing, "Campo chiave non valorizzato", field(), false});
            continue;
        }
        if (empty || (!k.text && !k.flag)) continue;
        const bool isText = type == VarType::String;
        const std::string converted = isText ? std::string() : vb::CStr(v);
        const std::string_view shown = !isText ? std::string_view(converted) : inCell ? cell->text() : v.asString();
        if (k.text && vb::Len(shown) > c.width)
            out.push_back({kMsgTooWide, "Valore troppo lungo per il campo", field(), false});
        if (k.flag && shown != "0" && shown != "1")
            out.push_back({kMsgBadFlag, "Valore non ammesso: il campo vale '0' oppure '1'", field(), false});
    }

    auto resolve = [&](std::string_view name) {
        int i = rs.fieldIndex(name);
        if (i < 0)
            throw invalid("a rule on " + t.name + " names " + std::string(name) + ", which the recordset lacks");
        return ado::FieldRef{i, fields[static_cast<size_t>(i)].type};
    };
    for (const Rule& r : rules) {
        ado::BoundCriteria bound(parsed(t.name, r.condizione), resolve);
        if (bound.matches(row))
            out.push_back({r.numero, "Regola di validazione non rispettata: " + r.condizione, t.name + "." + r.campo,
                           r.warning});
    }
    return out;
}

}  // namespace orv::validation
