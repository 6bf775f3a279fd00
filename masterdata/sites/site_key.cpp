/*
 * Reads, compares and writes the site key, with the order of kSiteKeyColumns as the index into
 * parts throughout. Comparison goes through text, so Null equals an empty string.
 */
#include "masterdata/sites/site_key.h"

#include "platform/com/vb.h"

namespace orv::masterdata {


SiteKey SiteKey::current(ado::Recordset& rs) {
    SiteKey k;
    for (size_t i = 0; i < k.parts.size(); ++i) k.parts[i] = rs.Fields(Variant(kSiteKeyColumns[i])).Value();
    return k;
}

SiteKey SiteKey::original(ado::Recordset& rs) {
    SiteKey k;
    for (size_t i = 0; i < k.parts.size(); ++i) k.parts[i] = rs.Fields(Variant(kSiteKeyColumns[i])).OriginalValue();
    return k;
}

bool SiteKey::emptyPart(IclsUtilitaAppMTS& util, size_t i, const Variant& v) {
    if (util.ValoreVuoto(v)) return true;
    // Zero counts as empty for index 2, cdn_sede, alone; a 0 in ind_sede gets just the blank test
    // above.
    return i == 2 && vb::IsNumeric(v) && vb::CDbl(v) == 0;
}

bool SiteKey::operator==(const SiteKey& o) const {
    for (size_t i = 0; i < parts.size(); ++i)
        if (partText(i) != o.partText(i)) return false;
    return true;
}

std::string SiteKey::partText(size_t i) const { return vb::CStr(vb::Concat(parts[i], Variant(std::string()))); }

std::string SiteKey::text() const { return partText(0) + " " + partText(1) + " " + partText(2); }

void SiteKey::writeInto(IclsUtilitaAppMTS& util, Ref<ado::Recordset>& rs) const {
    for (size_t i = 0; i < parts.size(); ++i) {
        Variant r(rs);
        util.ValorizzaCampoRecordset(r, parts[i], std::string(kSiteKeyColumns[i]));
        // The recordset is taken back after each column, so the next write uses the one the call
        // left in r.
        rs = r.asObject<ado::Recordset>();
    }
}

}  // namespace orv::masterdata
