/*
 * Converts between the account number held whole in one working column and its two stored parts,
 * on the recordset's current row. compose joins the parts; split compares the whole with that same
 * join and, when they differ, cuts it by the parts' defined widths. A refusal comes back as text
 * before either part is written.
 */
#include "masterdata/details/foreign_account.h"

#include "framework/correlation/record_fields.h"
#include "platform/com/vb.h"

namespace orv::masterdata::foreign_account {

using namespace orv::framework;
namespace {

constexpr std::string_view kWhole = "cod_conto_estero";

Variant joined(ado::Recordset& rs, std::string_view iban, std::string_view bban) {
    const Variant a = field(rs, iban), b = field(rs, bban);
    return a.isBlank() && b.isBlank() ? Variant(Null{}) : Variant(vb::textOf(a) + vb::textOf(b));
}

}  // namespace

bool isForeign(ado::Recordset& rs) { return vb::textOf(field(rs, "flg_cc_estero")) == "1"; }

void compose(ado::Recordset& rs, std::string_view iban, std::string_view bban) {
    setField(rs, kWhole, joined(rs, iban, bban));
}

std::optional<std::string> split(ado::Recordset& rs, std::string_view iban, std::string_view bban) {
    const Variant whole = field(rs, kWhole);
    const Variant now = joined(rs, iban, bban);
    // A blank whole matches only blank parts; equal text leaves both fields unwritten.
    if (whole.isBlank() ? now.isBlank() : !now.isBlank() && vb::textOf(whole) == vb::textOf(now)) return std::nullopt;
    if (vb::textOf(whole).empty()) {
        setField(rs, iban, Variant(Null{}));
        setField(rs, bban, Variant(Null{}));
        return std::nullopt;
    }
    const int32_t a = rs.Fields(Variant(iban)).DefinedSize(), b = rs.Fields(Variant(bban)).DefinedSize();
    const std::string text = vb::CStr(whole);
    const int32_t n = vb::Len(text);
    if (n > a + b)
        return "Il conto estero \"" + text + "\" ha " + std::to_string(n) + " caratteri: al massimo " +
               std::to_string(a + b);
    // With widths 4 and 6, ABCDEFG is cut into ABCD and EFG; Mid counts from 1, hence a + 1.
    setField(rs, iban, Variant(vb::Left(text, a)));
    setField(rs, bban, Variant(n <= a ? std::string() : vb::Mid(text, a + 1)));
    return std::nullopt;
}

}  // namespace orv::masterdata::foreign_account
