// The hand-over of fiscal subjects to the second system, on both engines: the
// switch, errors already present, the import's report turned into one warning,
// an export that fails (nothing handed over), several codes in one document,
// and the step of the subjects' save that hands a saved fiscal subject over
// only when the save left no error and no warning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/settings/settings.h"
#include "suite/interfaces/business_object.h"
#include "suite/interfaces/database_service.h"
#include "tests/support/db_fixture.h"
#include "tests/support/error_lists.h"

namespace orv::test {
namespace {

// The fixture holds three fiscal subjects and turns the hand-over on, so a test that needs it off
// must say so. Tests start the hand-over either directly through sync() or as a step of Salva, and
// judge it by the rows in ZI_SOGGETTI_RICEVUTI and by the two lists of errors and warnings.
class Synchronisation : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure()) return;
        createTables({"CA_ANAGRAFICHE", "CA_SOGG_FISCALI", "ZI_SOGGETTI_RICEVUTI", "CA_PROGNUM", "DT_PUNTO_VENDITA",
                      "SY_MESSAGGI"});
        addSubject("F1", "Rossi");
        addSubject("F2", "Bianchi");
        addSubject("F3", "");  // the import refuses a subject without a business name
        raw().execute("INSERT INTO CA_SOGG_FISCALI (cod_anagra) VALUES ('F1'), ('F2'), ('F3')", {});
        tx_ = newTransaction();
        obj_ = Variant(CreateObject("ORVBGAnag.clsBtCA_ANAGRAFICHE"));
        info_ = Variant(CreateObject("ORVSystem.clsInfoSystem"));
        switchOn(true);
    }
    // The switch is a stored setting and not a member of the fixture, so it would outlast the
    // test. Google Test calls TearDown() even after a fatal failure in SetUp(), so it is turned
    // off in that case too.
    void TearDown() override {
        switchOn(false);
        DbTest::TearDown();
    }
    static void switchOn(bool on) {
        settings::SaveSetting("ORV Software\\ORVUtilitaAppMTS", "Anagrafica", "SincronizzazioneAnagrafica",
                              on ? "1" : "0");
    }
    // An empty name is stored as null, which is how F3 comes to have no business name.
    void addSubject(const std::string& code, const std::string& name) {
        raw().execute("INSERT INTO CA_ANAGRAFICHE (cod_anagra, des_ragsoc, prg_net) VALUES (?, ?, 1)",
                      std::vector<Variant>{Variant(code), name.empty() ? Variant(Null{}) : Variant(name)});
    }
    // The arguments go by reference in the order SincronizzaDO takes them: codes, errors,
    // warnings, transaction, system information. Entries already in the two lists are therefore
    // visible to the call.
    void sync(std::vector<std::string> codes, Variant& errori, Variant& warning) {
        Variant list(SafeArray::ofStrings(codes));
        std::vector<Variant> a{Variant::byRef(list), Variant::byRef(errori), Variant::byRef(warning),
                               Variant::byRef(tx_), Variant::byRef(info_)};
        call(obj_, "SincronizzaDO", a);
    }
    // Counts documents, not subjects: two codes sent together add one row.
    int64_t received() { return vb::CLng(scalar("SELECT COUNT(*) FROM ZI_SOGGETTI_RICEVUTI")); }
    // The query has no filter or order, so the answer is definite only while the table holds a
    // single row.
    std::string lastDocument() { return vb::CStr(scalar("SELECT des_xml FROM ZI_SOGGETTI_RICEVUTI")); }

    Variant tx_, obj_, info_;
};

// Each half takes away one condition. With the switch off the call is silent; with an error
// already in the list it adds no second one and does not leave a connection open.
TEST_P(Synchronisation, TheSwitchAndErrorsAlreadyPresentStopItBeforeAnyComponent) {
    switchOn(false);
    Variant errori, warning;
    sync({"F1"}, errori, warning);
    EXPECT_EQ(received(), 0);
    EXPECT_EQ(entryCount(errori) + entryCount(warning), 0);

    switchOn(true);
    std::vector<Variant> add{Variant::byRef(errori), Variant(int32_t{5}), Variant("prima"), Variant("x"),
                             Variant(""), Variant(int16_t{-1}), Variant(0.0)};
    call(Variant(CreateObject("ORVUtilitaAppMTS.clsUtilitaAppMTS")), "AggiungiErrore", add);
    sync({"F1"}, errori, warning);
    EXPECT_EQ(received(), 0);
    EXPECT_EQ(entryCount(errori), 1);
    EXPECT_FALSE(getProperty(tx_, "ConnessioneAperta").asBool());
}

// F1 and the name of F2 are looked for in the same text, which shows that both subjects travel in
// the one row.
TEST_P(Synchronisation, SeveralCodesGoAsOneDocument) {
    Variant errori, warning;
    sync({"F1", "F2"}, errori, warning);
    EXPECT_EQ(entryCount(errori) + entryCount(warning), 0);
    ASSERT_EQ(received(), 1);
    const std::string xml = lastDocument();
    EXPECT_NE(xml.find("<cod_anagra>F1</cod_anagra>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<des_ragsoc>Bianchi</des_ragsoc>"), std::string::npos) << xml;
}

// The refused subject is sent twice, yet the caller gets one general warning rather than one for
// each refusal, and the error list stays empty.
TEST_P(Synchronisation, AnImportThatReportsErrorsGivesExactlyOneWarning) {
    Variant errori, warning;
    sync({"F3", "F3"}, errori, warning);
    EXPECT_EQ(entryCount(errori), 0);
    ASSERT_EQ(entryCount(warning), 1);
    EXPECT_EQ(entryValue(warning, 0, 0).asLong(), 0);
    EXPECT_EQ(entryValue(warning, 1, 0).asString(), "Sincronizzazione Anagrafica fallita!");
}

