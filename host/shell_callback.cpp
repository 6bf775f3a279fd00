/*
 * Gives a form an object it can call by name to move between the records of its sub-item's table.
 * The sub-item code leads through SY_SUBVOCE to a catalogue table, whose key columns define the
 * record order. Each move builds one query from those columns and hands the keys found back
 * through the caller's by-reference arguments. The object keeps no current position: the caller
 * passes it in with each call. Saving and deleting here only adjust those arguments, and the
 * remaining methods do nothing.
 */
#include "host/shell_callback.h"

#include <optional>
#include <vector>

#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"
#include "suite/db/engine.h"
#include "suite/schema/catalogue.h"

namespace orv::host {

namespace {

using VT = VarType;

// The key values an array holds, or none for anything else.
std::optional<std::vector<Variant>> keysOf(const Variant& v) {
    // Arguments may arrive by reference, so the value behind is examined. An array not yet
    // allocated counts as no keys, and any lower bound is accepted.
    const Variant& d = v.deref();
    if (!d.isArray() || !d.asArray().allocated()) return std::nullopt;
    std::vector<Variant> out;
    for (int32_t i = d.asArray().lbound(); i <= d.asArray().ubound(); ++i) out.push_back(d.asArray().at(i).deref());
    return out;
}

Variant arrayOf(const std::vector<Variant>& values) {
    SafeArray a(0, static_cast<int32_t>(values.size()) - 1);
    for (size_t i = 0; i < values.size(); ++i) a.set(static_cast<int32_t>(i), values[i]);
    return Variant(std::move(a));
}

class ShellCallback final : public DispatchObject<ShellCallback, IDispatch> {
public:
    static const ClassInfo& classInfo();
    // Must be set before the first call that needs the table, because table() keeps its first
    // answer.
    std::string subVoce;

    enum class Move { First, Last, Next, Previous };
    // The keys of the record `m` leads to from `from` (the current row's keys); none when there is no such record.
    std::optional<std::vector<Variant>> neighbour(Move m, const std::optional<std::vector<Variant>>& from) {
        const schema::Table* t = table();
        if (!t || t->keys.empty()) return std::nullopt;
        // Last and Previous read the keys in descending order, so in all four moves the wanted
        // record is the first row.
        const bool down = m == Move::Last || m == Move::Previous;
        std::string sql = "SELECT ";
        for (size_t i = 0; i < t->keys.size(); ++i) sql += (i ? ", " : "") + t->keys[i];
        sql += " FROM " + t->name;
        std::vector<Variant> values;
        if (m == Move::Next || m == Move::Previous) {
            // The loop below reads one value of `from` for each key column, so a list of another
            // length cannot be used.
            if (!from || from->size() != t->keys.size()) return std::nullopt;
            // After (before) the row in key order: the first key column that differs decides.
            std::string cond;
            // With keys (a, b) and Next from (3, 7) this gives "(a > ?) OR (a = ? AND b > ?)" with
            // the values 3, 3, 7. Values are pushed in the order their placeholders appear.
            for (size_t i = 0; i < t->keys.size(); ++i) {
                std::string part;
                for (size_t j = 0; j < i; ++j) {
                    part += t->keys[j] + " = ? AND ";
                    values.push_back((*from)[j]);
                }
                part += t->keys[i] + (down ? " < ?" : " > ?");
                values.push_back((*from)[i]);
                cond += (i ? " OR (" : "(") + part + ")";
            }
            sql += " WHERE " + cond;
        }
        sql += " ORDER BY ";
        // DESC is repeated for each column, since in SQL it applies only to the column it follows.
        for (size_t i = 0; i < t->keys.size(); ++i) sql += (i ? ", " : "") + t->keys[i] + (down ? " DESC" : "");
        auto conn = db::connect(db::databaseSetting());
        auto rows = conn->query(sql, values);
        if (!rows->next()) return std::nullopt;
        std::vector<Variant> out;
        for (size_t i = 0; i < t->keys.size(); ++i) out.push_back(rows->value(static_cast<int>(i)));
        return out;
    }

