/*
 * Fills the empty key columns of detail rows from the master's first row, and does nothing without
 * key columns, a second table or rows on both sides.
 */
#include "masterdata/groups/groups_frame.h"

namespace orv::masterdata {

using namespace orv::framework;

void GroupsFrame::valorizzaChiaviDettaglio(Variant& recordsets) {
    if (detailKeys_.empty() || tableCount() < 2) return;
    Ref<ado::Recordset> detail = rsAt(recordsets, 1), master = rsAt(recordsets, 0);
    if (!detail || !master) return;
    // Moving through clones leaves the caller's current rows where they were.
    Ref<ado::Recordset> d = detail->Clone(-1), m = master->Clone(-1);
    if (showsNoRow(*d) || showsNoRow(*m)) return;
    m->MoveFirst();
    for (d->MoveFirst(); !d->Eof(); d->MoveNext())
        for (std::string_view c : detailKeys_)
            if (util().ValoreVuoto(field(*d, c))) setField(*d, c, field(*m, c));
}

}  // namespace orv::masterdata
