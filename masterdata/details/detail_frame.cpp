#include "masterdata/details/detail_frame.h"

namespace orv::masterdata {

using namespace orv::framework;

void DetailFrame::fillDetailKeys(SaveState& s) {
    Ref<ado::Recordset> master = rsAt(s.working, 0);
    if (!master || rules_.inheritedKeys.empty()) return;
    for (size_t i = 1; i < tableCount(); ++i) {
        Ref<ado::Recordset> detail = rsAt(s.working, i);
        if (!detail) continue;
        Ref<ado::Recordset> m = master->Clone(-1), d = detail->Clone(-1);
        if (showsNoRow(*m) || showsNoRow(*d)) continue;
        m->MoveFirst();
        for (d->MoveFirst(); !d->Eof(); d->MoveNext()) {
            if (d->Status() == 4) continue;  // a row marked deleted takes no value
            for (std::string_view column : rules_.inheritedKeys) {
                ado::Field f = d->Fields(Variant(column));
                if (util().TestoVuoto(f.Value())) f.setValue(m->Fields(Variant(column)).Value());
            }
        }
    }
}

void DetailFrame::writeTables(SaveState& s) {
    if (rules_.writesHeader) {
        CorrelationFrame::writeTables(s);
        return;
    }
    // The header is not written: it comes back with its filter cleared and its changes pending.
    if (Ref<ado::Recordset> header = rsAt(s.working, 0)) header->setFilter(ado::adFilterNone);
    for (size_t i = 1; i < tableCount(); ++i) writeTable(s, i);
}

}  // namespace orv::masterdata
