#include "masterdata/groups/carrier_correlation.h"

#include "platform/com/vb.h"

namespace orv::masterdata {

namespace {
// A value fit to stand between apostrophes in a filter text.
std::string quoted(const Variant& v) { return vb::Replace(vb::CStr(vb::Concat(v, Variant(""))), "'", "''"); }
}  // namespace

void CarrierFrame::regolaTargaVettore(Variant& recordsets) {
    Ref<ado::Recordset> carrier = rsAt(recordsets, 0), vehicles = rsAt(recordsets, 1);
    if (!carrier || !vehicles) throw vbError(vberr::ObjectVariableNotSet, "a recordset of the carrier");
    // Reading the current row raises when the carrier recordset has none.
    const Variant plate = field(*carrier, "sig_targa");
    if (vb::CStr(vb::Concat(plate, Variant(""))).empty()) return;
    const Variant code = field(*carrier, "cod_vettore");
    Ref<ado::Recordset> clone = vehicles->Clone(-1);
    clone->setFilter(Variant("cod_vettore = '" + quoted(code) + "' AND " + "sig_targa = '" + quoted(plate) + "' "));
    if (showsNoRow(*clone)) {
        clone->setFilter(Variant(int32_t{0}));
        clone->AddNew();
        setField(*clone, "cod_vettore", code);
        setField(*clone, "sig_targa", plate);
        clone->Update();
    }
    clone->setFilter(Variant(int32_t{0}));
}

}  // namespace orv::masterdata