// NONE has no row in CA_ANAGRAFICHE. That one code stops the whole call, so the valid F1 is not
// handed over either.
TEST_P(Synchronisation, AnExportThatFailsHandsNothingOver) {
    Variant errori, warning;
    sync({"F1", "NONE"}, errori, warning);
    EXPECT_EQ(entryCount(errori), 1);  // the export's own error
    EXPECT_EQ(received(), 0);          // neither log-in nor import
    EXPECT_EQ(entryCount(warning), 0);
}

// The caller opens the connection and the transaction before the hand-over. If the import recorded
// its row outside that transaction, the row would survive the rollback.
TEST_P(Synchronisation, TheImportRecordsInsideTheCallersTransaction) {
    auto db = CreateObjectAs<IclsDB>("ORVDB.clsDB");
    // The rollback has to come first: a row committed by the other pass would still be there and
    // spoil the count of 0.
    for (bool commit : {false, true}) {
        SCOPED_TRACE(commit);
        // ApriCn returns a mode that ChiudiCn needs back, so it is kept until the connection is
        // closed after the transaction has ended.
        int32_t mode = db->ApriCn(tx_, "");
        db->IniziaTransazione(tx_);
        Variant errori, warning;
        sync({"F1"}, errori, warning);
        EXPECT_EQ(entryCount(errori), 0);
        db->TerminaTransazione(tx_, commit);
        db->ChiudiCn(tx_, mode);
        EXPECT_EQ(received(), commit ? 1 : 0);
    }
}

// The second case shows that the hand-over does not depend on a write: with action 0 the fiscal
// subject F2 is still sent. N1 exists as a subject but has no row in CA_SOGG_FISCALI.
TEST_P(Synchronisation, TheSaveHandsOverAFiscalSubjectOnlyWithoutErrorsAndWarnings) {
    auto bo = obj_.asObject<IBusinessObject>();
    struct Case {
        const char* what;
        int32_t action;
        bool warning;
        const char* code;
        bool handed;
    } cases[] = {
        {"written", 0x800, false, "F1", true},
        {"nothing to write, no error, no warning", 0, false, "F2", true},
        {"a warning that lets the write go", 0x800, true, "F1", false},
        {"not a fiscal subject", 0x800, false, "N1", false},
    };
    addSubject("N1", "Verdi");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The table is emptied so that the count below belongs to this case alone.
        raw().execute("DELETE FROM ZI_SOGGETTI_RICEVUTI", {});
        Variant none = Variant::missing(), noErrors = Variant::missing(), bag;
        Variant key(SafeArray::of({Variant(c.code)}));
        auto rs = bo->LeggiRecordPerChiave(tx_, key, info_, "", bag);
        rs->Fields(Variant("des_note")).setValue(Variant("nota"));
        Variant errori, warning;
        // The warning is in the list before Salva is called. It does not stop the save, which ends
        // without errors, but it is enough to hold back the hand-over.
        if (c.warning) {
            std::vector<Variant> add{Variant::byRef(warning), Variant("attenzione"), Variant(int32_t{0})};
            call(Variant(CreateObject("ORVUtilitaAppMTS.clsUtilitaAppMTS")), "AggiungiWarning", add);
        }
        bo->Salva(tx_, rs, errori, c.action, warning, none, info_, false, none, "", bag);
        EXPECT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
        EXPECT_EQ(received(), c.handed ? 1 : 0);
    }
}

// The save asks the switch at each call: the fiscal look-up runs only while
// the hand-over is on (an unreadable fiscal table then is the look-up's
// error), and a switch turned on between two saves hands the next one over.
TEST_P(Synchronisation, TheSaveLooksUpTheFiscalSubjectOnlyWhileTheSwitchIsOn) {
    // The same table object serves all four saves, so a switch value remembered from an earlier
    // call would show up as a wrong count.
    auto bo = obj_.asObject<IBusinessObject>();
    auto save = [&](Variant& errori) {
        Variant none = Variant::missing(), bag, warning;
        Variant key(SafeArray::of({Variant("F1")}));
        auto rs = bo->LeggiRecordPerChiave(tx_, key, info_, "", bag);
        rs->Fields(Variant("des_note")).setValue(Variant("nota"));
        bo->Salva(tx_, rs, errori, 0x800, warning, none, info_, false, none, "", bag);
    };
    switchOn(false);
    Variant errori;
    save(errori);
    EXPECT_EQ(entryCount(errori), 0);
    EXPECT_EQ(received(), 0);

    switchOn(true);
    // The error list is passed on from save to save. It has to be empty here, because an error
    // already present would stop the hand-over.
    save(errori);
    EXPECT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    EXPECT_EQ(received(), 1);

    raw().execute("DELETE FROM ZI_SOGGETTI_RICEVUTI", {});
    // Without the table any look-up fails, so the error list now tells whether one was made: none
    // with the switch off, exactly one with it on.
    raw().execute("DROP TABLE CA_SOGG_FISCALI", {});
    switchOn(false);
    save(errori);
    EXPECT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    switchOn(true);
    save(errori);
    ASSERT_EQ(entryCount(errori), 1);
    // Only the member's name is searched for in the entry's source, so the text around it is left
    // open.
    EXPECT_NE(vb::CStr(entryValue(errori, 2, 0)).find(".VerificaSoggettoFiscale"), std::string::npos)
        << vb::CStr(entryValue(errori, 2, 0));
    // A look-up that fails does not count as a fiscal subject, and nothing is sent.
    EXPECT_EQ(received(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, Synchronisation, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

}  // namespace
}  // namespace orv::test
