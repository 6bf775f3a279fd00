// clsBtCA_ANAGRAFICHE_STO: the table object of CA_ANAGRAFICHE_STO, one row per
// validity period of a subject. Every save first chains the periods of the
// caller's recordset (no filter left, sorted by end date, each older period
// ending the day before the next newer one begins, whole days compared). A
// history the chaining cannot make whole is refused with one Italian entry
// naming the two periods, nothing written: a period that would end before it
// begins, one added or changed by the caller that reaches into the open
// period, or an open period taken away with no other left. A writing save
// sets cod_tabella from cod_stato_lib. LeggiStoricoAnagrafica
// reads the active row valid at a date and never raises: a failure gives no
// recordset and one trace line.
#pragma once

#include <string>

#include "framework/table/table_object.h"

namespace orv::masterdata {

using namespace orv::framework;

inline constexpr TableMember kCaAnagraficheSto{
    "clsBtCA_ANAGRAFICHE_STO", "ORVBGAnag.clsBtCA_ANAGRAFICHE_STO", "CA_ANAGRAFICHE_STO",
    "ORVVAAnag.clsVaCA_ANAGRAFICHE_STO",
    guid("{8B5E73A6-9946-4C62-9BD9-5BE4FCA64EC0}"), guid("{C0B9419D-0756-41FF-9AB5-243B1206FD10}")};

// The open end of a period: 31/12/3000.
inline constexpr Date kFineTempi{402133.0};

// A validity date as the history compares it: not a date, or the zero date,
// is the open end; any other date keeps its value.
Date NormalizzaDataValidita(const Variant& data);

class HistoryFrame : public TableFrame {
public:
    using TableFrame::TableFrame;

    Ref<ado::Recordset> salva(SaveCall& call) override;
    // The active row of the subject valid at `validita` (whole days), empty
    // when none; no recordset when the read fails (reported as a trace line).
    Ref<ado::Recordset> leggiStoricoAnagrafica(Variant& transazione, const Variant& info, const std::string& codAnagra,
                                               const Variant& validita);

    template <class Self>
    static void addMembers(Members<Self>& b) {
        b.method("LeggiStoricoAnagrafica",
                 {byRefParam("a_objTransazione", VarType::Object), byRefParam("a_objInfoSystem", VarType::Object),
                  param("a_strCodAnagra", VarType::String), param("a_datValidita", VarType::Date)},
                 VarType::Object, [](Self& o, CallArgs& a) {
                     Variant tr = a[0].deref();
                     return Variant(o.frame().leggiStoricoAnagrafica(tr, a[1].deref(), vb::CStr(a[2]), a[3].deref()));
                 });
    }

private:
    static void body(TableFrame& f, SaveCall& c);
    void chainPeriods(SaveCall& c);  // on every save, before the checks
    void markTable(SaveCall& c);     // before the write
};

using clsBtCA_ANAGRAFICHE_STO = TableObject<kCaAnagraficheSto, HistoryFrame>;

}  // namespace orv::masterdata
