// The subject save is all or nothing, both engines: a new subject with its
// history, contacts and delegations is saved with the k-th statement failing,
// for every k up to the statements the save runs. Before the commit the four
// tables are exactly as before and the caller holds an error and the copies;
// a failure after the commit reports the error and hands back the saved
// records, not the copies of what the caller passed. Also: the workflow
// events a save raises, and a save or delete of an empty record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/complus/activation_scope.h"
#include "tests/framework/correlation/correlation_fixture.h"
#include "tests/support/statement_faults.h"

namespace orv::test {
namespace {

class Reliability : public CorrelationTest {
protected:
    void SetUp() override {
        CorrelationTest::SetUp();
        if (HasFatalFailure()) return;
        grantAll();
        raw().execute("INSERT INTO SY_MODULI_ATTIVI (cod_modulo, flg_attivo) VALUES ('DOCUMENTALE', '1')", {});
        Variant util(CreateObject("ORVUtilitaAppMTS.clsUtilitaAppMTS"));
        std::vector<Variant> a{Variant::byRef(info_), Variant::byRef(tx_), Variant::missing()};
        call(util, "ValorizzaInfoSystem", a);
        letProperty(info_, "CodUtente", Variant(kUser));
    }
    static void set(const Ref<ado::Recordset>& r, const char* column, Variant v) {
        r->Fields(Variant(column)).setValue(std::move(v));
    }
    // A new subject record with one contact and one delegation, as a caller fills it.
    Variant newRecord(Variant& corr) {
        Variant errori, warning;
        Variant array = typed(corr)->Nuovo(tx_, info_, errori, warning, true, bag_, false);
        EXPECT_EQ(entryCount(errori), 0);
        auto subject = rs(array, 0);
        set(subject, "cod_anagra", Variant("000000"));
        set(subject, "des_ragsoc", Variant("Nuova"));
        set(subject, "dat_iniz_validita", Variant(Date{45000}));
        set(subject, "prg_net", Variant(int32_t{1}));
        auto contacts = rs(array, 2);
        contacts->AddNew();
        set(contacts, "guid_contatto", Variant("{00000000-0000-0000-0000-0000000000C9}"));
        set(contacts, "des_cogn", Variant("Neri"));
        contacts->Update();
        auto delegations = rs(array, 3);
        delegations->AddNew();
        set(delegations, "data_invio", Variant(Date{45500}));
        set(delegations, "num_ult_invio", Variant(int32_t{3}));
        delegations->Update();
        return array;
    }
    int64_t subjectRows() {
        return count("CA_ANAGRAFICHE") + count("CA_ANAGRAFICHE_STO") + count("CA_CONTATTI") + count("CA_DELEG_INTRA");
    }
};

TEST_P(Reliability, EveryFailingStatementLeavesTheDatabaseAsBeforeOrReportsAfterTheCommit) {
    int beforeCommit = 0, afterCommit = 0;
    Variant corr, array, errori, result;
    Ref<ado::Recordset> passed;
    FaultedWrite save;
    save.prepare = [&] {
        for (const char* t : {"CA_ANAGRAFICHE", "CA_ANAGRAFICHE_STO", "CA_CONTATTI", "CA_DELEG_INTRA",
                              "DO_ELABORAZIONI", "CA_PROGNUM"})
            raw().execute(std::string("DELETE FROM ") + t, {});
        corr = newCorrelation();
        array = newRecord(corr);
        passed = rs(array, 0);
    };
    save.write = [&] {
        errori = Variant();
        result = Variant();
        Variant warning, gestVal = Variant::nothing();
        complus::ActivationScope scope(corr.asUnknown());
        scope.run([&] {
            result = typed(corr)->Salva(tx_, array, false, 8175, errori, warning, gestVal, info_, true, bag_);
        });
        return entryCount(errori) > 0;
    };
    save.check = [&](bool failed) {
        const int64_t rows = subjectRows();
        if (!failed) {
            // The failure fell past the save's last statement, or on a statement whose
            // failure a service absorbs: either way everything was written.
            EXPECT_EQ(rows, 4);  // subject, one period, one contact, one delegation
            return;
        }
        const SafeArray& handed = result.deref().asArray();
        if (!handed.allocated() || handed.ubound() < handed.lbound()) {
            EXPECT_EQ(rows, 0);  // failed in Init, before the save's arrays existed
            return;
        }
        auto back = rs(result, 0);
        ASSERT_TRUE(back);
        if (rows == 0) {
            ++beforeCommit;  // nothing written; the copies of what the caller passed
            EXPECT_NE(back.get(), passed.get());
            EXPECT_EQ(vb::textOf(back->Fields(Variant("cod_anagra")).Value()), "000000");
            EXPECT_EQ(back->Status() & 1, 1);
        } else {
            ++afterCommit;  // committed: the saved record comes back with the error
            EXPECT_EQ(rows, 4);
            EXPECT_EQ(vb::textOf(back->Fields(Variant("cod_anagra")).Value()), "000001");
            EXPECT_EQ(back->Status(), 8);
        }
    };
    failEachStatement(tx_, save);
    EXPECT_GT(beforeCommit, 10);
    EXPECT_GE(afterCommit, 1);
}

TEST_P(Reliability, ASaveRaisesTheClassEventsUnlessAnErrorOrABlockingWarningStands) {
    addSubject("000001");
    raw().execute("INSERT INTO SY_EVENTI (cod_evento, des_evento, cod_classe, num_stati) VALUES ('E1', 'Modifica', ?, 2)",
                  std::vector<Variant>{Variant(kSubjects)});
    struct Case {
        const char* what;
        HookAction afterSave;
        int64_t raised;
    } cases[] = {{"saved", HookAction::None, 1},
                 {"a blocking warning from the after-save hook", HookAction::Warning, 0},
                 {"an error from the after-save hook", HookAction::Error, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        raw().execute("DELETE FROM SY_EVENTI_SOLLEVATI", {});
        PlugInScript::current().reset();
        PlugInScript::current().actions["DopoSalva"] = c.afterSave;
        Variant errori, warning, gestVal = Variant::nothing();
        Variant array = read("000001", errori);
        rs(array, 0)->Fields(Variant("des_ragsoc")).setValue(Variant(std::string("Verdi ") + c.what));
        corr_->Salva(tx_, array, false, 8175, errori, warning, gestVal, info_, true, bag_);
        EXPECT_EQ(count("SY_EVENTI_SOLLEVATI", "cod_evento = 'E1'"), c.raised);
    }
}

TEST_P(Reliability, AnEmptyRecordIsNeitherWrittenNorDeleted) {
    Variant errori, warning, gestVal = Variant::nothing();
    Variant array = read("nessuno", errori);
    complus::ActivationScope scope(obj_.asUnknown());
    Variant result;
    scope.run([&] { result = corr_->Salva(tx_, array, false, 8175, errori, warning, gestVal, info_, true, bag_); });
    EXPECT_EQ(entryCount(errori), 0);
    EXPECT_EQ(votes().back(), "SetComplete");
    EXPECT_EQ(PlugInScript::current().calls, (std::vector<std::string>{"PrimaDiLeggi", "DopoLeggi"}));
    scope.run([&] { corr_->Cancella(tx_, array, false, errori, warning, info_, true, bag_); });
    EXPECT_EQ(entryCount(errori), 0);
    EXPECT_EQ(votes().back(), "SetComplete");
    EXPECT_EQ(count("DO_ELABORAZIONI"), 0);
    EXPECT_EQ(PlugInScript::current().calls.size(), 2u);  // no save or delete hook ran
}

INSTANTIATE_TEST_SUITE_P(Engines, Reliability, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
