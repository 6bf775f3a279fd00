#include "suite/utilities/row_values.h"

#include <cmath>
#include <utility>
#include <vector>

#include "platform/ado/ado_error.h"
#include "platform/ado/recordset.h"
#include "platform/com/dispatch.h"
#include "platform/com/names.h"
#include "platform/com/vb.h"

namespace orv::utilities {
namespace {

int fieldOf(ado::Recordset& rs, const std::string& name) {
    const int i = rs.fieldIndex(name);
    if (i < 0) throw ado::adoError(ado::err::ItemNotFound, "no field \"" + name + "\"");
    return i;
}

// Writes (field, value) pairs into the current row; when one fails, the
// fields already written get their earlier values back.
void writeRow(ado::Recordset& rs, const std::vector<std::pair<int, Variant>>& values) {
    std::vector<std::pair<int, Variant>> before;
    before.reserve(values.size());
    for (const auto& [field, value] : values) before.emplace_back(field, rs.value(field));  // 3021 without a row
    size_t done = 0;
    try {
        for (; done < values.size(); ++done) rs.setValue(values[done].first, values[done].second);
    } catch (...) {
        for (size_t i = 0; i < done; ++i) rs.setValue(before[i].first, before[i].second);
        throw;
    }
}

// Calls `fn` on every live row of `rs` through a clone, so the caller's
// cursor and filter stay as they were.
template <class Fn>
void eachRow(const Ref<ado::Recordset>& rs, Fn fn) {
    auto walk = rs->Clone();
    if (walk->Bof() && walk->Eof()) return;
    for (walk->MoveFirst(); !walk->Eof(); walk->MoveNext()) fn(*walk);
}

std::vector<Ref<ado::Recordset>> recordsetsOf(const Variant& recordsets) {
    const Variant& d = recordsets.deref();
    std::vector<Ref<ado::Recordset>> out;
    if (d.isBlank()) return out;
    if (!d.isArray()) throw vbError(vberr::TypeMismatch, "not a recordset array: " + d.typeName());
    const SafeArray& a = d.asArray();
    if (a.dims() != 1 && a.allocated()) throw vbError(vberr::TypeMismatch, "a recordset array has one dimension");
    for (size_t i = 0; i < a.size(); ++i) {
        const Variant& e = a.at(a.bounds()[0].lower + static_cast<int32_t>(i)).deref();
        if (e.isEmpty() || e.isNothing()) continue;
        out.push_back(e.requiredObject<ado::Recordset>("the recordset is Nothing"));
    }
    return out;
}

}  // namespace

void applyDefaults(const Variant& recordset, const Variant& valori) {
    const Variant& d = valori.deref();
    if (d.isBlank()) return;
    if (!d.isArray()) throw vbError(vberr::TypeMismatch, "the defaults are not an array: " + d.typeName());
    const SafeArray& a = d.asArray();
    if (a.size() == 0) return;
    if (a.dims() != 2 || a.bounds()[0].count != 2)
        throw vbError(vberr::InvalidCall, "the defaults array must have two rows: names and values");
    auto rs = recordset.requiredObject<ado::Recordset>("the recordset is Nothing");
    const int32_t row = a.bounds()[0].lower, first = a.bounds()[1].lower;
    std::vector<std::pair<int, Variant>> values;
    for (int32_t j = first; j < first + a.bounds()[1].count; ++j)
        values.emplace_back(fieldOf(*rs, vb::CStr(a.at(row, j))), a.at(row + 1, j).deref());
    writeRow(*rs, values);
}

void writeColumn(const Variant& recordset, const Variant& valore, const std::string& campo) {
    auto rs = recordset.requiredObject<ado::Recordset>("the recordset is Nothing");
    writeRow(*rs, {{fieldOf(*rs, campo), valore.deref()}});
}

void writeColumnAll(const Variant& recordsets, const Variant& valore, const std::string& campo) {
    for (const auto& rs : recordsetsOf(recordsets)) {
        const int field = rs->fieldIndex(campo);
        if (field < 0) continue;
        eachRow(rs, [&](ado::Recordset& row) { row.setValue(field, valore.deref()); });
    }
}

void applySdkDefaults(const Variant& recordsets, const Variant& valori) {
    const Variant& d = valori.deref();
    if (d.isBlank() || d.isNothing()) return;
    if (!d.isObject()) throw vbError(vberr::TypeMismatch, "the SDK defaults are not a keyed collection");
    struct Default {
        std::string table, column;
        Variant value;
    };
    std::vector<Default> defaults;
    const Variant keys = call(d, "Keys");
    if (keys.isArray())
        for (size_t i = 0; i < keys.asArray().size(); ++i) {
            Variant key = keys.asArray().at(keys.asArray().bounds()[0].lower + static_cast<int32_t>(i));
            std::vector<Variant> args{key};
            Variant value = call(d, "Item", args);
            const std::string name = vb::CStr(key);
            const size_t dot = name.find('.');
            defaults.push_back(dot == std::string::npos ? Default{{}, name, value}
                                                        : Default{name.substr(0, dot), name.substr(dot + 1), value});
        }
    for (const auto& rs : recordsetsOf(recordsets)) {
        std::vector<std::pair<int, Variant>> applicable;
        for (const Default& def : defaults) {
            const int field = rs->fieldIndex(def.column);
            if (field < 0) continue;
            const std::string& base = rs->fieldInfos()[static_cast<size_t>(field)].baseTable;
            if (!def.table.empty() && !sameName(base, def.table)) continue;
            applicable.emplace_back(field, def.value);
        }
        if (applicable.empty()) continue;
        eachRow(rs, [&](ado::Recordset& row) {
            if ((row.Status() & ado::adRecNew) == 0) return;
            for (const auto& [field, value] : applicable)
                if (row.value(field).isBlankOrEmpty()) row.setValue(field, value);
        });
    }
}

Date currentDateTime() {
    Date now = vb::Now();
    now.serial = std::round(now.serial * 86400.0) / 86400.0;
    return now;
}

}  // namespace orv::utilities
