// clsCrCliForBanca: one bank account of a customer/supplier (CO_CLIFOR_BANCHE,
// keyed by guid_banche) on the detail frame, with the customer/supplier's
// copy of its main bank (five columns of CO_CLIFOR) kept in step in the
// save's and the delete's transaction, and the foreign account number shown
// whole in the working column cod_conto_estero and stored split over sig_iban
// and sig_bban by their widths. Every step acts on one row: the current row
// of the read, the current row of the save before its write and the first
// row after it, the first row of the delete. A customer/supplier holds at
// most one main account: making one the main bank unflags the others, and
// the copy is cleared only while it still shows the account unflagged or
// deleted.
#pragma once

#include <array>

#include "framework/correlation/correlation_object.h"
#include "masterdata/details/detail_frame.h"
#include "masterdata/details/detail_tables.h"

namespace orv::masterdata {

using namespace orv::framework;

inline constexpr DetailRules kBankRules{{}, true, true, false};

class BankFrame : public DetailFrame {
public:
    explicit BankFrame(const CorrelationDescriptor& d) : DetailFrame(d, kBankRules) {}

    // Whether the customer/supplier of the current row holds a main bank, by
    // the row's joined copy of it; an empty recordset raises its no-row error.
    bool EsisteBancaPrincipale(ado::Recordset& rs);

    template <class Self>
    static void addMembers(Members<Self>& b);

protected:
    void completeRead(Variant& tr, const Variant& info, const Variant& chiavi, Variant& working, Variant& errori,
                      Variant& warning, bool bloccanti, Variant& bag) override;
    void prepareBeforeChecks(SaveState& s) override;
    void prepareRows(SaveState& s) override;
    void writeTables(SaveState& s) override;
    bool alignBeforeDelete(Variant& tr, const Variant& info, Variant& copies, Variant& errori,
                           Variant& warning) override;

private:
    using BankValues = std::array<Variant, 5>;  // cod_banca, cod_agenzia, sig_ccbanc, sig_iban, sig_bban

    // The customer/supplier's main-bank copy set to `values` (or, without
    // `set`, only its audit columns rewritten). With `expected`, a copy that
    // no longer equals it is left alone: it belongs to another account.
    // Returns whether the copy was set.
    bool aggiornaBancaPrincipaleCliFor(Variant& tr, const Variant& info, const Variant& ind, const Variant& cod,
                                       const BankValues& values, bool set, const BankValues* expected,
                                       ado::Recordset* working);
    // The other accounts of the row's customer/supplier lose their main-bank flag.
    void unflagOtherAccounts(Variant& tr, ado::Recordset& row);
    // The whole foreign account number from its two stored pieces, and back.
    void componiContoEstero(ado::Recordset& rs);
    void scomponiContoEstero(ado::Recordset& rs, Variant& errori);

    // The current row's main-bank flag and bank columns as read, taken before the write.
    Variant wasMain_;
    BankValues asRead_;
};

template <class Self>
void BankFrame::addMembers(Members<Self>& b) {
    b.method("EsisteBancaPrincipale", {byRefParam("a_objRsCO_CLIFOR_BANCHE", VarType::Object)}, VarType::Boolean,
             [](Self& o, CallArgs& a) {
                 Ref<ado::Recordset> rs = a[0].deref().template asObject<ado::Recordset>();
                 if (!rs) throw vbError(vberr::ObjectVariableNotSet, "the account recordset");
                 return Variant(o.frame().EsisteBancaPrincipale(*rs));
             });
}

using clsCrCliForBanca = Correlation<kCliForBanca, BankFrame>;

}  // namespace orv::masterdata
