// clsBtCO_DICH_INT: the table object of CO_DICH_INT, declarations of intent.
// Every save, before its checks, numbers each row without a prg_riga (empty or
// 0) from the counter "CO_DICH_INT" and stores zero declaration numbers as Null;
// a number-service error ends it with the clone on that row. Also the default
// plafond type of a declaration (TornaDefaultIndTipoPlafond).
#pragma once

#include <string>

#include "framework/table/table_object.h"

namespace orv::masterdata {

using namespace orv::framework;

inline constexpr TableMember kCoDichInt{
    "clsBtCO_DICH_INT", "ORVBGAnag.clsBtCO_DICH_INT", "CO_DICH_INT", "ORVVAAnag.clsVaCO_DICH_INT",
    guid("{80803EB4-41B8-4055-A03D-9BA246847D59}"), guid("{4F0DFD82-334E-4996-B240-A9C414044D97}")};

class DichIntFrame : public TableFrame {
public:
    using TableFrame::TableFrame;

    Ref<ado::Recordset> salva(SaveCall& c) override { return saveFrame(c, &body); }

    // Null for a customer ("C" exactly); otherwise "M" when the main activity's
    // VAT data of year `numAnno` have ind_plafond "2", else "F". Opens no
    // connection, casts no vote and raises what the read raises.
    Variant TornaDefaultIndTipoPlafond(Variant& transazione, const std::string& indClifor, int32_t numAnno);

    template <class Self>
    static void addMembers(Members<Self>& b) {
        b.method("TornaDefaultIndTipoPlafond",
                 {byRefParam("a_objTransazione", VarType::Object), param("a_strIndCLifor", VarType::String),
                  param("a_lngNumAnno", VarType::Long)},
                 VarType::Variant, [](Self& o, CallArgs& a) {
                     Variant tr = a[0].deref();
                     return o.frame().TornaDefaultIndTipoPlafond(tr, vb::CStr(a[1].deref()), vb::CLng(a[2].deref()));
                 });
    }

private:
    static void body(TableFrame& f, SaveCall& c);
    // False when the number service left errors: `c.result` is then the clone on the row being numbered.
    bool numberRows(SaveCall& c);
};

using clsBtCO_DICH_INT = TableObject<kCoDichInt, DichIntFrame>;

}  // namespace orv::masterdata
