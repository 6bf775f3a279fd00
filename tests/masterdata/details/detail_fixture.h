// The detail correlations' test fixture on both engines: the customer
// fixture (a customer with its subject and two bank accounts, the first its
// main bank) with the test user's rights on the detail function codes, one
// correlation object by ProgID, and its ICorrelation calls under an
// activation; the public members by name for the typed forms.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "tests/masterdata/customers/customer_fixture.h"

namespace orv::test {

inline constexpr const char* kTexts = "ORVBGAnag.clsCrCliForTesti";
inline constexpr const char* kPointsOfSale = "ORVBGAnag.clsCrCliforDett";
inline constexpr const char* kMails = "ORVBGAnag.clsCrCliforMail";
inline constexpr const char* kBanks = "ORVBGAnag.clsCrCliForBanca";
inline constexpr int32_t kEmptyHeader = static_cast<int32_t>(0x80042296);

class DetailTest : public CustomerTest {
protected:
    void SetUp() override {
        CustomerTest::SetUp();
        if (HasFatalFailure()) return;
        for (const char* code : {"COGSTSCF", "DTGSCLIF", "COGSMAIL", "COGSCLIF_BANCA"}) grant(code, "LMIC");
    }
    // The correlation the test works with.
    void use(const char* progId) {
        obj_ = Variant(CreateObject(progId));
        corr_ = typed(obj_);
        progId_ = progId;
        complus::clearVoteLog();
    }
    Variant readRecord(std::initializer_list<Variant> key, Variant& errori) {
        Variant warning, result;
        Variant chiavi(SafeArray::of(key));
        activated([&] { result = corr_->Leggi(tx_, chiavi, info_, errori, warning, true, bag_, false); });
        return result;
    }
    Variant newRecord(Variant& errori) {
        Variant warning, result;
        activated([&] { result = corr_->Nuovo(tx_, info_, errori, warning, true, bag_, false); });
        return result;
    }
    void remove(Variant& array, Variant& errori, bool attiva = false) {
        Variant warning;
        activated([&] { corr_->Cancella(tx_, array, attiva, errori, warning, info_, true, bag_); });
    }
    // A public member by name, under an activation.
    Variant callPublic(const std::string& member, std::vector<Variant>& args) {
        Variant result;
        activated([&] { result = callByName(obj_, member, InvokeKind::Method, args); });
        return result;
    }
    // Adds one row with `values` to `r`.
    static void addRow(const Ref<ado::Recordset>& r, const std::vector<std::pair<const char*, Variant>>& values) {
        r->AddNew();
        for (const auto& [c, v] : values) set(r, c, v);
        r->Update();
    }
    // The votes the correlation in use cast, in order.
    std::vector<std::string> ownVotes() const {
        std::vector<std::string> out;
        for (const complus::VoteRecord& r : complus::voteLog()) {
            if (vb::UCase(r.progId) != vb::UCase(progId_)) continue;
            if (r.event == complus::VoteEvent::SetComplete || r.event == complus::VoteEvent::SetAbort)
                out.emplace_back(complus::voteEventName(r.event));
        }
        return out;
    }
    std::string column(const std::string& sql, std::initializer_list<Variant> params = {}) {
        return vb::textOf(scalar(sql, params));
    }

    std::string progId_;
};

}  // namespace orv::test
