// The subject correlation's test fixture on both engines: every catalogue
// table, the test user's rights, the scripted plug-in listed for the class,
// a subject with its details, and the calls of ICorrelation made typed.
#pragma once

#include <string>
#include <vector>

#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/complus/vote_log.h"
#include "suite/interfaces/correlation.h"
#include "tests/framework/correlation/scripted_plugin.h"
#include "tests/support/db_fixture.h"
#include "tests/support/error_lists.h"

namespace orv::test {

inline constexpr const char* kSubjects = "ORVBGAnag.clsCrAnagrafiche";
inline constexpr const char* kUser = "tester";

class CorrelationTest : public DbTest {
protected:
    void SetUp() override;

    // Every catalogue table with its seed rows.
    void createCatalogue();
    // The test user's rights on one function code: letters of "LMIC" (read, modify, insert, delete).
    void grant(const std::string& code, const std::string& rights);
    void grantAll() { grant("CAGSANAG", "LMIC"); }
    // A subject row, one open history period, two contacts and two delegations.
    void addSubject(const std::string& code, const std::string& name = "Rossi");
    int64_t count(const std::string& table, const std::string& where = "1 = 1");
    // A validation rule of the correlation's validator: rows matching `condition` are refused (or warned).
    void addRule(const std::string& table, const std::string& column, const std::string& condition, int32_t number,
                 bool warning = false);

    Variant newCorrelation() const { return Variant(CreateObject(kSubjects)); }
    static Ref<ICorrelation> typed(const Variant& obj) { return obj.asObject<ICorrelation>(); }
    static Ref<ado::Recordset> rs(const Variant& array, int32_t i);
    static Variant keys(const std::string& code) { return Variant(SafeArray::of({Variant(code)})); }

    Variant read(const std::string& code, Variant& errori, bool attiva = false);
    // The votes the correlation cast, in order ("SetComplete", "SetAbort").
    static std::vector<std::string> votes();

    Variant tx_, info_, bag_ = Variant::nothing();
    Variant obj_;
    Ref<ICorrelation> corr_;
};

// The fixture with every right granted and subject 000001 in the database.
class SubjectTest : public CorrelationTest {
protected:
    void SetUp() override {
        CorrelationTest::SetUp();
        if (HasFatalFailure()) return;
        grantAll();
        addSubject("000001");
    }
    std::string ragsoc(const std::string& code = "000001") {
        return vb::textOf(scalar("SELECT des_ragsoc FROM CA_ANAGRAFICHE WHERE cod_anagra = ?", {Variant(code)}));
    }
};

}  // namespace orv::test
