// The income-data transfer window, the third instance of the print/processing
// template, opens its set-up with the template's toolbar steps as the other
// two do (their tests run the same table in their own files).
#include <gtest/gtest.h>

#include "tests/forms/instance_fixture.h"

namespace orv::test {
namespace {

class IncomeTransferToolbar : public InstanceFixture {
protected:
    IncomeTransferToolbar() : InstanceFixture({"ORVURTfRedditi.clsUrTfRedditi", "TFREDDITI", "Trasferimento dati redditi"}) {}
    void SetUp() override {
        InstanceFixture::SetUp();
        if (HasFatalFailure()) return;
        raw().execute("INSERT INTO SY_AZIENDE (cod_azienda, des_azienda) VALUES ('A1', 'Alfa Spa')", std::vector<Variant>{});
        letProperty(info_, "CodAzienda", Variant("A1"));
    }
};

TEST_P(IncomeTransferToolbar, TheSetUpOpensWithTheTemplatesToolbarSteps) {
    expectToolbarSteps([this] { start(); });
}

INSTANTIATE_TEST_SUITE_P(Engines, IncomeTransferToolbar, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
