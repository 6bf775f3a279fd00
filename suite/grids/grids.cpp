#include "suite/grids/grids.h"

#include "platform/com/safe_array.h"
#include "platform/com/vb.h"

namespace orv::grids {
namespace {

// The grids' own members are numbered apart from the members every control answers.
constexpr DispId kFirst = 0x6000;

Variant none() { return Variant(); }

SafeArray arrayOf(const std::vector<Variant>& values) {
    SafeArray a(0, static_cast<int32_t>(values.size()) - 1);
    for (size_t i = 0; i < values.size(); ++i) a.at(static_cast<int32_t>(i)) = values[i];
    return a;
}

const SafeArray& oneDimension(const Variant& v, const char* what) {
    if (!v.deref().isArray() || v.deref().asArray().dims() != 1)
        throw vbError(vberr::InvalidCall, std::string(what) + ": an array of one dimension is expected");
    return v.deref().asArray();
}

std::string text(const Variant& v) { return v.isNull() || v.isEmpty() ? std::string() : vb::CStr(v); }

}  // namespace

DispId GridControl::getIdOfName(std::string_view name) {
    DispId id = own().idOfName(name);
    return id != kDispIdUnknown ? id : forms::Control::getIdOfName(name);
}

Variant GridControl::invoke(DispId id, InvokeKind kind, std::span<Variant> args) {
    if (const MemberInfo* m = own().find(id, kind)) {
        Ref<forms::Control> keep(this);
        return own().call(this, *m, args);
    }
    return forms::Control::invoke(id, kind, args);
}

// ---- Parameter grid -------------------------------------------------------------

void usrGrigliaParametri::ModificaValoreXArray(const std::string& formula, const std::string& valore) {
    for (auto& [n, v] : parametri)
        if (n == formula) {
            v = valore;
            return;
        }
    parametri.emplace_back(formula, valore);
}

Variant usrGrigliaParametri::Parametri() const {
    std::vector<Variant> rows;
    for (const auto& [n, v] : parametri) rows.emplace_back(arrayOf({Variant(n), Variant(v)}));
    return Variant(arrayOf(rows));
}

const ClassInfo& usrGrigliaParametri::own() const {
    using T = usrGrigliaParametri;
    static const ClassInfo info = Members<GridControl>("usrGrigliaParametri", "", Guid{}, Guid{})
        .method("ModificaValoreXArray", {param("a_strFormula"), param("a_vntValore")}, VarType::Empty,
                [](GridControl& o, CallArgs& a) {
                    static_cast<T&>(o).ModificaValoreXArray(text(a[0].deref()), text(a[1].deref()));
                    return none();
                }, kFirst)
        .get("Parametri", {}, VarType::Variant, [](GridControl& o, CallArgs&) { return static_cast<T&>(o).Parametri(); },
             kFirst + 1)
        .build();
    return info;
}

// ---- Selection grid -------------------------------------------------------------

void usrGrigliaSelezioni::ModificaValoreXArray(const Variant& riga) {
    const SafeArray& a = oneDimension(riga, "ModificaValoreXArray");
    if (a.size() != kAttributiSelezione.size())
        throw vbError(vberr::InvalidCall, "ModificaValoreXArray: a selection row has eight texts");
    RigaSelezione r;
    for (int32_t i = 0; i < 8; ++i) r[static_cast<size_t>(i)] = text(a.at(a.lbound() + i));
    righe.push_back(std::move(r));
}

Variant usrGrigliaSelezioni::Righe() const {
    std::vector<Variant> rows;
    for (const RigaSelezione& r : righe) rows.emplace_back(SafeArray::ofStrings({r.begin(), r.end()}));
    return Variant(arrayOf(rows));
}

const ClassInfo& usrGrigliaSelezioni::own() const {
    using T = usrGrigliaSelezioni;
    static const ClassInfo info = Members<GridControl>("usrGrigliaSelezioni", "", Guid{}, Guid{})
        .method("ModificaValoreXArray", {byRefParam("a_vntRiga")}, VarType::Empty,
                [](GridControl& o, CallArgs& a) {
                    static_cast<T&>(o).ModificaValoreXArray(a[0]);
                    return none();
                }, kFirst)
        .get("Righe", {}, VarType::Variant, [](GridControl& o, CallArgs&) { return static_cast<T&>(o).Righe(); },
             kFirst + 1)
        .build();
    return info;
}

// ---- Selection list ---------------------------------------------------------------

void ORVSelezione::Inizializza(const Variant& v) {
    std::vector<ElementoLista> list;
    if (!v.deref().isEmpty()) {
        const SafeArray& a = oneDimension(v, "Inizializza");
        for (const Variant& e : a.data()) {
            const SafeArray& f = oneDimension(e, "Inizializza");
            if (f.size() != 4) throw vbError(vberr::InvalidCall, "Inizializza: an element has four values");
            const int32_t lb = f.lbound();
            list.push_back({text(f.at(lb)), text(f.at(lb + 1)), vb::CBool(f.at(lb + 2)), vb::CLng(f.at(lb + 3))});
        }
    }
    elementi = std::move(list);
}

Variant ORVSelezione::Elementi() const {
    std::vector<Variant> rows;
    for (const ElementoLista& e : elementi)
        rows.emplace_back(arrayOf({Variant(e.codice), Variant(e.descrizione), Variant(e.selezionato), Variant(e.posizione)}));
    return Variant(arrayOf(rows));
}

const ClassInfo& ORVSelezione::own() const {
    using T = ORVSelezione;
    static const ClassInfo info = Members<GridControl>("ORVSelezione", "", Guid{}, Guid{})
        .method("Inizializza", {byRefParam("a_colElementi")}, VarType::Empty,
                [](GridControl& o, CallArgs& a) {
                    static_cast<T&>(o).Inizializza(a[0]);
                    return none();
                }, kFirst)
        .get("Elementi", {}, VarType::Variant, [](GridControl& o, CallArgs&) { return static_cast<T&>(o).Elementi(); },
             kFirst + 1)
        .get("MaxNumElementiSel", {}, VarType::Long,
             [](GridControl& o, CallArgs&) { return Variant(static_cast<T&>(o).MaxNumElementiSel); }, kFirst + 2)
        .let("MaxNumElementiSel", {param("v", VarType::Long)},
             [](GridControl& o, CallArgs& a) {
                 static_cast<T&>(o).MaxNumElementiSel = a[0].asLong();
                 return none();
             }, kFirst + 2)
        .build();
    return info;
}

// ---- Detail grid ------------------------------------------------------------------

int32_t clsGridDettWeb::RowCount() const { return dataSource ? dataSource->RecordCount() : 0; }

const ClassInfo& clsGridDettWeb::own() const {
    using T = clsGridDettWeb;
    auto source = [](GridControl& o, CallArgs&) {
        auto& g = static_cast<T&>(o);
        return g.dataSource ? Variant(g.dataSource) : Variant::nothing();
    };
    static const ClassInfo info = Members<GridControl>("clsGridDettWeb", "", Guid{}, Guid{})
        .get("ADODBDataSource", {}, VarType::Object, source, kFirst)
        .get("DataSource", {}, VarType::Object, source, kFirst + 1)
        .set("DataSource", {param("v", VarType::Object)},
             [](GridControl& o, CallArgs& a) {
                 static_cast<T&>(o).dataSource = a[0].deref().asObject<ado::Recordset>();
                 return none();
             }, kFirst + 1)
        .get("RowCount", {}, VarType::Long, [](GridControl& o, CallArgs&) { return Variant(static_cast<T&>(o).RowCount()); },
             kFirst + 2)
        .build();
    return info;
}

}  // namespace orv::grids
