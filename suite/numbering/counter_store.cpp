// Counters as single upserts: a missing row is added and an existing one
// advanced by the same statement, which holds the row's lock until the
// caller's transaction ends (or commits on its own when there is none).
#include "suite/numbering/counter_store.h"

#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/vb.h"
#include "suite/db/db_service.h"
#include "suite/utilities/error_list.h"

namespace orv::numbering {
namespace {

// The list serves both as insert columns and as conflict target, so the table needs a unique index
// on exactly these columns.
std::string keyColumns(const CounterTable& t) { return t.perField ? "cod_prognum, cod_campo" : "cod_prognum"; }

// The INSERT head shared by both statements: the key values and num_ultimo as markers.
std::string insertHead(const CounterTable& t) {
    // The text stops after "num_ultimo = " for the caller to append the new value. For CO_PROGNUM
    // it has two markers, (cod_prognum, num_ultimo), and conflicts on cod_prognum; a table kept
    // per field has three.
    return "INSERT INTO " + std::string(t.table) + " (" + keyColumns(t) + ", num_ultimo) VALUES (" +
           (t.perField ? "?, ?, ?" : "?, ?") + ") ON CONFLICT (" + keyColumns(t) + ") DO UPDATE SET num_ultimo = ";
}

// The values follow the marker order of insertHead: name, field if the table has one, number.
// Empty keys are refused before any SQL runs.
std::vector<Variant> keyValues(const CounterTable& t, const CounterKey& k, int32_t numero) {
    if (k.name.empty()) throw vbError(vberr::InvalidCall, "a counter needs a name");
    if (t.perField && k.field.empty()) throw vbError(vberr::InvalidCall, "the counter \"" + k.name + "\" needs a field name");
    std::vector<Variant> v{Variant(k.name)};
    if (t.perField) v.emplace_back(k.field);
    v.emplace_back(numero);
    return v;
}

Variant arrayOf(std::vector<Variant> values) {
    SafeArray a(0, static_cast<int32_t>(values.size()) - 1);
    for (size_t i = 0; i < values.size(); ++i) a.at(static_cast<int32_t>(i)) = std::move(values[i]);
    return Variant(std::move(a));
}

}  // namespace

// The 1 passed as number is stored only when the row is missing. An existing row at 41 becomes 42,
// and a null counts as 0 and becomes 1. RETURNING gives back the stored value in the same
// statement, so no second read can see another caller's draw.
int32_t drawNumber(Variant& transazione, const CounterTable& where, const CounterKey& key) {
    const std::string tab(where.table);
    const std::string sql =
        insertHead(where) + "COALESCE(" + tab + ".num_ultimo, 0) + 1 RETURNING num_ultimo";
    auto service = make<db::clsDB>();
    auto rs = service->ApriRecordsetLettura(transazione, sql, arrayOf(keyValues(where, key, 1)));
    if (rs->Eof()) throw ComError(db::dberr::Command, "il contatore \"" + key.name + "\" non ha dato alcun numero");
    return vb::CLng(rs->value(0));
}

// "excluded" is the row that the insert proposed. With the counter at 10, claiming 15 moves it to
// 15, while claiming 7 fails the WHERE and changes nothing; without a row, the claimed number is
// inserted.
void claimNumber(Variant& transazione, const CounterTable& where, const CounterKey& key, int32_t numero) {
    if (numero <= 0) throw vbError(vberr::InvalidCall, "un numero progressivo in uso deve essere maggiore di 0");
    const std::string tab(where.table);
    const std::string sql = insertHead(where) + "excluded.num_ultimo WHERE COALESCE(" + tab +
                            ".num_ultimo, 0) < excluded.num_ultimo";
    auto service = make<db::clsDB>();
    service->EseguiSQL(transazione, sql, arrayOf(keyValues(where, key, numero)));
}

int32_t takeNumber(Variant& transazione, const CounterTable& where, const CounterKey& key, int32_t numero) {
    if (numero < 0) throw vbError(vberr::InvalidCall, "un numero progressivo non puo' essere negativo (" + std::to_string(numero) + ")");
    if (numero == 0) return drawNumber(transazione, where, key);
    claimNumber(transazione, where, key, numero);
    return numero;
}

// Call this only from within a catch block: the bare throw recovers the current exception, and
// without one it would end the process. A ComError keeps its own number, other standard exceptions
// are entered as InvalidCall, and anything else passes through to the caller.
void reportFailure(Variant& errori, const std::string& source) {
    int32_t number = vberr::InvalidCall;
    std::string text;
    try {
        throw;
    } catch (const ComError& e) {
        number = e.number();
        text = e.description();
    } catch (const std::exception& e) {
        text = e.what();
    }
    utilities::appendEntry(errori, {Variant(number), Variant(text), Variant(source), Variant(""), Variant(true),
                                    Variant(0.0)});
}

}  // namespace orv::numbering
