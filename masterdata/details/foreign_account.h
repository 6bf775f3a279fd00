// The foreign account number of a customer/supplier row or of a bank row: the
// user sees it whole in the working column cod_conto_estero, the database keeps
// it over an IBAN part and a BBAN part, cut by their column widths.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ado/recordset.h"

namespace orv::masterdata::foreign_account {

// The current row is marked as a foreign account (flg_cc_estero "1").
bool isForeign(ado::Recordset& rs);

// cod_conto_estero of the current row := the two parts joined (Null when both
// are Null).
void compose(ado::Recordset& rs, std::string_view iban, std::string_view bban);

// Splits cod_conto_estero of the current row over the two parts: an empty
// number clears both, a number that fits the IBAN part goes there whole (the
// BBAN part empty), a longer one is cut at the IBAN part's width. A number
// that the parts already say leaves them as they are. A number longer than the
// two parts together changes nothing and answers the refusal's text.
std::optional<std::string> split(ado::Recordset& rs, std::string_view iban, std::string_view bban);

}  // namespace orv::masterdata::foreign_account
