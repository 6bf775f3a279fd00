// The site key (cod_anagra_sede, ind_sede, cdn_sede, in this order) as one
// value: read from a row as it is now or as it was read, compared part by
// part as text, and written into a row through the utilities' column write.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/ado/recordset.h"
#include "suite/interfaces/utility_service.h"

namespace orv::masterdata {


inline constexpr std::array<std::string_view, 3> kSiteKeyColumns = {"cod_anagra_sede", "ind_sede", "cdn_sede"};

struct SiteKey {
    std::array<Variant, 3> parts;

    // The key of the current row: its values now, or as read from the database.
    static SiteKey current(ado::Recordset& rs);
    static SiteKey original(ado::Recordset& rs);

    // A part is empty when blank; a site number of 0 is no number.
    static bool emptyPart(IclsUtilitaAppMTS& util, size_t i, const Variant& v);
    bool operator==(const SiteKey& o) const;
    // One part as text (Null gives ""), and the parts joined by blanks.
    std::string partText(size_t i) const;
    std::string text() const;
    // The key into the current row of `rs`, one column at a time.
    void writeInto(IclsUtilitaAppMTS& util, Ref<ado::Recordset>& rs) const;
};

}  // namespace orv::masterdata
