// The carrier correlation on both engines, through the library loaded by
// ProgID: the read with the carrier's subject and the vehicles' owners, a new
// carrier with its vehicles saved as one (the detail-key copy and the vehicle
// rule), checks and re-reads that follow the pending rows whatever filter the
// caller left, the outcome by a vehicle's owner (a subject, none, the empty
// text, a missing subject), refusals without a header or without a right, the delete and
// the public members' failures, the metadata, and a failing statement
// anywhere in a save with vehicles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "suite/interfaces/utility_service.h"
#include "tests/masterdata/groups/groups_fixture.h"
#include "tests/support/statement_faults.h"

namespace orv::test {
namespace {

constexpr int32_t kCarrierRule = static_cast<int32_t>(0x8004A101);

class CarrierTest : public GroupsTest {
protected:
    void SetUp() override {
        GroupsTest::SetUp();
        if (HasFatalFailure()) return;
        use(kCarriers, "COGSVETT");
        addSubject("000201", "Trasporti Rapidi");
        addSubject("000202", "Neri Autonoleggio");
        addCarrier("000201", "AB123CD");
    }
    void addCarrier(const std::string& code, const std::string& plate) {
        exec("INSERT INTO CO_VETTORI (cod_vettore, sig_targa, sig_iscr_auto, prg_net) VALUES (?, ?, 'TO-1', 1)",
             {Variant(code), Variant(plate)});
        exec("INSERT INTO CO_VETTORI_MEZ (cod_vettore, sig_targa, cod_propr, prg_net) VALUES (?, ?, '000202', 1), "
             "(?, 'ZZ999ZZ', NULL, 1)",
             {Variant(code), Variant(plate), Variant(code)});
    }
    Variant readCarrier(const std::string& code, Variant& errori) { return readKeys(keys(code), errori); }
    int64_t carrierRows(const std::string& code) {
        return count("CO_VETTORI", "cod_vettore = '" + code + "'") +
               count("CO_VETTORI_MEZ", "cod_vettore = '" + code + "'");
    }
    // The public member `name` with the carrier recordsets of `array` by reference, between `before` and `after`.
    std::vector<Variant> publicCall(const char* name, std::vector<Variant> before, const Variant& array,
                                    std::vector<Variant> after, Variant* result = nullptr) {
        std::vector<Variant> rs{Variant(rs0(array)), Variant(rs1(array))};
        std::vector<Variant> args = std::move(before);
        args.push_back(Variant::byRef(rs[0]));
        args.push_back(Variant::byRef(rs[1]));
        args.insert(args.end(), after.begin(), after.end());
        Variant r = member(name, args);
        if (result) *result = r;
        return rs;
    }
    static Ref<ado::Recordset> rs0(const Variant& a) { return rs(a, 0); }
    static Ref<ado::Recordset> rs1(const Variant& a) { return rs(a, 1); }
};

TEST_P(CarrierTest, TheReadJoinsTheCarriersSubjectAndEachOwner) {
    exec("INSERT INTO CO_VETTORI (cod_vettore, sig_targa, prg_net) VALUES ('V99', NULL, 1)");
    for (int pass = 0; pass < 2; ++pass) {  // every activation builds the joins afresh, each once
        Variant errori;
        Variant array = readCarrier("000201", errori);
        ASSERT_EQ(entryCount(errori), 0) << firstError(errori);
        EXPECT_EQ(str(rs0(array), "des_ragsoc"), "Trasporti Rapidi");
        EXPECT_EQ(rs0(array)->Fields().Count(), 27 + 11);
        Ref<ado::Recordset> vehicles = rs1(array);
        ASSERT_EQ(vehicles->RecordCount(), 2);
        vehicles->setFilter(Variant("sig_targa = 'AB123CD'"));
        EXPECT_EQ(str(vehicles, "des_ragsoc"), "Neri Autonoleggio");
    }
    struct Case {
        const char* code;
        int32_t carriers, vehicles;
    } cases[] = {{"V99", 1, 0}, {"NESSUNO", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        complus::clearVoteLog();
        Variant errori;
        Variant array = readCarrier(c.code, errori);
        EXPECT_EQ(entryCount(errori), 0);
        EXPECT_EQ(rs0(array)->RecordCount(), c.carriers);
        EXPECT_EQ(rs1(array)->RecordCount(), c.vehicles);
        if (c.carriers) {
            EXPECT_EQ(str(rs0(array), "des_ragsoc"), "") << "a carrier without its subject is read";
        }
        EXPECT_EQ(ownVotes().back(), "SetComplete");
    }
}

TEST_P(CarrierTest, ANewCarrierWithItsVehiclesIsSavedAsOne) {
    Variant errori;
    Variant array = fresh(errori);
    ASSERT_EQ(entryCount(errori), 0) << firstError(errori);
    ASSERT_EQ(rs0(array)->RecordCount(), 1);
    ASSERT_EQ(rs1(array)->RecordCount(), 0);
    set(rs0(array), "cod_vettore", Variant("000203"));
    set(rs0(array), "sig_targa", Variant("AB'12"));  // an apostrophe keeps the rule's filter well formed
    // A vehicle without its carrier code takes the carrier's.
    addRow(rs1(array), {{"sig_targa", Variant("CC111CC")}, {"cod_propr", Variant("000202")}});
    Variant result = save(array, kSaveAll, errori);
    ASSERT_EQ(entryCount(errori), 0) << firstError(errori);
    EXPECT_EQ(count("CO_VETTORI", "cod_vettore = '000203'"), 1);
    EXPECT_EQ(count("CO_VETTORI_MEZ", "cod_vettore = '000203' AND sig_targa = 'CC111CC'"), 1);
    EXPECT_EQ(count("CO_VETTORI_MEZ", "cod_vettore = '000203' AND sig_targa = 'AB''12' AND cod_propr IS NULL"), 1)
        << "the carrier's own plate is one of its vehicles";
    // The re-read record: the carrier and every vehicle of it, written.
    EXPECT_NE(rs0(result).get(), rs0(array).get());
    EXPECT_EQ(rs1(result)->RecordCount(), 2);
    EXPECT_EQ(rs1(result)->Status(), 8);
    EXPECT_EQ(ownVotes().back(), "SetComplete");
    EXPECT_EQ(vb::CLng(getProperty(tx_, "LivelloApertura")), 0);
}

// The save's outcome by the owner a new vehicle names: a subject, no owner
// (Null, or the empty text, which refers to nothing as Null does and is
// stored as Null), or a subject that does not exist (refused, naming the
// vehicles' table, nothing written).
TEST_P(CarrierTest, AVehiclesOwnerIsASubjectOrNothing) {
    struct Case {
        const char* what;
        const char* plate;
        Variant owner;
        bool saved;
        const char* stored;  // the owner stored; "" for Null
    } cases[] = {
        {"an owner that is a subject", "OW001AA", Variant("000202"), true, "000202"},
        {"no owner", "OW002AA", Variant(Null{}), true, ""},
        {"an empty owner text", "OW003AA", Variant(""), true, ""},
        {"an owner that is no subject: refused", "OW004AA", Variant("999999"), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Variant errori;
        Variant array = readCarrier("000201", errori);
        ASSERT_EQ(entryCount(errori), 0) << firstError(errori);
        addRow(rs1(array), {{"sig_targa", Variant(c.plate)}, {"cod_propr", c.owner}});
        save(array, kSaveAll, errori);
        const std::string vehicle = "sig_targa = '" + std::string(c.plate) + "'";
        if (c.saved) {
            EXPECT_EQ(entryCount(errori), 0) << firstError(errori);
            EXPECT_EQ(count("CO_VETTORI_MEZ", vehicle + (*c.stored ? " AND cod_propr = '" + std::string(c.stored) + "'"
                                                                   : " AND cod_propr IS NULL")),
                      1);
        } else {
            ASSERT_GE(entryCount(errori), 1);
            EXPECT_NE(firstError(errori).find("CO_VETTORI_MEZ"), std::string::npos) << firstError(errori);
            EXPECT_EQ(count("CO_VETTORI_MEZ", vehicle), 0);
        }
    }
}

TEST_P(CarrierTest, TheVehicleRuleAddsTheCarriersPlateOnlyWhenNoVehicleHoldsIt) {
    struct Case {
        const char* what;
        Variant plate;
        int32_t vehicles;  // after a check-only save, which writes nothing
    } cases[] = {
        {"a plate among the vehicles", Variant("ZZ999ZZ"), 2},
        {"a plate of no vehicle", Variant("NEW1"), 3},
        {"a plate with an apostrophe", Variant("O'1"), 3},
        {"an empty plate", Variant(""), 2},
        {"no plate", Variant(Null{}), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Variant errori;
        Variant array = readCarrier("000201", errori);
        set(rs0(array), "sig_targa", c.plate);
        save(array, kCheckOnly, errori);
        EXPECT_EQ(entryCount(errori), 0) << firstError(errori);
        EXPECT_EQ(rs1(array)->RecordCount(), c.vehicles);
        EXPECT_EQ(carrierRows("000201"), 3) << "a check-only save writes nothing";
    }
}

// The caller's filter hides the pending vehicle rows: they are checked, and
// the re-read finds the carrier's vehicles by the pending row's key.
TEST_P(CarrierTest, ChecksAndReReadFollowThePendingRowsWhateverTheCallersFilter) {
    addRule("CO_VETTORI_MEZ", "cod_propr", "cod_propr = 'VIETATO'", kCarrierRule);
    struct Case {
        const char* owner;
        bool refused;
    } cases[] = {{"VIETATO", true}, {"000202", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owner);
        Variant errori;
        Variant array = readCarrier("000201", errori);
        addRow(rs1(array), {{"cod_vettore", Variant("000201")}, {"sig_targa", Variant("NEW2")},
                            {"cod_propr", Variant(c.owner)}});
        rs1(array)->setFilter(Variant("sig_targa = 'NESSUNA'"));
        Variant result = save(array, kSaveAll, errori);
        ASSERT_EQ(entryCount(errori), c.refused ? 1 : 0) << firstError(errori);
        EXPECT_EQ(count("CO_VETTORI_MEZ", "sig_targa = 'NEW2'"), c.refused ? 0 : 1);
        if (c.refused) {
            EXPECT_EQ(vb::CLng(entryValue(errori, 0, 0)), kCarrierRule);
        } else {
            EXPECT_EQ(rs1(result)->RecordCount(), 3) << "every vehicle of the carrier comes back";
        }
    }
}

TEST_P(CarrierTest, VehiclesUnderAnEmptyHeaderAreRefusedNotDropped) {
    Variant errori;
    Variant array = readCarrier("NESSUNO", errori);
    addRow(rs1(array), {{"cod_vettore", Variant("000201")}, {"sig_targa", Variant("NEW3")}});
    Variant result = save(array, kSaveAll, errori);
    ASSERT_EQ(entryCount(errori), 1);
    EXPECT_EQ(vb::CLng(entryValue(errori, 0, 0)), kEmptyHeader);
    EXPECT_EQ(count("CO_VETTORI_MEZ", "sig_targa = 'NEW3'"), 0);
    EXPECT_EQ(rs1(result)->RecordCount(), 1) << "the caller's vehicles come back in the copies";
    EXPECT_EQ(ownVotes().back(), "SetAbort");
}

// A missing recordset fails at the entry of a save or a delete: the failure
// is an entry of the error list, nothing is raised and nothing is written.
TEST_P(CarrierTest, FailuresAtTheEntryAreEntriesOfTheErrorList) {
    for (const char* operation : {"Salva", "Cancella"}) {
        SCOPED_TRACE(operation);
        Variant array(SafeArray::of({Variant::nothing(), Variant::nothing()})), errori;
        if (std::string(operation) == "Salva")
            save(array, kSaveAll, errori);
        else
            remove(array, errori);
        EXPECT_EQ(entryCount(errori), 1);
        EXPECT_EQ(carrierRows("000201"), 3);
    }
}

TEST_P(CarrierTest, ThePublicReadAndNewWithoutAnErrorListRaiseTheirError) {
    struct Case {
        const char* member;
        const char* rights;  // on the carrier's code
        int32_t number;
    } cases[] = {{"Leggi", "I", kNoRead}, {"Nuovo", "L", kNoInsert}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        grant("COGSVETT", c.rights);
        renew();
        Variant none = Variant::nothing();
        std::vector<Variant> before{Variant::byRef(tx_)};
        if (std::string(c.member) == "Leggi") before.push_back(keys("000201"));
        before.push_back(info_);
        const ComError e = expectError([&] { publicCall(c.member, before, none, {}); }, c.number);
        EXPECT_THAT(e.source(), ::testing::EndsWith(std::string("\r\nORVBGAnag.clsCrVettori.") + c.member));
        // With a list the same failure is its entry, and the recordsets are none.
        Variant errori;
        std::vector<Variant> rs = publicCall(c.member, before, none, {Variant::byRef(errori)});
        EXPECT_EQ(entryCount(errori), 1);
        EXPECT_TRUE(rs[0].isNothing());
    }
}

TEST_P(CarrierTest, TheDeleteRemovesTheCarrierWithTheVehiclesHandedIn) {
    addCarrier("000202", "XY000XY");
    Variant errori;
    Variant array = readCarrier("000201", errori);
    rs0(array)->setFilter(Variant("cod_vettore = 'NESSUNO'"));  // the caller's filter does not stop the delete
    remove(array, errori);
    ASSERT_EQ(entryCount(errori), 0) << firstError(errori);
    EXPECT_EQ(carrierRows("000201"), 0);
    EXPECT_EQ(carrierRows("000202"), 3);
    EXPECT_EQ(vb::textOf(rs0(array)->Filter()), "cod_vettore = 'NESSUNO'");
    EXPECT_EQ(ownVotes().back(), "SetComplete");
}

// A delete that fails (the list held an error when it began) is rolled back,
// and the public member hands the caller the copies, not rows marked deleted.
TEST_P(CarrierTest, AFailedPublicDeleteHandsBackTheCopies) {
    Variant errori;
    Variant array = readCarrier("000201", errori);
    auto util = CreateObjectAs<IclsUtilitaAppMTS>("ORVUtilitaAppMTS.clsUtilitaAppMTS");
    util->AggiungiErrore(errori, 1001, "an earlier error", "test", "", Variant(true), Variant(int32_t{0}));
    Variant warning;
    std::vector<Variant> rs = publicCall("Cancella", {Variant::byRef(tx_)}, array,
                                         {Variant(false), Variant::byRef(errori), Variant::byRef(warning), info_});
    EXPECT_EQ(carrierRows("000201"), 3);
    ASSERT_TRUE(rs[0].holdsObject());
    Ref<ado::Recordset> carrier = rs[0].asObject<ado::Recordset>(), vehicles = rs[1].asObject<ado::Recordset>();
    EXPECT_NE(carrier.get(), rs0(array).get());
    EXPECT_EQ(carrier->RecordCount(), 1);
    EXPECT_EQ(vehicles->RecordCount(), 2);
    EXPECT_EQ(carrier->Status(), 8) << "the copy is not marked deleted";
    EXPECT_EQ(ownVotes().back(), "SetAbort");
}

TEST_P(CarrierTest, TheMetadataAnswerByTheTablesNames) {
    Variant none = Variant::nothing();
    auto position = [&](const char* name) { return corr_->PosizioneTabella(name, tx_, info_, none); };
    EXPECT_EQ(position("co_vettori_mez"), 1);
    EXPECT_EQ(position("CO_VETTORI"), 0);
    EXPECT_EQ(position("CA_SEDI"), 0);
    auto listed = [](const Variant& v) {
        std::vector<std::string> out;
        const SafeArray& a = v.deref().asArray();
        for (int32_t i = a.lbound(); a.allocated() && i <= a.ubound(); ++i) out.push_back(vb::CStr(a.at(i)));
        return out;
    };
    EXPECT_EQ(listed(corr_->CampiChiave(tx_, "CO_VETTORI_MEZ", info_, none)),
              (std::vector<std::string>{"cod_vettore", "sig_targa"}));
    EXPECT_TRUE(listed(corr_->CampiChiave(tx_, "co_vettori", info_, none)).empty());
    EXPECT_TRUE(listed(corr_->ElencoCampi(tx_, "co_vettori", info_, none)).empty());
    EXPECT_FALSE(listed(corr_->ElencoCampi(tx_, "CO_VETTORI", info_, none)).empty());
    auto object = [](const Variant& v) { return v.holdsObject(); };
    EXPECT_TRUE(object(corr_->RitornaInterfaccia("ICorrelation", none)));
    EXPECT_FALSE(object(corr_->RitornaInterfaccia("icorrelation", none)));
    // No right on any of the carrier's codes: even the metadata are refused.
    exec("DELETE FROM SY_ABILITAZIONI");
    renew();
    expectError([&] { corr_->ElencoTabelle(tx_, info_, none); }, kNoRight);
}

// A failing statement anywhere in the save of a new carrier with vehicles:
// nothing is written and the caller keeps its new rows, or all is written.
TEST_P(CarrierTest, EveryFailingStatementOfASaveWithVehiclesLeavesNothingWritten) {
    Variant array, errori, result;
    int failed = 0;
    FaultedWrite w;
    w.prepare = [&] {
        exec("DELETE FROM CO_VETTORI WHERE cod_vettore = '000203'");
        exec("DELETE FROM CO_VETTORI_MEZ WHERE cod_vettore = '000203'");
        renew();
        Variant e;
        array = fresh(e);
        set(rs0(array), "cod_vettore", Variant("000203"));
        set(rs0(array), "sig_targa", Variant("PL001"));
        addRow(rs1(array), {{"sig_targa", Variant("PL002")}, {"cod_propr", Variant("000202")}});
        addRow(rs1(array), {{"cod_vettore", Variant("000203")}, {"sig_targa", Variant("PL003")}});
    };
    w.write = [&] {
        errori = Variant();
        result = save(array, kSaveAll, errori);
        return entryCount(errori) > 0;
    };
    w.check = [&](bool hadError) {
        const int64_t rows = carrierRows("000203");
        if (!hadError) {
            EXPECT_EQ(rows, 4);
            return;
        }
        ++failed;
        EXPECT_EQ(rows, 0);
        // Past the entry the copies come back, the caller's new row still new.
        if (const SafeArray& a = result.deref().asArray(); a.allocated() && a.size() > 0) {
            ASSERT_TRUE(rs0(result));
            EXPECT_EQ(rs0(result)->Status() & 1, 1);
        }
    };
    failEachStatement(tx_, w);
    EXPECT_GT(failed, 3);
}

INSTANTIATE_TEST_SUITE_P(Engines, CarrierTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
