// The correlation template's call frame and metadata on the subject
// correlation, both engines, created by ProgID: the table list and positions,
// column and key lists, RitornaInterfaccia, the SQL properties (a getter
// leaves the cached text alone), the rights matrix of read and new, the
// transaction mode set and put back, the balance of Init and close after a
// failed Init, read and new with their own transaction and votes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/complus/activation_scope.h"
#include "suite/interfaces/database_service.h"
#include "tests/framework/correlation/correlation_fixture.h"
#include "tests/support/error_of.h"
#include "tests/support/error_numbers.h"

namespace orv::test {
namespace {


class Frame : public CorrelationTest {
protected:
    std::vector<std::string> strings(const Variant& v) {
        std::vector<std::string> out;
        const Variant& a = v.deref();
        if (a.isArray() && a.asArray().allocated())
            for (int32_t i = a.asArray().lbound(); i <= a.asArray().ubound(); ++i) out.push_back(vb::CStr(a.asArray().at(i)));
        return out;
    }
    Variant late(std::string_view member, std::vector<Variant> args) { return call(obj_, member, args); }
    bool connectionOpen() { return vb::CBool(getProperty(tx_, "ConnessioneAperta")); }
    int32_t mode() { return vb::CLng(getProperty(tx_, "TipoUpdateBatch")); }
};

TEST_P(Frame, MetadataNamesTheFourTablesAndTheirPositionsAndKeys) {
    grant("Z_ANAG_NO_FORN", "L");  // any right lets the metadata work
    EXPECT_EQ(strings(corr_->ElencoTabelle(tx_, info_, bag_)),
              (std::vector<std::string>{"CA_ANAGRAFICHE", "CA_ANAGRAFICHE_STO", "CA_CONTATTI", "CA_DELEG_INTRA"}));
    struct Case {
        const char* name;
        int16_t position;
    } positions[] = {{"ca_contatti", 2}, {"CA_DELEG_INTRA", 3}, {"CA_ANAGRAFICHE", 0}, {"CA_SEDI", 0},
                     {"CA_ANAGRAFICHE_STO", 1}, {" CA_CONTATTI", 0}};
    for (const Case& c : positions) {
        EXPECT_EQ(corr_->PosizioneTabella(c.name, tx_, info_, bag_), c.position) << c.name;
        // The public member answers the same as a Variant holding an Integer.
        Variant v = late("PosizioneTabella", {Variant(c.name), Variant::byRef(tx_), info_});
        EXPECT_EQ(v.type(), VarType::Integer);
        EXPECT_EQ(v.asInteger(), c.position);
    }
    struct Keys {
        const char* table;
        std::vector<std::string> keys;
    } keyCases[] = {{"CA_ANAGRAFICHE", {"cod_anagra"}},
                    {"CA_ANAGRAFICHE_STO", {"cod_anagra", "dat_iniz_validita"}},
                    {"CA_DELEG_INTRA", {"cod_anagra", "data_invio"}},
                    {"CA_CONTATTI", {"guid_contatto"}},
                    {"ca_contatti", {}},
                    {"CA_SEDI", {}}};
    for (const Keys& k : keyCases) EXPECT_EQ(strings(corr_->CampiChiave(tx_, k.table, info_, bag_)), k.keys) << k.table;
    auto columns = strings(corr_->ElencoCampi(tx_, "CA_DELEG_INTRA", info_, bag_));
    EXPECT_NE(std::find(columns.begin(), columns.end(), "data_invio"), columns.end());
    EXPECT_TRUE(strings(corr_->ElencoCampi(tx_, "ca_contatti", info_, bag_)).empty());
    EXPECT_FALSE(connectionOpen());
    EXPECT_EQ(corr_->TipoUpdateBatch(), 2);
    EXPECT_EQ(vb::CStr(getProperty(obj_, "NomeClasseValidazioneCr")), "ORVVAAnag.clsVcAnagrafiche");
}

TEST_P(Frame, RitornaInterfacciaAnswersExactlyICorrelation) {
    struct Case {
        const char* name;
        bool object;
    } cases[] = {{"ICorrelation", true}, {"icorrelation", false}, {"ICorrelationXml", false}, {"", false}};
    for (const Case& c : cases) {
        Variant r = corr_->RitornaInterfaccia(c.name, bag_);
        EXPECT_EQ(r.holdsObject(), c.object) << c.name;
        if (c.object) {
            EXPECT_EQ(r.asObject<ICorrelation>().get(), corr_.get());
        }
    }
}

TEST_P(Frame, MetadataWithoutAnyRightRaisesAndLeavesTheConnectionClosed) {
    Variant errori;
    EXPECT_EQ(errorOf([&] { corr_->ElencoTabelle(tx_, info_, bag_); }), kNoRight);
    grant("CAGSANAG", "I");
    EXPECT_EQ(errorOf([&] { corr_->ElencoTabelle(tx_, info_, bag_); }), 0);
    EXPECT_FALSE(connectionOpen());
}

TEST_P(Frame, SqlGettersGiveTheBaseTextAndLeaveTheCachedTextAlone) {
    grantAll();
    addSubject("000001");
    raw().execute("INSERT INTO CA_NAZIONI (cod_naz, des_naz) VALUES ('IT', 'Italia')", {});
    EXPECT_EQ(vb::CStr(getProperty(obj_, "SQL_where_CA_DELEG_INTRA")), " WHERE CA_DELEG_INTRA.cod_anagra= ? ");
    EXPECT_EQ(vb::CStr(getProperty(obj_, "SQL_from_CA_ANAGRAFICHE")), " FROM CA_ANAGRAFICHE AS CA_ANAGRAFICHE ");
    const std::string select = vb::CStr(getProperty(obj_, "SQL_select_CA_DELEG_INTRA"));
    EXPECT_EQ(select,
              " SELECT CA_DELEG_INTRA.ExtensionId,CA_DELEG_INTRA.cod_anagra,CA_DELEG_INTRA.cod_utente_cre,"
              "CA_DELEG_INTRA.cod_utente_mod,CA_DELEG_INTRA.dat_utente_cre,CA_DELEG_INTRA.dat_utente_mod,"
              "CA_DELEG_INTRA.data_invio,CA_DELEG_INTRA.num_ult_invio,CA_DELEG_INTRA.prg_net ");
    // A setter before the first Init is overwritten by it.
    letProperty(obj_, "SQL_where_CA_DELEG_INTRA", Variant(" WHERE CA_DELEG_INTRA.cod_anagra= ? AND 1 = 2"));
    Variant errori;
    Variant r = read("000001", errori);
    ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    EXPECT_EQ(rs(r, 3)->RecordCount(), 2);
    rs(r, 3)->MoveFirst();
    EXPECT_EQ(vb::CLng(rs(r, 3)->Fields(Variant("num_ult_invio")).Value()), 2);  // latest dispatch first
    EXPECT_EQ(vb::textOf(rs(r, 0)->Fields(Variant("des_naz")).Value()), "Italia");
    // Reading the getters after the first Init changes nothing of the reads.
    for (const char* p : {"SQL_select_CA_ANAGRAFICHE", "SQL_from_CA_ANAGRAFICHE", "SQL_where_CA_DELEG_INTRA"})
        getProperty(obj_, p);
    r = read("000001", errori);
    EXPECT_TRUE(rs(r, 0)->Fields().exists("des_naz"));
    rs(r, 3)->MoveFirst();
    EXPECT_EQ(vb::CLng(rs(r, 3)->Fields(Variant("num_ult_invio")).Value()), 2);
    // Get, modify and let: the new text serves the following reads of the object's life.
    letProperty(obj_, "SQL_where_CA_DELEG_INTRA",
                Variant(vb::CStr(getProperty(obj_, "SQL_where_CA_DELEG_INTRA")) + " ORDER BY CA_DELEG_INTRA.data_invio"));
    r = read("000001", errori);
    rs(r, 3)->MoveFirst();
    EXPECT_EQ(vb::CLng(rs(r, 3)->Fields(Variant("num_ult_invio")).Value()), 1);
    EXPECT_EQ(entryCount(errori), 0);
}

TEST_P(Frame, UnderComPlusEveryActivationBuildsTheTextsAgain) {
    grantAll();
    addSubject("000001");
    // The latest dispatch first by the base ordering; a setter asks for the earliest first.
    const Variant ascending(" WHERE CA_DELEG_INTRA.cod_anagra= ? ORDER BY CA_DELEG_INTRA.data_invio");
    struct Case {
        bool comPlus;
        int32_t firstDelegation;
    } cases[] = {{false, 1}, {true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comPlus);
        Variant obj = newCorrelation();
        auto corr = typed(obj);
        complus::ActivationScope scope(obj.asUnknown());
        auto readFirst = [&] {
            Variant errori, warning, r;
            auto go = [&] { r = corr->Leggi(tx_, keys("000001"), info_, errori, warning, true, bag_, false); };
            c.comPlus ? scope.run(go) : go();
            EXPECT_EQ(entryCount(errori), 0);
            rs(r, 3)->MoveFirst();
            return vb::CLng(rs(r, 3)->Fields(Variant("num_ult_invio")).Value());
        };
        EXPECT_EQ(readFirst(), 2);
        letProperty(obj, "SQL_where_CA_DELEG_INTRA", ascending);
        // Outside COM+ the text serves the object's life; under COM+ the next
        // call is a new activation, whose first Init builds every text anew.
        EXPECT_EQ(readFirst(), c.firstDelegation);
    }
}

TEST_P(Frame, ReadGivesTheSubjectWithItsOrderedDetailsAndLookups) {
    grantAll();
    addSubject("000001");
    raw().execute("INSERT INTO CA_NAZIONI (cod_naz, des_naz, sig_iso) VALUES ('IT', 'Italia', 'IT')", {});
    Variant errori;
    Variant r = read("000001", errori);
    ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    auto subject = rs(r, 0), history = rs(r, 1), contacts = rs(r, 2);
    ASSERT_EQ(subject->RecordCount(), 1);
    EXPECT_EQ(vb::textOf(subject->Fields(Variant("sig_iso")).Value()), "IT");
    EXPECT_TRUE(subject->Fields(Variant("des_valuta")).Value().isNull());
    EXPECT_EQ(subject->Fields().Count(), 101 + 19);
    ASSERT_EQ(history->RecordCount(), 2);
    history->MoveFirst();
    EXPECT_EQ(vb::textOf(history->Fields(Variant("des_ragsoc")).Value()), "Rossi");  // latest end first
    ASSERT_EQ(contacts->RecordCount(), 2);
    contacts->MoveFirst();
    EXPECT_EQ(vb::textOf(contacts->Fields(Variant("des_cogn")).Value()), "Alfa");
    // A code no row has: four empty recordsets, no error.
    r = read("999999", errori);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(rs(r, i)->RecordCount(), 0);
    EXPECT_EQ(entryCount(errori), 0);
}

TEST_P(Frame, NewGivesOneNewSubjectRowAndEmptyDetails) {
    grant("CAGSANAGTESMO", "I");
    Variant errori, warning;
    Variant r = corr_->Nuovo(tx_, info_, errori, warning, true, bag_, false);
    ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    auto subject = rs(r, 0);
    ASSERT_EQ(subject->RecordCount(), 1);
    EXPECT_EQ(subject->Status() & 1, 1);  // new, unsaved
    EXPECT_TRUE(subject->Fields(Variant("des_naz")).Value().isEmpty()) << "a field of a new row reads Empty until set";
    for (int32_t i = 1; i < 4; ++i) EXPECT_EQ(rs(r, i)->RecordCount(), 0);
    EXPECT_TRUE(bag_.holdsObject());  // made by Init and handed back
    EXPECT_EQ(count("CA_ANAGRAFICHE"), 0);
}

// Each Nuovo closes the connection it opened, which goes back to the pool and
// serves the next, its statements prepared: a column another connection drops
// and adds back in between is missed by the next Nuovo, which reports it, and
// seen by the one after (no empty shape outlives the call that read it).
TEST_P(Frame, NewSeesAColumnDroppedOrAddedBetweenTwoCallsOnThePooledConnection) {
    grant("CAGSANAGTESMO", "I");
    auto contactFields = [&](Variant& errori) -> size_t {
        Variant warning;
        Variant r = corr_->Nuovo(tx_, info_, errori, warning, true, bag_, false);
        EXPECT_FALSE(connectionOpen());
        auto contacts = rs(r, 2);
        return contacts ? contacts->fieldInfos().size() : 0;
    };
    Variant errori;
    const size_t fields = contactFields(errori);
    ASSERT_EQ(entryCount(errori), 0);
    ASSERT_GT(fields, 0u);

    raw().execute("ALTER TABLE CA_CONTATTI DROP COLUMN des_saluto", {});
    Variant missed;
    contactFields(missed);
    EXPECT_GT(entryCount(missed), 0);
    EXPECT_THAT(vb::CStr(entryValue(missed, 1, 0)), ::testing::HasSubstr("des_saluto"));

    raw().execute("ALTER TABLE CA_CONTATTI ADD COLUMN des_saluto VARCHAR(50)", {});
    Variant seen;
    EXPECT_EQ(contactFields(seen), fields);
    EXPECT_EQ(entryCount(seen), 0);
}

TEST_P(Frame, RightsMatrixOfReadAndNew) {
    addSubject("000001");
    struct Case {
        const char* what;
        const char* code;
        const char* rights;  // "" no row at all
        int32_t readError, newError;
    } cases[] = {
        {"no right on any code", "", "", kNoRight, kNoRight},
        {"a row granting nothing", "CAGSANAG", "", kNoRight, kNoRight},
        {"insert only on the second code", "CAGSANAGTESMO", "I", kNoRead, 0},
        {"read only on the third code", "Z_ANAG_NO_FORN", "L", 0, kNoInsert},
        {"every right", "CAGSANAG", "LMIC", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        raw().execute("DELETE FROM SY_ABILITAZIONI", {});
        if (*c.code) grant(c.code, c.rights);
        Variant obj = newCorrelation();
        auto corr = typed(obj);
        letProperty(tx_, "TipoUpdateBatch", Variant(int32_t{7}));
        Variant errori, warning;
        Variant r = corr->Leggi(tx_, keys("000001"), info_, errori, warning, true, bag_, false);
        if (c.readError) {
            ASSERT_EQ(entryCount(errori), 1);
            EXPECT_EQ(entryValue(errori, 0, 0).asLong(), c.readError);
            if (c.readError == kNoRight) {
                EXPECT_FALSE(vb::CStr(entryValue(errori, 1, 0)).empty());  // its catalogue text
            }
            EXPECT_EQ(r.asArray().ubound(), 0);  // one entry, no recordset
            EXPECT_FALSE(rs(r, 0));
        } else {
            EXPECT_EQ(entryCount(errori), 0);
            EXPECT_EQ(rs(r, 0)->RecordCount(), 1);
        }
        Variant errNew;
        r = corr->Nuovo(tx_, info_, errNew, warning, true, bag_, false);
        if (c.newError) {
            ASSERT_EQ(entryCount(errNew), 1);
            EXPECT_EQ(entryValue(errNew, 0, 0).asLong(), c.newError);
            EXPECT_EQ(r.asArray().ubound(), 3);
            for (int32_t i = 0; i < 4; ++i) EXPECT_FALSE(rs(r, i));
        } else {
            EXPECT_EQ(entryCount(errNew), 0);
        }
        EXPECT_FALSE(connectionOpen());
        EXPECT_EQ(mode(), 7);  // put back, also after a failure
    }
}

TEST_P(Frame, AFailedFirstInitLeavesTheFrameBalancedForTheNextCall) {
    addSubject("000001");
    raw().execute("INSERT INTO CA_NAZIONI (cod_naz, des_naz) VALUES ('IT', 'Italia')", {});
    Variant errori;
    read("000001", errori);  // no right at all: the first Init fails
    ASSERT_EQ(entryCount(errori), 1);
    grant("CAGSANAG", "I");
    Variant errori2;
    read("000001", errori2);  // a right is missing: fails after opening
    ASSERT_EQ(entryCount(errori2), 1);
    EXPECT_EQ(entryValue(errori2, 0, 0).asLong(), kNoRead);
    // The object outside COM+ has kept no rights, no texts and no count from those calls.
    grant("CAGSANAG", "LMIC");
    Variant errori3;
    Variant r;
    // Outside COM+ the rights are gathered once for the object's life: the
    // failed calls never completed an Init, so this one gathers them.
    r = read("000001", errori3);
    ASSERT_EQ(entryCount(errori3), 0) << vb::CStr(entryValue(errori3, 1, 0));
    EXPECT_EQ(vb::textOf(rs(r, 0)->Fields(Variant("des_naz")).Value()), "Italia");  // the texts were built
    EXPECT_FALSE(connectionOpen());
}

TEST_P(Frame, OutsideComPlusTheRightsAreGatheredOnceUnderComPlusPerActivation) {
    grantAll();
    addSubject("000001");
    Variant errori;
    read("000001", errori);
    raw().execute("DELETE FROM SY_ABILITAZIONI", {});
    read("000001", errori);  // the object's rights stand for its life
    EXPECT_EQ(entryCount(errori), 0);

    grantAll();
    Variant obj = newCorrelation();
    complus::ActivationScope scope(obj.asUnknown());
    auto corr = typed(obj);
    Variant warning;
    scope.run([&] { corr->Leggi(tx_, keys("000001"), info_, errori, warning, true, bag_, false); });
    EXPECT_EQ(entryCount(errori), 0);
    raw().execute("DELETE FROM SY_ABILITAZIONI", {});
    scope.run([&] { corr->Leggi(tx_, keys("000001"), info_, errori, warning, true, bag_, false); });
    ASSERT_EQ(entryCount(errori), 1);  // a new activation gathers them again
    EXPECT_EQ(entryValue(errori, 0, 0).asLong(), kNoRight);
}

TEST_P(Frame, OwnTransactionOfReadCommitsOrRollsBackWithTheVotes) {
    grantAll();
    addSubject("000001");
    struct Case {
        const char* what;
        bool warningFirst;
        bool bloccanti;
        bool attiva;
        std::vector<std::string> votes;
    } cases[] = {
        {"own transaction, no warning", false, true, false, {"SetComplete"}},
        {"own transaction, a blocking warning", true, true, false, {"SetAbort"}},
        {"own transaction, a warning that does not block", true, false, false, {"SetComplete"}},
        {"the caller's transaction, a blocking warning", true, true, true, {"SetComplete"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        complus::clearVoteLog();
        Variant obj = newCorrelation();
        auto corr = typed(obj);
        complus::ActivationScope scope(obj.asUnknown());
        Variant errori, warning;
        if (c.warningFirst) {
            Variant util(CreateObject("ORVUtilitaAppMTS.clsUtilitaAppMTS"));
            std::vector<Variant> a{Variant::byRef(warning), Variant("w"), Variant(int32_t{1}), Variant("t"),
                                   Variant(""), Variant(true), Variant(int32_t{0})};
            call(util, "AggiungiWarning", a);
        }
        Variant r;
        scope.run([&] { r = corr->Leggi(tx_, keys("000001"), info_, errori, warning, c.bloccanti, bag_, c.attiva); });
        EXPECT_EQ(votes(), c.votes);
        EXPECT_EQ(entryCount(errori), 0);
        EXPECT_EQ(static_cast<bool>(rs(r, 0)), !(c.warningFirst && c.bloccanti));
        EXPECT_FALSE(connectionOpen());
    }
}

TEST_P(Frame, TheOutermostCallSetsModeTwoAndNestedCallsLeaveIt) {
    grantAll();
    letProperty(tx_, "TipoUpdateBatch", Variant(int32_t{5}));
    std::vector<Variant> args{Variant::byRef(tx_), Variant::byRef(info_), Variant::byRef(bag_), Variant(int32_t{0}),
                              Variant(int32_t{16})};
    Variant modo1, modo2;
    args[3] = Variant::byRef(modo1);
    late("Init", args);
    EXPECT_EQ(mode(), 2);
    letProperty(tx_, "TipoUpdateBatch", Variant(int32_t{9}));
    args[3] = Variant::byRef(modo2);
    late("Init", args);  // nested: the saved mode stays 5
    EXPECT_EQ(mode(), 9);
    // Public typed members nest inside: each closes its own Init.
    corr_->ElencoTabelle(tx_, info_, bag_);
    EXPECT_EQ(mode(), 9);
    EXPECT_EQ(vb::CLng(modo1), 1);
    EXPECT_EQ(vb::CLng(modo2), 0);
}

TEST_P(Frame, PublicReadAndNewHandTheirEntriesToTheFourArguments) {
    addSubject("000001");
    Variant m, h, c, d, errori, warning;
    std::vector<Variant> args{Variant::byRef(tx_), keys("000001"), info_, Variant::byRef(m), Variant::byRef(h),
                              Variant::byRef(c), Variant::byRef(d), Variant::byRef(errori), Variant::byRef(warning)};
    // A failed read hands no recordset to any of the four, not entries it does not have.
    late("Leggi", args);
    ASSERT_EQ(entryCount(errori), 1);
    for (Variant* v : {&m, &h, &c, &d}) EXPECT_TRUE(v->isNothing());
    grantAll();
    errori = Variant();
    Variant obj = newCorrelation();
    call(obj, "Leggi", args);
    ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    EXPECT_EQ(m.asObject<ado::Recordset>()->RecordCount(), 1);
    EXPECT_EQ(h.asObject<ado::Recordset>()->RecordCount(), 2);
    EXPECT_EQ(c.asObject<ado::Recordset>()->RecordCount(), 2);
    EXPECT_EQ(d.asObject<ado::Recordset>()->RecordCount(), 2);

    // The public Nuovo works inside the caller's transaction unless told otherwise: it begins none.
    auto service = CreateObjectAs<IclsDB>("ORVDB.clsDB");
    int32_t modo = service->ApriCn(tx_, "");
    service->IniziaTransazione(tx_);
    Variant bag = Variant::nothing();
    std::vector<Variant> nuovo{Variant::byRef(tx_),     info_,  Variant::byRef(m),      Variant::byRef(h),
                               Variant::byRef(c),       Variant::byRef(d), Variant::byRef(errori), Variant::byRef(warning),
                               Variant(true),           Variant::byRef(bag)};
    call(obj, "Nuovo", nuovo);
    EXPECT_EQ(entryCount(errori), 0);
    EXPECT_EQ(m.asObject<ado::Recordset>()->RecordCount(), 1);
    EXPECT_EQ(h.asObject<ado::Recordset>()->RecordCount(), 0);
    EXPECT_TRUE(bag.holdsObject());  // the bag Init made reaches the caller
    EXPECT_TRUE(vb::CBool(getProperty(tx_, "TransazioneAperta")));
    service->TerminaTransazione(tx_, false);
    service->ChiudiCn(tx_, modo);
}

TEST_P(Frame, ACapturedErrorTakesTheMessageTextAboveTheSuitesBase) {
    grantAll();
    struct Case {
        int64_t number;
        bool catalogue;  // the message service's text replaces the error's own
    } cases[] = {{5, true}, {0x80004005, false}, {0x80040000, false}, {0x80040001, true}, {0xFFFFFFFF, true}};
    for (const Case& c : cases) {
        const auto number = static_cast<int32_t>(static_cast<uint32_t>(c.number));
        SCOPED_TRACE(number);
        raw().execute("INSERT INTO SY_MESSAGGI (num_messaggio, des_messaggio) VALUES (?, ?)",
                      std::vector<Variant>{Variant(number), Variant("dal catalogo")});
        PlugInScript::current().reset();
        PlugInScript::current().actions["PrimaDiLeggi"] = HookAction::Raise;
        PlugInScript::current().raiseNumber = number;
        Variant errori;
        Variant r = read("000001", errori);
        ASSERT_EQ(entryCount(errori), 1);
        EXPECT_EQ(entryValue(errori, 0, 0).asLong(), number);
        EXPECT_EQ(vb::CStr(entryValue(errori, 1, 0)), c.catalogue ? "dal catalogo" : "il plug-in solleva");
        EXPECT_EQ(vb::CStr(entryValue(errori, 2, 0)), kScriptPlugIn);
        EXPECT_FALSE(rs(r, 0));
        EXPECT_FALSE(connectionOpen());
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Frame, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
