#include "platform/ado/scoped_filter.h"

namespace orv::ado {

ScopedFilter::~ScopedFilter() {
    if (!rs_) return;
    try {
        rs_->setFilter(kept_);
    } catch (...) {  // the caller's filter is put back on every way out, if it can be
    }
}

void ScopedFilter::keep(const Ref<Recordset>& rs) {
    if (!rs) throw vbError(vberr::ObjectVariableNotSet);
    kept_ = rs->Filter();
    rs_ = rs;
}

void ScopedFilter::restoreOn(const Ref<Recordset>& rs) {
    rs_ = {};
    if (rs) rs->setFilter(kept_);
}

void ScopedFilter::restore() {
    if (!rs_) return;
    rs_->setFilter(kept_);
    rs_ = {};
}

}  // namespace orv::ado
