// The standard-text correlation on both engines, through the library loaded
// by ProgID: the languages joined inner (a row of an unknown language neither
// read nor re-read, yet deleted with its text, and kept with it when blocking
// warnings refuse the delete), the new record, the text's
// code reaching its language rows, the metadata's name rules, and the typed
// read and new raising what a caller without an error list would lose.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "suite/interfaces/database_service.h"
#include "suite/interfaces/utility_service.h"
#include "tests/masterdata/details/detail_fixture.h"
#include "tests/support/expect_error.h"
#include "tests/support/error_numbers.h"

namespace orv::test {
namespace {


class Texts : public DetailTest {
protected:
    void SetUp() override {
        DetailTest::SetUp();
        if (HasFatalFailure()) return;
        exec("INSERT INTO CA_LINGUA (cod_lingua, des_lingua) VALUES ('IT', 'Italiano'), ('EN', 'Inglese')");
        use(kTexts);
    }
    // Text `code` with a row in Italian, in English and in a language CA_LINGUA lacks.
    void addText(const std::string& code) {
        exec("INSERT INTO CO_CLIFOR_TESTI (cod_testo, txt_testo, flg_automatico, flg_evas_auto, prg_net) "
             "VALUES (?, 'Pagamento', '0', '0', 1)",
             {Variant(code)});
        for (const char* lingua : {"IT", "EN", "XX"})
            exec("INSERT INTO CO_CLIFOR_TESTI_LN (cod_lingua, cod_testo, txt_testo, prg_net) VALUES (?, ?, 't', 1)",
                 {Variant(lingua), Variant(code)});
    }
    static std::vector<std::string> languages(const Ref<ado::Recordset>& r) {
        std::vector<std::string> out;
        if (r->Bof() && r->Eof()) return out;
        for (r->MoveFirst(); !r->Eof(); r->MoveNext())
            out.push_back(str(get(r, "cod_lingua")) + ":" + str(get(r, "des_lingua")));
        return out;
    }
};

TEST_P(Texts, TheReadJoinsTheLanguagesAndHidesTheUnknownOne) {
    addText("T1");
    Variant errori;
    Variant array = readRecord({Variant("T1")}, errori);
    ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    EXPECT_EQ(rs(array, 0)->RecordCount(), 1);
    std::vector<std::string> got = languages(rs(array, 1));
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"EN:Inglese", "IT:Italiano"}));

    Variant none = readRecord({Variant("NONE")}, errori);
    EXPECT_EQ(entryCount(errori), 0);
    EXPECT_EQ(rs(none, 0)->RecordCount(), 0);
    EXPECT_EQ(rs(none, 1)->RecordCount(), 0);
}

TEST_P(Texts, ANewTextGivesItsCodeToItsLanguageRowsAndTheReReadShowsTheKnownOnes) {
    Variant errori, warning;
    Variant array = newRecord(errori);
    ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    ASSERT_EQ(rs(array, 0)->RecordCount(), 1);
    ASSERT_EQ(rs(array, 1)->RecordCount(), 0);
    EXPECT_NO_THROW(rs(array, 1)->Fields(Variant("des_lingua")));
    set(rs(array, 0), "cod_testo", Variant("T2"));
    set(rs(array, 0), "txt_testo", Variant("Consegna"));
    addRow(rs(array, 1), {{"cod_lingua", Variant("IT")}, {"txt_testo", Variant("consegna")}});
    addRow(rs(array, 1), {{"cod_lingua", Variant("XX")}, {"txt_testo", Variant("?")}});
    Variant saved = save(array, kSaveAll, errori, warning);
    ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    EXPECT_EQ(count("CO_CLIFOR_TESTI_LN", "cod_testo = 'T2'"), 2) << "both rows written with the text's code";
    EXPECT_EQ(languages(rs(saved, 1)), (std::vector<std::string>{"IT:Italiano"}));
    EXPECT_EQ(ownVotes().back(), "SetComplete");
}

