/*
 * Gives declaration rows their number before the standard save, and works out a default plafond
 * type. Numbering walks a clone of the caller's recordset, so the values it sets are in the data
 * that the save then checks and writes. The plafond query is independent of the save and only
 * reads.
 */
#include "masterdata/tables/co_dich_int.h"

#include "framework/table/row_rules.h"

#include <array>

#include "platform/com/vb.h"

namespace orv::masterdata {

using namespace orv::framework;

namespace {
bool isZero(const Variant& v) { return isTrue(vb::Eq(v, Variant(int32_t{0}))); }

constexpr std::string_view kCounter = "CO_DICH_INT";
constexpr std::string_view kNumberService = "ORVBGProgr.clsBtCO_PROGNUM";
constexpr std::string_view kPlafond =
    "SELECT ind_plafond FROM CO_ATTIVITA_IVA INNER JOIN CO_ATTIVITA"
    " ON CO_ATTIVITA_IVA.cod_attivita = CO_ATTIVITA.cod_attivita AND flg_att_principale = '1'"
    " WHERE CO_ATTIVITA_IVA.num_anno = ?";
}  // namespace

void DichIntFrame::body(TableFrame& f, SaveCall& c) {
    auto& s = static_cast<DichIntFrame&>(f);
    // On false the result is already set, and neither the checks nor the write run.
    if (!s.numberRows(c)) return;
    standardBody(f, c);
}

bool DichIntFrame::numberRows(SaveCall& c) {
    if (!c.rs) throw vbError(vberr::ObjectVariableNotSet);
    if (showsNoRow(*c.rs)) return true;  // judged on the caller's view
    Ref<ado::Recordset> clone = c.rs->Clone(-1);
    // The unfiltered clone hides deleted rows: with only those there is nothing to number.
    if (showsNoRow(*clone)) return true;
    for (clone->MoveFirst(); !clone->Eof(); clone->MoveNext()) {
        ado::Field riga = clone->Fields("prg_riga");
        if (util().NumeroVuoto(riga.Value()) || isZero(riga.Value())) {
            // Stored first because an empty value may be Null, which CLng refuses; the service
            // then gets 0 as its second argument.
            riga.setValue(Variant(int32_t{0}));
            Variant service = createInstance(kNumberService);
            std::array<Variant, 5> a{Variant(kCounter), Variant(vb::CLng(riga.Value())), Variant::byRef(c.transazione),
                                     Variant::byRef(c.errors), Variant(int32_t{0})};
            const Variant numero = call(service, "ProssimoNumero", a);
            service = Variant();
            // Stopping here leaves 0 in this row, while rows numbered earlier in the loop keep
            // their new numbers.
            if (util().EsistonoErrori(c.errors)) {
                c.result = clone;
                return false;
            }
            riga.setValue(Variant(vb::CLng(numero)));
        }
        for (const char* name : {"num_prg_dich", "num_prg_dich_int"}) {
            ado::Field f = clone->Fields(name);
            if (isZero(f.Value())) f.setValue(Variant(Null{}));
        }
    }
    return true;
}

Variant DichIntFrame::TornaDefaultIndTipoPlafond(Variant& transazione, const std::string& indClifor, int32_t numAnno) {
    if (indClifor == "C") return Variant(Null{});
    try {
        Variant anno(SafeArray::of({Variant(numAnno)}));
        Ref<ado::Recordset> rs = db().ApriRecordsetLettura(transazione, std::string(kPlafond), anno);
        // Only the first record counts: "2" gives "M", while another value, or no record for the
        // year, gives "F".
        if (!rs->Eof() && isTrue(vb::Eq(rs->Fields("ind_plafond").Value(), Variant("2")))) return Variant("M");
        return Variant("F");
    } catch (const ComError&) {
        // A COM error passes unchanged; any other exception is turned into one by currentError.
        throw;
    } catch (...) {
        throw currentError();
    }
}

}  // namespace orv::masterdata
