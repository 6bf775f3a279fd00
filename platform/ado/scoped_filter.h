// A recordset's filter taken for the length of a scope: the filter shown when
// the guard took it is put back on every way out, by `restore` on the normal
// path (raising) and by the destructor otherwise (errors swallowed).
#pragma once

#include "platform/ado/recordset.h"

namespace orv::ado {

class ScopedFilter {
public:
    ScopedFilter() = default;
    explicit ScopedFilter(const Ref<Recordset>& rs) { keep(rs); }
    ScopedFilter(const ScopedFilter&) = delete;
    ScopedFilter& operator=(const ScopedFilter&) = delete;
    ~ScopedFilter();

    void keep(const Ref<Recordset>& rs);  // remembers the filter shown now; 91 for no recordset
    const Variant& kept() const noexcept { return kept_; }
    void restore();                       // puts it back; once
    // Puts the filter on `rs` instead (a recordset that took the kept one's
    // place); the kept one is then left as it is.
    void restoreOn(const Ref<Recordset>& rs);

private:
    Ref<Recordset> rs_;
    Variant kept_;
};

}  // namespace orv::ado
