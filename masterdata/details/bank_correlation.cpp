/*
 * Carries the bank account's own steps through read, save and delete, and brings the main-bank
 * copy in CO_CLIFOR into line with the account's flag. Before a save writes, the foreign number is
 * split into its stored columns, and the stored flag and bank values are kept in wasMain_ and
 * asRead_. After the write, the new flag is weighed against them to set, clear or leave the copy.
 * Save and delete both change the copy through aggiornaBancaPrincipaleCliFor, within the
 * transaction they are given.
 */
#include "masterdata/details/bank_correlation.h"

#include <string>

#include "framework/correlation/record_fields.h"
#include "masterdata/details/foreign_account.h"
#include "platform/com/vb.h"

namespace orv::masterdata {

using namespace orv::framework;

namespace {

constexpr const char* kZeroGuid = "{00000000-0000-0000-0000-000000000000}";

// The account's bank columns and, in the same order, their copy in CO_CLIFOR.
constexpr std::array<std::string_view, 5> kBankColumns = {"cod_banca", "cod_agenzia", "sig_ccbanc", "sig_iban",
                                                          "sig_bban"};
// The two lists pair up by index: the value read from sig_iban at index 3 goes to sig_iban1, so a
// change of order in one must be made in the other.
constexpr std::array<std::string_view, 5> kCopyColumns = {"cod_banca1", "cod_agenzia1", "sig_ccbanc1", "sig_iban1",
                                                          "sig_bban1"};

constexpr const char* kMainBankQuery =
    "SELECT CO_CLIFOR.cod_clifor, CO_CLIFOR.ind_clifor, CO_CLIFOR.dat_utente_mod,  CO_CLIFOR.cod_utente_mod, "
    "       CO_CLIFOR.cod_banca1, CO_CLIFOR.cod_agenzia1, CO_CLIFOR.sig_ccbanc1, CO_CLIFOR.sig_iban1, "
    "CO_CLIFOR.sig_bban1, "
    "       CO_CLIFOR.prg_net "
    "  FROM CO_CLIFOR "
    " WHERE  ind_clifor = ? AND cod_clifor = ? ";

// The guid_banche condition spares the account being made main, and the flag condition leaves rows
// that are not flagged untouched.
constexpr const char* kUnflagOthers =
    "UPDATE CO_CLIFOR_BANCHE SET flg_banca_princ = '0' WHERE ind_clifor = ? AND cod_clifor = ? "
    "AND guid_banche <> ? AND flg_banca_princ = '1'";

// A value joined to an empty text: Null is "".

using foreign_account::isForeign;

}  // namespace

// ---- the foreign account number ----

void BankFrame::componiContoEstero(ado::Recordset& rs) {
    if (showsNoRow(rs) || !isForeign(rs)) return;
    foreign_account::compose(rs, "sig_iban", "sig_bban");
}

// A refusal is added to errori under cod_conto_estero, not thrown.
void BankFrame::scomponiContoEstero(ado::Recordset& rs, Variant& errori) {
    if (showsNoRow(rs) || !isForeign(rs)) return;
    // A number the two columns cannot hold is refused, not dropped.
    if (auto refused = foreign_account::split(rs, "sig_iban", "sig_bban"))
        util().AggiungiErrore(errori, vberr::InvalidCall, *refused, std::string(descriptor().progId),
                              "cod_conto_estero", Variant(int32_t{-1}), Variant(int32_t{0}));
}

// ---- the main bank ----

bool BankFrame::EsisteBancaPrincipale(ado::Recordset& rs) {
    // One filled column is enough: a copy holding only sig_iban1 counts as a main bank.
    for (std::string_view column : kCopyColumns)
        if (!util().ValoreVuoto(field(rs, column))) return true;
    return false;
}

bool BankFrame::aggiornaBancaPrincipaleCliFor(Variant& tr, const Variant& info, const Variant& ind,
                                              const Variant& cod, const BankValues& values, bool set,
                                              const BankValues* expected, ado::Recordset* working) {
    // The key follows the order of the query's markers, ind_clifor before cod_clifor.
    Variant key(SafeArray::of({Variant(vb::textOf(ind)), Variant(vb::textOf(cod))}));
    Ref<ado::Recordset> clifor = db().ApriRecordset(tr, kMainBankQuery, key);
    if (clifor && !showsNoRow(*clifor)) {
        if (set && expected) {
            // Values are compared as text, so Null equals an empty string. If the copy's sig_iban1
            // reads B where A is expected, set turns false and the bank columns keep B.
            for (size_t k = 0; k < kCopyColumns.size(); ++k)
                if (vb::textOf(field(*clifor, kCopyColumns[k])) != vb::textOf((*expected)[k])) set = false;
        }
        // The audit columns are stamped whenever the row is found, even when the bank columns stay
        // as they are.
        setField(*clifor, "dat_utente_mod", Variant(vb::Now()));
        setField(*clifor, "cod_utente_mod", info.holdsObject() ? getProperty(info, "CodUtente") : Variant(""));
        if (set)
            for (size_t k = 0; k < kCopyColumns.size(); ++k) setField(*clifor, kCopyColumns[k], values[k]);
        clifor->setProperty("Unique Table", Variant("CO_CLIFOR"));
        clifor->setFilter(ado::adFilterPendingRecords);
        db().AggiornaBatch(tr, clifor, "", 0);
    }
    // The working row carries the joined copy as well, so it takes the same values and shows them
    // without a new read.
    if (set && working)
        for (size_t k = 0; k < kCopyColumns.size(); ++k) setField(*working, kCopyColumns[k], values[k]);
    return set;
}

void BankFrame::unflagOtherAccounts(Variant& tr, ado::Recordset& row) {
    Variant values(SafeArray::of({Variant(vb::textOf(field(row, "ind_clifor"))), Variant(vb::textOf(field(row, "cod_clifor"))),
                                  Variant(vb::textOf(field(row, "guid_banche")))}));
    db().EseguiSQL(tr, kUnflagOthers, values);
}

// ---- the operations' own steps ----

void BankFrame::completeRead(Variant&, const Variant&, const Variant&, Variant& working, Variant&, Variant&, bool,
                             Variant&) {
    if (Ref<ado::Recordset> rs = rsAt(working, 0)) componiContoEstero(*rs);
}

void BankFrame::prepareBeforeChecks(SaveState& s) {
    if (Ref<ado::Recordset> rs = rsAt(s.working, 0)) scomponiContoEstero(*rs, s.own);
}

void BankFrame::prepareRows(SaveState& s) {
    Ref<ado::Recordset> rs = rsAt(s.working, 0);
    // These members live as long as the frame, so they are reset before the early return;
    // otherwise a save without a row would leave the previous account's values in them.
    wasMain_ = Variant(Null{});
    for (Variant& v : asRead_) v = Variant(Null{});
    if (!rs || showsNoRow(*rs)) return;
    // The account as stored, for the main-bank step after the write.
    wasMain_ = rs->Fields(Variant("flg_banca_princ")).OriginalValue();
    for (size_t k = 0; k < kBankColumns.size(); ++k) asRead_[k] = rs->Fields(Variant(kBankColumns[k])).OriginalValue();
    // An all-zero key gets a new GUID now, so the hooks and the re-read see it.
    if (vb::textOf(field(*rs, "guid_banche")) == kZeroGuid) setField(*rs, "guid_banche", Variant(util().NuovoGuid()));
}

void BankFrame::writeTables(SaveState& s) {
    // The account is written first; the main-bank steps then read its key and flag from the
    // working row.
    writeTable(s, 0);
    Ref<ado::Recordset> rs = rsAt(s.working, 0);
    if (!rs || showsNoRow(*rs)) return;
    rs->MoveFirst();
    const Variant ind = field(*rs, "ind_clifor"), cod = field(*rs, "cod_clifor");
    const std::string now = vb::textOf(field(*rs, "flg_banca_princ"));
    const BankValues none{Variant(Null{}), Variant(Null{}), Variant(Null{}), Variant(Null{}), Variant(Null{})};
    // Three cases: a flag of 1 unflags the other accounts and copies this one; a change from 1 to
    // 0 clears the copy if it still equals asRead_; the rest, such as 0 before and after, only
    // stamps the audit columns.
    if (now == "1") {
        unflagOtherAccounts(s.tr, *rs);
        BankValues own;
        for (size_t k = 0; k < kBankColumns.size(); ++k) own[k] = field(*rs, kBankColumns[k]);
        aggiornaBancaPrincipaleCliFor(s.tr, s.info, ind, cod, own, true, nullptr, rs.get());
    } else if (now == "0" && vb::textOf(wasMain_) == "1") {
        aggiornaBancaPrincipaleCliFor(s.tr, s.info, ind, cod, none, true, &asRead_, rs.get());
    } else {
        aggiornaBancaPrincipaleCliFor(s.tr, s.info, ind, cod, none, false, nullptr, rs.get());
    }
    // Composed again from the columns just written, so the row handed back shows the whole number.
    componiContoEstero(*rs);
}

bool BankFrame::alignBeforeDelete(Variant& tr, const Variant& info, Variant& copies, Variant&, Variant&) {
    Ref<ado::Recordset> copy = rsAt(copies, 0);
    if (!copy) return false;
    // Working on a clone leaves the caller's filter and current row alone while the first row is
    // looked up.
    Ref<ado::Recordset> first = copy->Clone(-1);
    first->setFilter(ado::adFilterNone);
    if (showsNoRow(*first)) return false;
    first->MoveFirst();
    if (vb::textOf(field(*first, "flg_banca_princ")) != "1") return false;
    // The main bank goes with its account, unless the copy already shows another account.
    BankValues stored;
    // The stored values are taken, not pending edits, because the copy was filled from what had
    // been saved.
    for (size_t k = 0; k < kBankColumns.size(); ++k)
        stored[k] = first->Fields(Variant(kBankColumns[k])).OriginalValue();
    const BankValues none{Variant(Null{}), Variant(Null{}), Variant(Null{}), Variant(Null{}), Variant(Null{})};
    // No working row is passed, so only the database copy is cleared.
    aggiornaBancaPrincipaleCliFor(tr, info, field(*first, "ind_clifor"), field(*first, "cod_clifor"), none, true,
                                  &stored, nullptr);
    return false;
}

}  // namespace orv::masterdata