    // A navigation call: the current row moves, the form's keys and bookmark follow.
    void navigate(Move m, CallArgs& a) {
        // The starting point is the bookmark in the second argument; First and Last ignore it.
        // When no record is found both arguments stay as they were, so at the last record Next
        // leaves the form where it is.
        auto to = neighbour(m, keysOf(a[1]));
        if (!to) return;
        a[0].assign(arrayOf(*to));
        a[1].assign(arrayOf(*to));
    }

private:
    // The sub-item's table in the catalogue, read once.
    const schema::Table* table() {
        if (!read_) {
            // Set before the lookup, so a sub-item without a row or a known table is not looked up
            // again: table_ stays null and each move finds nothing.
            read_ = true;
            auto conn = db::connect(db::databaseSetting());
            const Variant key[] = {Variant(subVoce)};
            auto rows = conn->query("SELECT cod_bs_tab FROM SY_SUBVOCE WHERE cod_subvoce = ?", key);
            if (rows->next()) table_ = schema::findTable(vb::Trim(vb::textOf(rows->value(0))));
        }
        return table_;
    }
    bool read_ = false;
    const schema::Table* table_ = nullptr;
};

const ClassInfo& ShellCallback::classInfo() {
    static const ClassInfo info = [] {
        using T = ShellCallback;
        Members<T> m("ShellCallback", "", Guid{}, Guid{});
        // Builds optional by-reference parameters named from a1, so params(2) gives a1 and a2,
        // which the handlers read as a[0] and a[1].
        auto params = [](size_t n) {
            std::vector<ParamInfo> p;
            for (size_t i = 1; i <= n; ++i) p.push_back(optByRefParam("a" + std::to_string(i)));
            return p;
        };
        auto nothing = [](T&, CallArgs&) { return Variant(); };
        const std::pair<const char*, T::Move> moves[] = {
            {"Primo", T::Move::First}, {"Ultimo", T::Move::Last}, {"Successivo", T::Move::Next}, {"Precedente", T::Move::Previous}};
        // `move` is captured by value because the handlers run long after this loop has ended.
        for (const auto& [name, move] : moves)
            m.method(name, params(5), VT::Empty, [move](T& o, CallArgs& a) {
                o.navigate(move, a);
                return Variant();
            });
        // Writes nothing to the database: the keys in the first argument become the bookmark in
        // the second. If the first holds no array, the bookmark is unchanged.
        m.method("Salva", params(6), VT::Empty, [](T&, CallArgs& a) {
            if (auto k = keysOf(a[0])) a[1].assign(arrayOf(*k));
            return Variant();
        });
        // Finds the record to show after a deletion, without deleting anything itself. The start
        // is the bookmark, else the keys; its row need not exist any more, as only its values are
        // compared. With records 1, 2, 3, removing 3 finds no next one and goes back to 2. When
        // neither neighbour exists, both arguments are emptied.
        m.method("Cancella", params(5), VT::Empty, [](T& o, CallArgs& a) {
            auto from = keysOf(a[1]);
            if (!from) from = keysOf(a[0]);
            auto to = o.neighbour(T::Move::Next, from);
            if (!to) to = o.neighbour(T::Move::Previous, from);
            a[0].assign(to ? arrayOf(*to) : Variant());
            a[1].assign(to ? arrayOf(*to) : Variant());
            return Variant();
        });
        // These names are accepted with the given number of parameters, leave their arguments
        // untouched and return an empty value.
        const std::pair<const char*, size_t> others[] = {
            {"Inizializza", 1},       {"PosizionaSu", 5},         {"SuccessivoSuZoom", 2},    {"PrecedenteSuZoom", 2},
            {"NuovoSuZoom", 2},       {"CancellaSuZoom", 2},      {"AbilChiamanteZoom", 2},   {"StatoChiamanteZoom", 2},
            {"RitornaCampoChiamante", 4}, {"RitornaAGrigliaChiamante", 4}, {"RitornaAToolbarChiamante", 3},
            {"ChiusuraUser", 3},      {"SetUserAttivo", 2},       {"AssegnaBookmark", 1}};
        for (const auto& [name, n] : others) m.method(name, params(n), VT::Empty, nothing);
        m.method("PrelevaBookmark", {}, VT::Variant, nothing);
        return m.build();
    }();
    return info;
}

}  // namespace

// The returned Variant holds its own reference, so the object outlives the local `cb`.
Variant shellCallback(const std::string& subVoce) {
    Ref<ShellCallback> cb = make<ShellCallback>();
    cb->subVoce = subVoce;
    return Variant(Ref<IUnknown>(query<IUnknown>(static_cast<IDispatch*>(cb.get()))));
}

}  // namespace orv::host
