/*
 * Answers indicator lists and indicator descriptions from two database tables, reading through a
 * transaction that the caller supplies. The list class keeps nothing: each call runs its query and
 * hands back a new collection. The description class works in two steps, because NumeroIndicatori
 * fills a map in the instance and both description methods read only that map, so the load has to
 * come first and on the same object.
 */
#include "suite/indicators/indicator_service.h"

#include <map>
#include <string>

#include "platform/com/vb.h"
#include "suite/interfaces/service_query.h"

namespace orv::indicators {

using VT = VarType;
using namespace orv::vb;

namespace {

// A collection of [code, description] arrays, the shape the combo wrappers take.
Variant listOf(Variant& tr, std::string_view colonna) {
    auto rs = fieldrules::readRows(tr, "SELECT cod_valore, des_valore FROM SY_INDICATORI WHERE cod_colonna = ? ORDER BY num_ordine",
                                   {Variant(std::string(colonna))});
    Variant col(CreateObject("ORVClientApp.clsCollection"));
    // When no row matches, the loop body never runs and the caller gets an empty collection.
    for (; fieldrules::hasRow(rs) && !rs->Eof(); rs->MoveNext()) {
        SafeArray item(0, 1);
        const Variant code = rs->Fields(Variant("cod_valore")).Value();
        // An Empty code goes out as Null, while a Null description below becomes an empty text, so
        // slot 1 always holds a string.
        item.set(0, code.isEmpty() ? Variant(Null{}) : code);
        const Variant des = rs->Fields(Variant("des_valore")).Value();
        item.set(1, Variant(des.isNull() ? std::string() : CStr(des)));
        std::vector<Variant> args{Variant(std::move(item))};
        call(col, "Add", args);
    }
    return col;
}

class clsIndMTS final : public DispatchObject<clsIndMTS, ListeNumerate> {
public:
    static const ClassInfo& classInfo() {
        static const ClassInfo info = [] {
            Members<clsIndMTS> m("clsIndMTS", "ORVIndMTS.clsIndMTS", guid("{8F3D61A2-57C4-4B9E-A2D0-1E6B7C9F3A54}"), Guid{});
            // One method per name in kColonne. The lambda captures the view by value because c
            // changes on each turn, but the view does not own its characters, so they must live as
            // long as this static table.
            for (std::string_view c : kColonne)
                m.method("Lista_" + std::string(c), {byRefParam("a_objTransazione"), optByRefParam("a_objInfoSystem")}, VT::Object,
                         [c](clsIndMTS&, CallArgs& a) { return listOf(a[0], c); });
            m.method("Lista", {param("a_lngNumero", VT::Long), byRefParam("a_objTransazione"), optByRefParam("a_objInfoSystem")},
                     VT::Object, [](clsIndMTS& o, CallArgs& a) { return o.Lista(CLng(a[0]), a[1], a[2]); });
            return m.build();
        }();
        return info;
    }
    // The number becomes the text looked up in cod_colonna: 12 reads the rows stored under "12".
    Variant Lista(int32_t numero, Variant& transazione, Variant&) override { return listOf(transazione, std::to_string(numero)); }
};

class clsDefIndicatoriLiberi final : public DispatchObject<clsDefIndicatoriLiberi, IDispatch> {
public:
    static const ClassInfo& classInfo() {
        using T = clsDefIndicatoriLiberi;
        static const ClassInfo info =
            Members<T>("clsDefIndicatoriLiberi", "ORVIndMTS.clsDefIndicatoriLiberi", guid("{2B7E94C1-6D35-4A8F-B0C2-94E1D7A6F385}"), Guid{})
                .method("NumeroIndicatori",
                        {param("a_strCodAzienda", VT::String), param("a_strTabella", VT::String), byRefParam("a_objLibraries")},
                        VT::Long, [](T& o, CallArgs& a) { return Variant(o.read(CStr(a[0]), CStr(a[1]), a[2])); })
                .method("DescrizioneBreve", {param("a_strTabella", VT::String), param("a_strColonna", VT::String)}, VT::String,
                        [](T& o, CallArgs& a) { return Variant(o.text(CStr(a[0]), CStr(a[1]), false)); })
                .method("DescrizioneLunga", {param("a_strTabella", VT::String), param("a_strColonna", VT::String)}, VT::String,
                        [](T& o, CallArgs& a) { return Variant(o.text(CStr(a[0]), CStr(a[1]), true)); })
                .build();
        return info;
    }

private:
    // Loads add up, since the map is not cleared: after calls for two tables both can be read, and
    // a table and column loaded again takes the newer texts. The result counts the rows of this
    // call, not the entries of the map.
    int32_t read(const std::string& azienda, const std::string& tabella, Variant& libraries) {
        if (!libraries.deref().holdsObject())
            throw vbError(vberr::ObjectVariableNotSet, "NumeroIndicatori needs the Libraries object");
        std::vector<Variant> key{Variant("ORVTransazione_clsTransazione")};
        Variant tr = call(libraries, "Item", key);
        auto rs = fieldrules::readRows(
            tr, "SELECT cod_colonna, des_breve, des_lunga FROM SY_INDICATORI_LIBERI WHERE cod_azienda = ? AND cod_tabella = ?",
            {Variant(azienda), Variant(tabella)});
        int32_t n = 0;
        for (; fieldrules::hasRow(rs) && !rs->Eof(); rs->MoveNext(), ++n) {
            // Reads the recordset's current row, so it must be used before MoveNext; Null becomes
            // an empty text.
            auto text = [&](const char* c) {
                const Variant v = rs->Fields(Variant(c)).Value();
                return v.isNull() ? std::string() : CStr(v);
            };
            // Both parts are lowered here and again in the lookup, so case never matters: "Tab"
            // and "COD_X" meet at "tab.cod_x".
            defs_[LCase(tabella) + "." + LCase(text("cod_colonna"))] = {text("des_breve"), text("des_lunga")};
        }
        return n;
    }
    // An unknown pair answers an empty text, just as a blank description does. Using find keeps
    // the lookup from adding entries.
    std::string text(const std::string& tabella, const std::string& colonna, bool lunga) const {
        auto it = defs_.find(LCase(tabella) + "." + LCase(colonna));
        if (it == defs_.end()) return {};
        return lunga ? it->second.second : it->second.first;
    }
    std::map<std::string, std::pair<std::string, std::string>> defs_;  // table.column: short, long
};

}  // namespace

std::vector<ClassEntry> classEntries() { return {classEntry<clsIndMTS>(), classEntry<clsDefIndicatoriLiberi>()}; }

}  // namespace orv::indicators
