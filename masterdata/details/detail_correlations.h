// The detail correlations of a customer/supplier that are rows of data over
// the detail frame: clsCrCliForTesti (a standard text and its languages; its
// delete also removes the language rows the read's inner join hid),
// clsCrCliforDett (a customer/supplier and its point-of-sale codes; the
// header written when it has pending changes) and clsCrCliforMail (a
// customer/supplier and its e-mail addresses; the header read and checked in
// the first pass only, never written). Neither of the last two deletes the
// customer/supplier row: their delete removes the detail rows.
#pragma once

#include <string_view>

#include "framework/correlation/correlation_object.h"
#include "masterdata/details/detail_frame.h"
#include "masterdata/details/detail_tables.h"

namespace orv::masterdata {

using namespace orv::framework;

namespace detail_data {
inline constexpr std::string_view kTextKeys[] = {"cod_testo"};
inline constexpr std::string_view kCliForKeys[] = {"cod_clifor", "ind_clifor"};
}  // namespace detail_data

inline constexpr DetailRules kTextRules{detail_data::kTextKeys, true, true, false};
inline constexpr DetailRules kPointOfSaleRules{detail_data::kCliForKeys, true, false, false};
inline constexpr DetailRules kMailRules{detail_data::kCliForKeys, false, false, true};

using clsCrCliForTesti = Correlation<kCliForTesti, DetailFrameOf<kTextRules>>;
using clsCrCliforDett = Correlation<kCliforDett, DetailFrameOf<kPointOfSaleRules>>;
using clsCrCliforMail = Correlation<kCliforMail, DetailFrameOf<kMailRules>>;

}  // namespace orv::masterdata
