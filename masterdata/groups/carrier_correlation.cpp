/*
 * Adds the carrier's own plate to its vehicle rows unless one already has the same carrier code
 * and plate, working through a clone that shares the vehicles' data.
 */
#include "masterdata/groups/carrier_correlation.h"

#include "platform/ado/filter_literal.h"
#include "platform/com/vb.h"

namespace orv::masterdata {

using namespace orv::framework;

void CarrierFrame::regolaTargaVettore(Variant& recordsets) {
    Ref<ado::Recordset> carrier = rsAt(recordsets, 0), vehicles = rsAt(recordsets, 1);
    if (!carrier || !vehicles) throw vbError(vberr::ObjectVariableNotSet, "a recordset of the carrier");
    // Reading the current row raises when the carrier recordset has none.
    const Variant plate = field(*carrier, "sig_targa");
    // Joining an empty string turns a Null plate into empty text, which CStr accepts.
    if (vb::CStr(vb::Concat(plate, Variant(""))).empty()) return;
    const Variant code = field(*carrier, "cod_vettore");
    // The clone has its own filter and position, so the caller's current vehicle stays put.
    Ref<ado::Recordset> clone = vehicles->Clone(-1);
    clone->setFilter(Variant("cod_vettore = " + ado::filterLiteral(vb::textOf(code)) + " AND " + "sig_targa = " + ado::filterLiteral(vb::textOf(plate)) + " "));
    if (showsNoRow(*clone)) {
        clone->setFilter(ado::adFilterNone);
        clone->AddNew();
        setField(*clone, "cod_vettore", code);
        setField(*clone, "sig_targa", plate);
        clone->Update();
    }
    clone->setFilter(ado::adFilterNone);
}

}  // namespace orv::masterdata