// Deleting a text deletes every language row it has, those the read's join hid included.
TEST_P(Texts, ADeleteLeavesNoLanguageRowBehind) {
    addText("T1");
    addText("T3");
    Variant errori;
    Variant array = readRecord({Variant("T1")}, errori);
    remove(array, errori);
    ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    EXPECT_EQ(count("CO_CLIFOR_TESTI", "cod_testo = 'T1'"), 0);
    EXPECT_EQ(count("CO_CLIFOR_TESTI_LN", "cod_testo = 'T1'"), 0);
    EXPECT_EQ(count("CO_CLIFOR_TESTI_LN", "cod_testo = 'T3'"), 3) << "another text keeps its rows";

    // Blocking warnings in the caller's transaction, which then commits: the
    // text stays, and so does every language row, the hidden one too.
    Variant warning;
    CreateObjectAs<IclsUtilitaAppMTS>("ORVUtilitaAppMTS.clsUtilitaAppMTS")
        ->AggiungiErrore(warning, 1, "attenzione", "test", "", Variant(true), Variant(int32_t{0}));
    array = readRecord({Variant("T3")}, errori);
    auto db = CreateObjectAs<IclsDB>("ORVDB.clsDB");
    int32_t modo = db->ApriCn(tx_, "");
    db->IniziaTransazione(tx_);
    activated([&] { corr_->Cancella(tx_, array, true, errori, warning, info_, true, bag_); });
    db->TerminaTransazione(tx_, true);
    db->ChiudiCn(tx_, modo);
    EXPECT_EQ(count("CO_CLIFOR_TESTI", "cod_testo = 'T3'"), 1);
    EXPECT_EQ(count("CO_CLIFOR_TESTI_LN", "cod_testo = 'T3'"), 3);
}

TEST_P(Texts, TableNamesArePlacedWithoutRegardToCaseButNamedExactly) {
    struct Case {
        const char* name;
        int position;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"CO_CLIFOR_TESTI_LN", 1, {"cod_lingua", "cod_testo"}},
        {"co_clifor_testi_ln", 1, {}},
        {"CO_CLIFOR_TESTI", 0, {"cod_testo"}},
        {"CO_VETTORI", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Variant none = Variant::nothing();
        EXPECT_EQ(corr_->PosizioneTabella(c.name, tx_, info_, none), c.position);
        Variant keys = corr_->CampiChiave(tx_, c.name, info_, none);
        std::vector<std::string> got;
        const SafeArray& a = keys.deref().asArray();
        if (a.allocated())
            for (int32_t i = a.lbound(); i <= a.ubound(); ++i) got.push_back(vb::CStr(a.at(i)));
        EXPECT_EQ(got, c.keys);
        const Variant fields = corr_->ElencoCampi(tx_, c.name, info_, none);
        const SafeArray& f = fields.deref().asArray();
        EXPECT_EQ(f.allocated() && f.size() > 0, !c.keys.empty());
    }
}

// The typed read and new without an error list raise the failure; with one they record it.
TEST_P(Texts, TheTypedReadAndNewRaiseWhatACallerWithoutAnErrorListWouldLose) {
    grant("COGSTSCF", "M");
    struct Case {
        const char* member;
        int32_t number;
    };
    for (const Case& c : {Case{"Leggi", kNoRead}, Case{"Nuovo", kNoInsert}}) {
        SCOPED_TRACE(c.member);
        Variant m, d;
        const bool read = std::string(c.member) == "Leggi";
        std::vector<Variant> args{Variant::byRef(tx_)};
        if (read) args.push_back(Variant(SafeArray::of({Variant("T1")})));
        args.insert(args.end(), {info_, Variant::byRef(m), Variant::byRef(d)});
        ComError e = expectError([&] { callPublic(c.member, args); }, c.number);
        EXPECT_NE(e.source().find(std::string(kTexts) + "." + c.member), std::string::npos) << e.source();

        Variant errori;
        args.push_back(Variant::byRef(errori));
        EXPECT_NO_THROW(callPublic(c.member, args));
        EXPECT_EQ(entryCount(errori), 1);
        EXPECT_EQ(vb::CLng(entryValue(errori, 0, 0)), c.number);
    }
}

// A save or a delete handed no master recordset records the failure; nothing is raised.
TEST_P(Texts, AMissingMasterRecordsetIsAnErrorEntryOfEveryDetailClass) {
    for (const char* progId : {kTexts, kPointsOfSale, kMails, kBanks}) {
        SCOPED_TRACE(progId);
        use(progId);
        Variant array(SafeArray::of({Variant::nothing(), Variant::nothing()}));
        Variant errori, warning, gestVal = Variant::nothing();
        EXPECT_NO_THROW(activated([&] {
            corr_->Salva(tx_, array, false, kSaveAll, errori, warning, gestVal, info_, true, bag_);
        }));
        EXPECT_EQ(entryCount(errori), 1);
        Variant deleteErrors;
        EXPECT_NO_THROW(remove(array, deleteErrors));
        EXPECT_EQ(entryCount(deleteErrors), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Texts, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
