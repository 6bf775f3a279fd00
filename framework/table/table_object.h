// The table-object template: one COM class per member (TableObject<member>)
// answering IBusinessObject, ObjectControl and its own dispatch interface
// (Cancella, CampiChiave, LeggiRecordsetVuoto, LeggiRecords,
// LeggiRecordPerChiave, Salva, SQLDefault, RitornaInterfaccia, NomeTabella,
// ElencoCampi). The public members copy the caller's transaction and bag
// references, so what a service stores into them reaches only callers of the
// IBusinessObject operations. `Frame` is TableFrame or a member's own rules.
#pragma once

#include <string>

#include "framework/table/table_frame.h"
#include "framework/table/table_member.h"
#include "platform/com/vb.h"
#include "platform/complus/app_server.h"
#include "suite/interfaces/business_object.h"

namespace orv::framework {

template <class Self>
void addTableMembers(Members<Self>& b);

template <const TableMember& M, class Frame = TableFrame>
class TableObject : public DispatchObject<TableObject<M, Frame>, IBusinessObject, complus::ObjectControl> {
public:
    static const TableTexts& texts() {
        static const TableTexts t(M);
        return t;
    }
    static const ClassInfo& classInfo() {
        static const ClassInfo info = [] {
            Members<TableObject> b(std::string(M.className), std::string(M.progId), M.clsid, M.dispIid);
            addTableMembers(b);
            if constexpr (requires { Frame::template addMembers<TableObject>(b); })
                Frame::template addMembers<TableObject>(b);
            return b.build();
        }();
        return info;
    }

    TableObject() : frame_(M, texts()) {}

    Frame& frame() noexcept { return frame_; }

    // IBusinessObject
    Ref<ado::Recordset> LeggiRecordsetVuoto(Variant& tr, const Variant& info, const std::string& sql,
                                            Variant& errori, Variant& warning, bool bloccanti,
                                            Variant& bag) override {
        return frame_.leggiRecordsetVuoto(tr, info, sql, errori, warning, bloccanti, bag);
    }
    Ref<ado::Recordset> LeggiRecords(Variant& tr, const std::string& sql, const Variant&, const Variant& parametri,
                                     Variant& errori, Variant& warning, bool bloccanti, Variant&) override {
        return frame_.leggiRecords(tr, sql, parametri, errori, warning, bloccanti);
    }
    Ref<ado::Recordset> LeggiRecordPerChiave(Variant& tr, const Variant& chiavi, const Variant&, const std::string&,
                                             Variant&) override {
        return frame_.leggiRecordPerChiave(tr, chiavi);
    }
    Ref<ado::Recordset> Salva(Variant& tr, const Ref<ado::Recordset>& rs, Variant& errori, int32_t azione,
                              Variant& warning, const Variant& gestVal, const Variant& info, bool bloccanti,
                              const Variant& filtro, const std::string& sqlRequery, Variant& bag) override {
        SaveCall c{tr, rs, errori, azione, warning, gestVal, info, bloccanti, filtro, sqlRequery, bag};
        return frame_.salva(c);
    }
    void Cancella(Variant& tr, const Ref<ado::Recordset>& rs, Variant& errori, Variant& warning, const Variant&,
                  bool bloccanti, Variant&) override {
        frame_.cancella(tr, rs, errori, warning, bloccanti);
    }
    Variant CampiChiave(Variant&) override { return Variant(SafeArray::ofStrings(texts().keys)); }
    std::string SQLDefault(Variant&) override { return texts().sqlDefault; }
    Variant RitornaInterfaccia(const std::string& nome, Variant&) override {
        if (nome != "IBusinessObject") return Variant::nothing();
        Variant self(query<IUnknown>(static_cast<IBusinessObject*>(this)));
        return Variant(complus::appServer()->SafeRef(self).template asObject<IBusinessObject>());
    }
    std::string NomeTabella() override { return std::string(M.table); }

    // Public only.
    Variant ElencoCampi(const Variant&, Variant&) { return frame_.elencoCampi(); }

