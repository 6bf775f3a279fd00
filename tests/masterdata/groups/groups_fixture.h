// The fixture of the carrier, privacy-consent and group correlations on both
// engines: the catalogue, the correlation under test created by ProgID, its
// calls under an activation as COM+ runs them, the public members called by
// name, and the votes it cast.
#pragma once

#include <string>
#include <vector>

#include "platform/complus/activation_scope.h"
#include "tests/framework/correlation/correlation_fixture.h"
#include "tests/support/expect_error.h"
#include "tests/support/error_numbers.h"

namespace orv::test {

inline constexpr const char* kCarriers = "ORVBGAnag.clsCrVettori";
inline constexpr const char* kPrivacy = "ORVBGAnag.clsCrConsPrivacy";
inline constexpr const char* kGroups = "ORVBGAnag.clsCrGruCliFor";
inline constexpr int32_t kSaveAll = 8175;  // every check but the row check, copies, write and re-read
inline constexpr int32_t kCheckOnly = 12286;
inline constexpr int32_t kEmptyHeader = static_cast<int32_t>(0x80042296);

class GroupsTest : public CorrelationTest {
protected:
    // The correlation under test and its function code, granted every right.
    void use(const char* progId, const char* function) {
        progId_ = progId;
        grant(function, "LMIC");
        renew();
    }
    void renew() {
        obj_ = Variant(CreateObject(progId_));
        corr_ = typed(obj_);
        complus::clearVoteLog();
    }
    void exec(const std::string& sql, const std::vector<Variant>& params = {}) { raw().execute(sql, params); }

    template <class F>
    void activated(F&& f) {
        complus::ActivationScope scope(obj_.asUnknown());
        scope.run(f);
    }
    Variant readKeys(const Variant& keys, Variant& errori) {
        Variant warning, result;
        activated([&] { result = corr_->Leggi(tx_, keys, info_, errori, warning, true, bag_, false); });
        return result;
    }
    Variant fresh(Variant& errori) {
        Variant warning, result;
        activated([&] { result = corr_->Nuovo(tx_, info_, errori, warning, true, bag_, false); });
        return result;
    }
    Variant save(Variant& array, int32_t action, Variant& errori, bool attiva = false) {
        Variant gestVal = Variant::nothing(), warning, result;
        activated([&] { result = corr_->Salva(tx_, array, attiva, action, errori, warning, gestVal, info_, true, bag_); });
        return result;
    }
    void remove(Variant& array, Variant& errori) {
        Variant warning;
        activated([&] { corr_->Cancella(tx_, array, false, errori, warning, info_, true, bag_); });
    }
    // A public member by name, its arguments by reference where the member takes them so.
    Variant member(const char* name, std::vector<Variant>& args) {
        Variant r;
        activated([&] { r = callByName(obj_, name, InvokeKind::Method, args); });
        return r;
    }
    std::vector<std::string> ownVotes() const {
        std::vector<std::string> out;
        for (const complus::VoteRecord& r : complus::voteLog()) {
            if (r.progId != progId_) continue;
            if (r.event == complus::VoteEvent::SetComplete || r.event == complus::VoteEvent::SetAbort)
                out.emplace_back(complus::voteEventName(r.event));
        }
        return out;
    }
    static void set(const Ref<ado::Recordset>& r, const char* column, Variant v) {
        r->Fields(Variant(column)).setValue(std::move(v));
    }
    static std::string str(const Ref<ado::Recordset>& r, const char* column) {
        return vb::textOf(r->Fields(Variant(column)).Value());
    }
    static void addRow(const Ref<ado::Recordset>& r, std::vector<std::pair<const char*, Variant>> values) {
        r->AddNew();
        for (auto& [c, v] : values) set(r, c, v);
        r->Update();
    }
    static std::string firstError(const Variant& errori) {
        return entryCount(errori) ? vb::CStr(entryValue(errori, 1, 0)) + " / " + vb::CStr(entryValue(errori, 2, 0))
                                  : std::string();
    }

    const char* progId_ = kSubjects;
};

}  // namespace orv::test
