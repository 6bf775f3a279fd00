// clsBtCO_CLIFOR: the table object of CO_CLIFOR, a subject as customer ("C")
// or supplier ("F"). Every save first completes the current row (companion and
// last-change columns); a writing save stamps cod_tabella and, under setting 32,
// marks the pending rows' transfer status. DecodificaCliForAnagraficaSto gives
// the customer/supplier at a date in one query and raises its failures.
#pragma once

#include <string>

#include "framework/table/table_object.h"

namespace orv::masterdata {

using namespace orv::framework;

inline constexpr TableMember kCoClifor{
    "clsBtCO_CLIFOR", "ORVBGAnag.clsBtCO_CLIFOR", "CO_CLIFOR", "ORVVAAnag.clsVaCO_CLIFOR",
    guid("{1E82F38B-A6B1-4F55-BC5A-3933E5573A37}"), guid("{0227D8B1-3C7F-4DD9-ACC4-EFE38CE17C27}")};

// The refusal of a code obsolete at the reference date.
inline constexpr int32_t kCodiceObsoleto = static_cast<int32_t>(0x80041391);

class CliForFrame : public TableFrame {
public:
    using TableFrame::TableFrame;

    Ref<ado::Recordset> salva(SaveCall& c) override { return saveFrame(c, &body); }

    // The customer/supplier `indClifor` of subject `codAnagra` with the subject
    // data valid on the day of `validita` (today for 0); clifor_decoding.cpp.
    Ref<ado::Recordset> DecodificaCliForAnagraficaSto(Variant& transazione, const std::string& codAnagra,
                                                      const Variant& validita, const std::string& indClifor,
                                                      bool accettaAnagrafica, bool gestisciObsoleto,
                                                      const Variant& dataObsoleto);

    template <class Self>
    static void addMembers(Members<Self>& b) {
        b.method("DecodificaCliForAnagraficaSto",
                 {byRefParam("a_objTransazione", VarType::Object), byRefParam("a_objInfoSystem", VarType::Object),
                  param("a_strCodAnagra", VarType::String), param("a_datValidita", VarType::Date),
                  param("a_strIndCLifor", VarType::String),
                  optParam("a_blnAccettaAnagrafica", VarType::Boolean, Variant(false)),
                  optParam("a_blnGestisciObsoleto", VarType::Boolean, Variant(false)),
                  optParam("a_datDataObsoleto", VarType::Date, Variant(Date{0}))},
                 VarType::Object, [](Self& o, CallArgs& a) {
                     Variant tr = a[0].deref();
                     return Variant(o.frame().DecodificaCliForAnagraficaSto(
                         tr, vb::CStr(a[2].deref()), a[3].deref(), vb::CStr(a[4].deref()), vb::CBool(a[5].deref()),
                         vb::CBool(a[6].deref()), a[7].deref()));
                 });
    }

private:
    static void body(TableFrame& f, SaveCall& c);
    void completeRow(SaveCall& c);    // before the checks, on the current row
};

using clsBtCO_CLIFOR = TableObject<kCoClifor, CliForFrame>;

}  // namespace orv::masterdata
