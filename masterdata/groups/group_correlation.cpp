#include "masterdata/groups/group_correlation.h"

#include <array>

#include "masterdata/customers/customer_correlation.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"

namespace orv::masterdata {

using namespace orv::framework;

Variant GroupFrame::oggettoCOGES() {
    if (!coges_.holdsObject()) coges_ = Variant(CreateObjectByClsid(kCoGesCliForClsid));
    return coges_;
}

bool GroupFrame::allinea(const char* op, Variant& tr, const Variant& infoIn, const Ref<ado::Recordset>& group,
                         Variant& errori, Variant& warning) {
    Variant info = infoIn;
    if (!util().ModuloAttivo("COGES", info)) return false;
    if (!group) throw vbError(vberr::ObjectVariableNotSet, "the group recordset");
    // A customer group is kind 6, any other indicator (a lower-case "c" too) kind 7.
    const Variant ind = field(*group, "ind_gruclifor");
    const int32_t kind = !ind.isBlank() && vb::CStr(ind) == "C" ? 6 : 7;
    Variant coges = oggettoCOGES();
    Variant groupV(group);
    std::array<Variant, 6> args{Variant::byRef(tr),     Variant::byRef(info),    Variant::byRef(groupV),
                                Variant::byRef(errori), Variant::byRef(warning), Variant(kind)};
    call(coges, op, args);
    return true;
}

void GroupFrame::writeTables(SaveState& s) {
    CorrelationFrame::writeTables(s);
    // Both tables are written: the accounting module follows the group, and
    // its errors end the save as a table object's do.
    if (allinea("AllineaDopoSalva", s.tr, s.info, rsAt(s.working, 0), s.own, s.warning)) stopIfReported(s);
}

bool GroupFrame::alignBeforeDelete(Variant& tr, const Variant& info, Variant& copies, Variant& errori,
                                   Variant& warning) {
    return allinea("AllineaPrimaCancella", tr, info, rsAt(copies, 0), errori, warning) &&
           util().EsistonoErrori(errori);
}

}  // namespace orv::masterdata