    // ObjectControl
    void Activate() override { frame_.activate(); }
    void Deactivate() override { frame_.deactivate(); }
    bool CanBePooled() override { return false; }

private:
    Frame frame_;
};

// The members of the class's own dispatch interface, shared by every table object.
template <class Self>
void addTableMembers(Members<Self>& b) {
    auto str = [](const Variant& v) { return v.isMissing() ? std::string() : vb::CStr(v); };
    auto rs = [](const Variant& v) { return v.deref().template asObject<ado::Recordset>(); };
    const Variant yes(true);
    b.method("Cancella",
             {byRefParam("a_objTransazione", VarType::Object), param("a_objRS", VarType::Object),
              byRefParam("a_avntErrori"), byRefParam("a_avntWarning"), param("a_objInfoSystem"),
              optParam("a_blnWarningBloccanti", VarType::Boolean, yes),
              optByRefParam("a_objObjectParam", VarType::Object, Variant::nothing())},
             VarType::Empty,
             [rs](Self& o, CallArgs& a) {
                 Variant tr = a[0].deref(), bag = a[6].deref();
                 o.Cancella(tr, rs(a[1]), a[2], a[3], a[4], a[5].asBool(), bag);
                 return Variant();
             })
        .method("CampiChiave", {optByRefParam("a_objObjectParam", VarType::Object, Variant::nothing())},
                VarType::String,
                [](Self& o, CallArgs& a) {
                    Variant bag = a[0].deref();
                    return o.CampiChiave(bag);
                },
                kDispIdUnknown, true)
        .method("LeggiRecordsetVuoto",
                {byRefParam("a_objTransazione", VarType::Object), param("a_objInfoSystem"),
                 optParam("a_strSQL", VarType::String, Variant("")), optByRefParam("a_avntErrori"),
                 optByRefParam("a_vntWarning"), optParam("a_blnWarningBloccanti", VarType::Boolean, yes),
                 optByRefParam("a_objObjectParam", VarType::Object, Variant::nothing())},
                VarType::Object,
                [str](Self& o, CallArgs& a) {
                    Variant tr = a[0].deref(), bag = a[6].deref();
                    return Variant(o.LeggiRecordsetVuoto(tr, a[1], str(a[2]), a[3], a[4], a[5].asBool(), bag));
                })
        .method("LeggiRecords",
                {byRefParam("a_objTransazione", VarType::Object), param("a_strSQL", VarType::String),
                 param("a_objInfoSystem"), optParam("a_vntParametri"), optByRefParam("a_avntErrori"),
                 optByRefParam("a_vntWarning"), optParam("a_blnWarningBloccanti", VarType::Boolean, yes),
                 optByRefParam("a_objObjectParam", VarType::Object, Variant::nothing())},
                VarType::Object,
                [str](Self& o, CallArgs& a) {
                    Variant tr = a[0].deref(), bag = a[7].deref();
                    return Variant(o.LeggiRecords(tr, str(a[1]), a[2], a[3], a[4], a[5], a[6].asBool(), bag));
                })
        .method("LeggiRecordPerChiave",
                {byRefParam("a_objTransazione", VarType::Object), param("a_avntValoriChiavi"),
                 param("a_objInfoSystem"), optParam("a_strSQL", VarType::String, Variant("")),
                 optByRefParam("a_objObjectParam", VarType::Object, Variant::nothing())},
                VarType::Object,
                [str](Self& o, CallArgs& a) {
                    Variant tr = a[0].deref(), bag = a[4].deref();
                    return Variant(o.LeggiRecordPerChiave(tr, a[1], a[2], str(a[3]), bag));
                })
        .method("Salva",
                {byRefParam("a_objTransazione", VarType::Object), param("a_objRS", VarType::Object),
                 byRefParam("a_avntErrori"), param("a_enSaveAction", VarType::Long), byRefParam("a_vntWarning"),
                 optParam("a_clsGestVal"), optParam("a_objInfoSystem"),
                 optParam("a_blnWarningBloccanti", VarType::Boolean, yes), optParam("a_vntValoreFiltroRequery"),
                 optParam("a_strSQLRequery", VarType::String),
                 optByRefParam("a_objObjectParam", VarType::Object, Variant::nothing())},
                VarType::Object,
                [str, rs](Self& o, CallArgs& a) {
                    Variant tr = a[0].deref(), bag = a[10].deref();
                    const std::string sql = str(a[9]);
                    return Variant(o.Salva(tr, rs(a[1]), a[2], a[3].asLong(), a[4], a[5], a[6], a[7].asBool(), a[8],
                                           sql, bag));
                })
        .get("SQLDefault", {optByRefParam("a_objObjectParam", VarType::Object, Variant::nothing())},
             VarType::String,
             [](Self& o, CallArgs& a) {
                 Variant bag = a[0].deref();
                 return Variant(o.SQLDefault(bag));
             })
        .method("RitornaInterfaccia",
                {param("a_strNomeInterfaccia", VarType::String),
                 optByRefParam("a_objObjectParam", VarType::Object, Variant::nothing())},
                VarType::Object,
                [](Self& o, CallArgs& a) {
                    Variant bag = a[1].deref();
                    return o.RitornaInterfaccia(vb::CStr(a[0]), bag);
                })
        .method("NomeTabella", {}, VarType::String, [](Self& o, CallArgs&) { return Variant(o.NomeTabella()); })
        .method("ElencoCampi",
                {param("a_objInfoSystem"), optByRefParam("a_objObjectParam", VarType::Object, Variant::nothing())},
                VarType::String,
                [](Self& o, CallArgs& a) {
                    Variant bag = a[1].deref();
                    return o.ElencoCampi(a[0], bag);
                },
                kDispIdUnknown, true);
}

}  // namespace orv::framework
