// The CRM exchanges with the k-th statement failing, on both engines: a subject
// save with the CRM on and a subject created from a prospect either write all
// their rows (prospect, subject, moved contacts) or leave the database as
// before, report the failure in the caller's list, and leave no connection or
// transaction open.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/complus/activation_scope.h"
#include "suite/interfaces/database_service.h"
#include "suite/interfaces/utility_service.h"
#include "tests/framework/correlation/correlation_fixture.h"
#include "tests/support/statement_faults.h"

namespace orv::test {
namespace {

constexpr const char* kReliableProspect = "{11111111-2222-3333-4444-555555555555}";

class ProspectFaults : public CorrelationTest {
protected:
    void SetUp() override {
        CorrelationTest::SetUp();
        if (HasFatalFailure()) return;
        grantAll();
    }
    void reset() {
        for (const char* t : {"CA_ANAGRAFICHE", "CA_ANAGRAFICHE_STO", "CA_CONTATTI", "CA_DELEG_INTRA", "CA_PROSPECT",
                              "DO_ELABORAZIONI", "CA_PROGNUM"})
            raw().execute(std::string("DELETE FROM ") + t, {});
        addSubject("000001");
        raw().execute(
            "INSERT INTO CA_PROGNUM (cod_prognum, cod_campo, num_ultimo) VALUES ('CA_ANAGRAFICHE', 'cod_anagra', 1)",
            {});
        raw().execute(
            "INSERT INTO CA_CONTATTI (guid_contatto, guid_prospect, guid_prospect_sede, des_cogn, prg_net) VALUES "
            "('{C0000000-0000-0000-0000-000000000001}', ?, NULL, 'Uno', 1), "
            "('{C0000000-0000-0000-0000-000000000002}', NULL, ?, 'Due', 1)",
            std::vector<Variant>{Variant(kReliableProspect), Variant(kReliableProspect)});
    }
    // What the exchanges change, as one text.
    std::string state() {
        std::string s;
        for (const char* q :
             {"SELECT COUNT(*) FROM CA_ANAGRAFICHE", "SELECT COUNT(*) FROM CA_ANAGRAFICHE_STO",
              "SELECT COUNT(*) FROM CA_PROSPECT", "SELECT COUNT(*) FROM CA_ANAGRAFICHE WHERE guid_prospect IS NULL",
              "SELECT COUNT(*) FROM CA_ANAGRAFICHE WHERE des_ragsoc = 'Rossi'",
              "SELECT COUNT(*) FROM CA_CONTATTI WHERE guid_prospect IS NULL AND guid_prospect_sede IS NULL",
              "SELECT COUNT(*) FROM CA_CONTATTI WHERE cod_anagra IS NULL",
              "SELECT COUNT(*) FROM CA_CONTATTI WHERE cod_anagra_sede IS NULL"})
            s += std::to_string(vb::CLng(scalar(q))) + " ";
        return s;
    }
    // Runs `exchange` with each statement failing in turn (failEachStatement); each
    // run ends in `before` or in `after`, with an error entry unless everything was written.
    void everyStatement(const std::function<void(Variant& errori)>& exchange) {
        reset();
        const std::string before = state();
        Variant e0;
        exchange(e0);
        ASSERT_EQ(entryCount(e0), 0) << vb::CStr(entryValue(e0, 1, 0));
        const std::string after = state();
        ASSERT_NE(before, after);
        Variant errori;
        FaultedWrite w;
        w.prepare = [&] {
            reset();
            obj_ = newCorrelation();
            corr_ = typed(obj_);
        };
        w.write = [&] {
            errori = Variant();
            exchange(errori);
            return entryCount(errori) > 0;
        };
        w.check = [&](bool failed) {
            const std::string now = state();
            if (!failed) {
                EXPECT_EQ(now, after);
            } else {
                EXPECT_TRUE(now == before || now == after) << now;
            }
        };
        const FaultRuns runs = failEachStatement(tx_, w);
        EXPECT_GT(runs.failed, 5);
    }
};

TEST_P(ProspectFaults, ASubjectSaveWithItsNewProspect) {
    everyStatement([&](Variant& errori) {
        Variant bag(CreateObject("ORVObjectParam.clsParametriManager"));
        std::vector<Variant> put{Variant("Par_GestCRM"), Variant("1")};
        call(bag, "ImpostaValore", put);
        bag_ = bag;
        Variant e0, warning, gestVal = Variant::nothing();
        Variant array = read("000001", e0);
        if (entryCount(e0) > 0) {
            errori = e0;
            return;
        }
        rs(array, 0)->Fields(Variant("des_ragsoc")).setValue(Variant("Rossi Nuovo"));
        complus::ActivationScope scope(obj_.asUnknown());
        scope.run([&] { corr_->Salva(tx_, array, false, 8175, errori, warning, gestVal, info_, true, bag_); });
        bag_ = Variant::nothing();
    });
}

TEST_P(ProspectFaults, ASubjectCreatedFromAProspect) {
    everyStatement([&](Variant& errori) {
        Variant e0;
        Ref<ado::Recordset> com;
        try {
            com = CreateObjectAs<IclsDB>("ORVDB.clsDB")
                      ->ApriRecordset(tx_,
                                      "SELECT CA_ANAGRAFICHE.*, CO_CLIFOR.cod_clifor AS cod_clifor_default FROM "
                                      "CA_ANAGRAFICHE LEFT OUTER JOIN CO_CLIFOR ON (CO_CLIFOR.cod_clifor = "
                                      "CA_ANAGRAFICHE.cod_anagra) WHERE 1 = 2",
                                      Variant::missing());
        } catch (const ComError& e) {  // the armed failure hit the test's own read
            std::vector<Variant> disarm{Variant(int32_t{0})};
            call(tx_, "FailStatement", disarm);
            errori = Variant();
            CreateObjectAs<IclsUtilitaAppMTS>("ORVUtilitaAppMTS.clsUtilitaAppMTS")
                ->AggiungiErrore(errori, e.number(), e.description(), e.source(), "", Variant(true), Variant(0));
            return;
        }
        com->AddNew();
        com->Fields(Variant("cod_anagra")).setValue(Variant(""));
        com->Fields(Variant("guid_prospect")).setValue(Variant(kReliableProspect));
        com->Fields(Variant("des_ragsoc")).setValue(Variant("Da Prospect"));
        com->Update();
        Variant cv(com), azi = Variant::nothing(), warning;
        std::vector<Variant> args{Variant::byRef(tx_),    info_,  Variant::nothing(), Variant(int32_t{0}),
                                  Variant::byRef(cv),     Variant::byRef(azi), Variant::byRef(errori),
                                  Variant::byRef(warning)};
        complus::ActivationScope scope(obj_.asUnknown());
        scope.run([&] { call(obj_, "CreaAnagraficaDaProspect", args); });
    });
}

INSTANTIATE_TEST_SUITE_P(Engines, ProspectFaults, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
