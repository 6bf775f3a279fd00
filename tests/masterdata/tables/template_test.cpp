// The table-object template on both engines, through the carriers' members:
// reads with defaults and blocking warnings, the check order and bit selection
// of the save, the write-and-re-read stretch, the delete, the error trap
// (message texts, raised-again sources) and the votes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/complus/activation_scope.h"
#include "platform/complus/vote_log.h"
#include "suite/interfaces/business_object.h"
#include "tests/masterdata/tables/save_actions.h"
#include "tests/masterdata/tables/recording_validator.h"
#include "tests/support/db_fixture.h"
#include "tests/support/expect_error.h"

namespace orv::test {
namespace {

using ::testing::EndsWith;

constexpr int32_t kAllChecks = 0x2 | 0x10 | 0x20 | 0x40 | 0x100 | 0x200;

// Each test runs once per engine through DbTest's parameter and works on one object, bo_, inside
// one transaction context, tx_. ValidatorScript::current() is the second channel: a test scripts
// there what the checks return or raise, and reads back from its log which checks ran. It is
// reached through a static call, so anything a test leaves in it outlives the fixture until the
// next reset.
class Template : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // test the lines below would go on against a database that did not come up.
        if (HasFatalFailure()) return;
        createTables({"CO_VETTORI", "CO_VETTORI_MEZ", "SY_MESSAGGI"});
        // Script and log go back to their initial state before a test sets its own, otherwise
        // errors or raises of the preceding test would still act here.
        ValidatorScript::current().reset();
        tx_ = newTransaction();
        bo_ = CreateObjectAs<IBusinessObject>("ORVBGAnag.clsBtCO_VETTORI");
    }

    // Writes through the raw connection and not through the object under test, so the starting
    // rows do not depend on the save that the tests examine.
    void insertCarrier(const std::string& code, const std::string& plate = "AA000AA") {
        raw().execute("INSERT INTO CO_VETTORI (cod_vettore, sig_targa, prg_net) VALUES (?, ?, 1)",
                      std::vector<Variant>{Variant(code), Variant(plate)});
    }
    // Counts in the database itself, which tells a row really written from one that is only
    // pending in a recordset. The condition is pasted into the SQL as it stands, so pass fixed
    // test texts only.
    int64_t carriers(const std::string& where = "1 = 1") {
        return vb::CLng(scalar("SELECT COUNT(*) FROM CO_VETTORI WHERE " + where));
    }
    // The error list is passed as missing, so a failed read raises and ends the test at once
    // instead of returning an empty reference. ORDER BY follows the default SQL with no blank of
    // its own, so that text has to end where a further clause can start. The order matters to
    // callers that use MoveFirst to reach V1.
    Ref<ado::Recordset> readAll() {
        Variant none = Variant::missing(), errori = Variant::missing(), warning = Variant::missing();
        return bo_->LeggiRecords(tx_, bo_->SQLDefault(bag_) + "ORDER BY cod_vettore", none, none, errori, warning,
                                 true, bag_);
    }
    // errori and warning go in and out by reference: what they hold on entry takes part in the
    // decision to write, and entries are added to them. The defaults stand for a caller that gives
    // neither a key nor an SQL text for the re-read.
    Ref<ado::Recordset> save(const Ref<ado::Recordset>& rs, int32_t action, Variant& errori, Variant& warning,
                             bool bloccanti = true, Variant filtro = Variant::missing(), const std::string& sql = {}) {
        Variant none = Variant::missing();
        return bo_->Salva(tx_, rs, errori, action, warning, none, none, bloccanti, filtro, sql, bag_);
    }
    // An Empty variant is a list without entries, which differs from a missing argument: with a
    // list a failure becomes an entry, with a missing one it is raised to the caller.
    static Variant list() { return Variant(); }
    // Builds a list with one entry. The save tests also use it as an error list that is already
    // filled, since both kinds are passed in the same form.
    static Variant warningList(const char* text) {
        Variant w;
        addWarning(w, text);
        return w;
    }
    // Returns a reference, so a test can clear the log between two saves and look only at the
    // checks of the second.
    std::vector<std::string>& log() { return ValidatorScript::current().log; }

    Variant tx_, bag_ = Variant::nothing();
    Ref<IBusinessObject> bo_;
};

// ---- reads ----

TEST_P(Template, EmptyReadAddsOneNewRowWithTheDefaultsAfterTheSelectedRows) {
    insertCarrier("V1");
    Variant defaults;
    {
        // The first index picks name (0) or value (1) and the second counts the defaults, so
        // column 0 reads cod_vettore = NEW and column 1 reads des_campo_libero1 = libero.
        SafeArray d({{0, 2}, {0, 2}});
        d.set(0, 0, Variant("cod_vettore"));
        d.set(1, 0, Variant("NEW"));
        d.set(0, 1, Variant("des_campo_libero1"));
        d.set(1, 1, Variant("libero"));
        defaults = Variant(std::move(d));
    }
    ValidatorScript::current().defaults = defaults;
    Variant info = Variant::nothing(), errori = Variant::missing(), warning = Variant::missing();

    // With an empty SQL text no stored row is selected: V1 exists, yet the count is 1, the new row
    // alone. The 27 fields are there all the same, so the columns do not depend on the caller's
    // text.
    auto fresh = bo_->LeggiRecordsetVuoto(tx_, info, "", errori, warning, true, bag_);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->RecordCount(), 1);
    EXPECT_EQ(fresh->Fields(Variant("cod_vettore")).Value().asString(), "NEW");
    EXPECT_EQ(fresh->Fields().Count(), 27);

    // With the default SQL the new row comes after V1, which makes 2 rows. The recordset is handed
    // back standing on the new row, so the next read finds "libero" without a move; MoveFirst then
    // shows that V1 did not receive the defaults.
    auto withRows = bo_->LeggiRecordsetVuoto(tx_, info, bo_->SQLDefault(bag_), errori, warning, true, bag_);
    EXPECT_EQ(withRows->RecordCount(), 2);
    EXPECT_EQ(withRows->Fields(Variant("des_campo_libero1")).Value().asString(), "libero");
    withRows->MoveFirst();
    EXPECT_EQ(withRows->Fields(Variant("cod_vettore")).Value().asString(), "V1");
    EXPECT_TRUE(withRows->Fields(Variant("des_campo_libero1")).Value().isNull());
}

TEST_P(Template, BlockingWarningsStopTheReadsWithoutAnEntry) {
    insertCarrier("V1");
    struct Case {
        bool bloccanti;
        bool expectRows;
    } cases[] = {{true, false}, {false, true}};
    // The same single warning goes into both reads. With bloccanti true each returns an empty
    // reference, with false each returns a recordset. The error list stays at 0 entries either
    // way, so a caller has to test the reference and cannot rely on the list to learn that the
    // read was stopped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bloccanti);
        Variant info = Variant::nothing(), errori = list(), warning = warningList("attenzione");
        Variant none = Variant::missing();
        auto empty = bo_->LeggiRecordsetVuoto(tx_, info, "", errori, warning, c.bloccanti, bag_);
        auto rows = bo_->LeggiRecords(tx_, bo_->SQLDefault(bag_), info, none, errori, warning, c.bloccanti, bag_);
        EXPECT_EQ(static_cast<bool>(empty), c.expectRows);
        EXPECT_EQ(static_cast<bool>(rows), c.expectRows);
        EXPECT_TRUE(entryCount(errori) == 0);
        EXPECT_EQ(entryCount(warning), 1);
    }
}

TEST_P(Template, AFailingReadIsAnEntryWithAnErrorListAndRaisedAgainWithout) {
    Variant defaults;
    {
        SafeArray d({{0, 2}, {0, 1}});
        // A default for a column the table lacks makes the read fail after the validator has
        // answered, without touching the SQL.
        d.set(0, 0, Variant("no_such_column"));
        d.set(1, 0, Variant("x"));
        defaults = Variant(std::move(d));
    }
    ValidatorScript::current().defaults = defaults;
    // First the call with a list: the failure becomes one entry and the result is an empty
    // reference. The calls below pass a missing list and get the same kind of failure raised.
    Variant info = Variant::nothing(), errori = list(), warning = Variant::missing();
    EXPECT_FALSE(bo_->LeggiRecordsetVuoto(tx_, info, "", errori, warning, true, bag_));
    EXPECT_EQ(entryCount(errori), 1);

    Variant missing = Variant::missing();
    // The raised error keeps its earlier source and gets the object's name and step added after a
    // line break, hence the match on the end only. The number comes from the engine and differs
    // between the two, so any number is accepted.
    EXPECT_THAT(expectError([&] { bo_->LeggiRecordsetVuoto(tx_, info, "", missing, warning, true, bag_); }, anyNumber)
                    .source(),
                EndsWith("\r\nORVBGAnag.clsBtCO_VETTORI.OpenRecordset"));
    EXPECT_THAT(expectError(
                    [&] {
                        Variant none = Variant::missing();
                        bo_->LeggiRecords(tx_, "SELECT nothing FROM nowhere", info, none, missing, warning, true, bag_);
                    },
                    anyNumber)
                    .source(),
                EndsWith("\r\nORVBGAnag.clsBtCO_VETTORI.OpenRecordset"));
    // The failures above must not leave the connection open on the shared transaction context.
    EXPECT_FALSE(getProperty(tx_, "ConnessioneAperta").asBool());
}

TEST_P(Template, KeyReadBindsTheValuesInKeyOrderAndRaisesItsFailures) {
    raw().execute("INSERT INTO CO_VETTORI_MEZ (cod_vettore, sig_targa, cod_propr, prg_net) VALUES (?, ?, ?, 1)",
                  std::vector<Variant>{Variant("V1"), Variant("AB123CD"), Variant("P1")});
    auto vehicles = CreateObjectAs<IBusinessObject>("ORVBGAnag.clsBtCO_VETTORI_MEZ");
    Variant info = Variant::nothing();
    Variant key(SafeArray::of({Variant("V1"), Variant("AB123CD")}));
    // The SQL argument is no valid statement, yet one row with 9 fields comes back, so the read by
    // key builds its own text and leaves this one unused.
    auto rs = vehicles->LeggiRecordPerChiave(tx_, key, info, "SELECT ignored", bag_);
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Fields(Variant("cod_propr")).Value().asString(), "P1");
    EXPECT_EQ(rs->Fields().Count(), 9);

    // Values are bound by position: here the plate is compared with cod_vettore and the code with
    // sig_targa, which matches no row. That is no error; the caller gets a recordset standing on
    // both Bof and Eof and not an empty reference.
    Variant swapped(SafeArray::of({Variant("AB123CD"), Variant("V1")}));
    auto none = vehicles->LeggiRecordPerChiave(tx_, swapped, info, "", bag_);
    EXPECT_TRUE(none->Eof() && none->Bof());

    // An array as a key value cannot be bound. This method takes no error list, so its failure has
    // no other way out than being raised, with the method's own name at the end of the source.
    Variant bad(SafeArray::of({Variant(SafeArray::of({Variant(1)})), Variant("x")}));
    EXPECT_THAT(expectError([&] { vehicles->LeggiRecordPerChiave(tx_, bad, info, "", bag_); }, anyNumber).source(),
                EndsWith("\r\nORVBGAnag.clsBtCO_VETTORI_MEZ.LeggiRecordPerChiave"));
}

// ---- save ----

TEST_P(Template, ChecksRunInTheirOrderOverEveryRowAndTheCheckOnlyActionWritesNothing) {
    insertCarrier("V1");
    insertCarrier("V2");
    auto rs = readAll();
    rs->MoveFirst();
    rs->Fields(Variant("sig_targa")).setValue(Variant("ZZ999ZZ"));
    // V2 is unchanged and therefore hidden by this filter, but the expected log names it in each
    // row check. The save has to look past the caller's filter, or rows the caller does not see
    // would go unchecked.
    rs->setFilter(ado::adFilterPendingRecords);  // the caller sees its pending row only
    Variant errori = list(), warning = list();
    save(rs, 0x2FFE, errori, warning);
    EXPECT_EQ(entryCount(errori), 0);
    // ValidaRecord runs once, then ValidaRigaPrima over the rows, then ValidaTabellaPrima once
    // while standing on the first row. ValidaRiga and ValidaRigaBookmark then alternate row by row
    // instead of making two passes, and ValidaTabellaDopo closes the sequence.
    const std::vector<std::string> expected{"ValidaRecord",        "ValidaRigaPrima V1",    "ValidaRigaPrima V2",
                                            "ValidaTabellaPrima V1", "ValidaRiga V1",       "ValidaRigaBookmark V1",
                                            "ValidaRiga V2",         "ValidaRigaBookmark V2", "ValidaTabellaDopo"};
    EXPECT_EQ(log(), expected);
    // The new plate is still only in the recordset. Since the check-only save left it pending, the
    // same recordset can be saved again below.
    EXPECT_EQ(carriers("sig_targa = 'ZZ999ZZ'"), 0);

    log().clear();
    // 0x2FFE counts as a whole value, not as a set of bits: adding the requery bit gives 0x2FFE +
    // 0x1000 = 0x3FFE, and this time the pending plate is written.
    save(rs, 0x2FFE | kRequery, errori, warning);  // 16382: an ordinary action that writes
    EXPECT_EQ(carriers("sig_targa = 'ZZ999ZZ'"), 1);
}

TEST_P(Template, OnlyTheSelectedChecksRun) {
    insertCarrier("V1");
    auto rs = readAll();
    Variant errori = list(), warning = list();
    // Pairs an action with the exact log it must leave. Bit 0x20 alone gives the bookmark check,
    // while 0x2 and 0x40 together give the first and the last check with no row check between
    // them. Neither 0x0 nor the write bit brings in a check.
    struct Case {
        int32_t action;
        std::vector<std::string> log;
    } cases[] = {
        {0x0, {}},
        {kWrite, {}},
        {0x20, {"ValidaRigaBookmark V1"}},
        {0x2 | 0x40, {"ValidaRecord", "ValidaTabellaDopo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // The script is not reset between the cases, so the log has to be emptied here or each
        // case would also see the names of the one before.
        log().clear();
        save(rs, c.action, errori, warning);
        EXPECT_EQ(log(), c.log);
    }
}

TEST_P(Template, ErrorsAndBlockingWarningsStopTheWrite) {
    // The write goes ahead only if the error list is empty after the checks and no warning blocks
    // it. An error counts the same whether the caller brought it or a check returned it, whereas a
    // warning counts only with bloccanti true.
    struct Case {
        const char* what;
        bool errorBefore;
        const char* checkError;  // a check that returns an error
        bool warning;
        bool bloccanti;
        bool written;
    } cases[] = {
        {"clean", false, nullptr, false, true, true},
        {"error already in the list", true, nullptr, false, true, false},
        {"a check's error", false, "ValidaRiga", false, true, false},
        {"blocking warning", false, nullptr, true, true, false},
        {"warning that lets the write go", false, nullptr, true, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ValidatorScript::current().reset();
        if (c.checkError)
            ValidatorScript::current().errors[c.checkError] = {7, "errore"};
        // Cases that write leave their row behind, so each takes a fresh code, N1 to N5; a
        // repeated one would hit the key and fail for the wrong reason.
        const std::string code = "N" + std::to_string(++n);
        auto rs = readAll();
        rs->AddNew();
        rs->Fields(Variant("cod_vettore")).setValue(Variant(code));
        rs->Fields(Variant("prg_net")).setValue(Variant(int32_t{1}));
        Variant errori = c.errorBefore ? warningList("prima") : list();
        Variant warning = c.warning ? warningList("attenzione") : list();
        auto result = save(rs, kWrite | 0x10, errori, warning, c.bloccanti);
        ASSERT_FALSE(log().empty());  // the checks run whatever the list held
        // The new row stands last, so its name at the end of the log shows that the pass over the
        // rows was completed. In the third case N1 is already stored and N3 is still checked: an
        // error returned by a check does not end the pass.
        EXPECT_EQ(log().back(), "ValidaRiga " + code);
        EXPECT_EQ(carriers("cod_vettore = '" + code + "'"), c.written ? 1 : 0);
        // Without the requery bit the caller gets its own recordset back, also when the write was
        // stopped, so a refused row is not lost.
        EXPECT_EQ(result.get(), rs.get());
        if (c.warning) {
            EXPECT_EQ(entryCount(warning), 1);
        }
    }
}

TEST_P(Template, TheReReadFollowsTheRequeryArguments) {
    insertCarrier("V1");
    insertCarrier("V2");
    // Hands back a recordset with an edit on V1 that is not yet saved, read anew for each save so
    // that the three calls do not share a recordset.
    auto changed = [&] {
        auto rs = readAll();
        rs->MoveFirst();
        rs->Fields(Variant("sig_targa")).setValue(Variant("CHANGED"));
        return rs;
    };
    Variant errori = list(), warning = list();
    auto rs = changed();
    // The key array selects the re-read: a different recordset comes back with V1 only. Its plate
    // is already CHANGED, which shows that the read follows the write.
    auto byKey = save(rs, kWrite | kRequery, errori, warning, true, Variant(SafeArray::of({Variant("V1")})));
    ASSERT_TRUE(byKey);
    EXPECT_NE(byKey.get(), rs.get());
    EXPECT_EQ(byKey->RecordCount(), 1);
    EXPECT_EQ(byKey->Fields(Variant("sig_targa")).Value().asString(), "CHANGED");

    // With an SQL text and no key the re-read runs that text as given: both rows, but just the one
    // column it names.
    auto bySql = save(changed(), kWrite | kRequery, errori, warning, true, Variant::missing(),
                      "SELECT cod_vettore FROM CO_VETTORI ORDER BY cod_vettore");
    EXPECT_EQ(bySql->RecordCount(), 2);
    EXPECT_EQ(bySql->Fields().Count(), 1);

    auto noReread = changed();
    EXPECT_EQ(save(noReread, kRequery, errori, warning).get(), noReread.get());  // no write, no re-read
    EXPECT_TRUE(entryCount(errori) == 0);
}

TEST_P(Template, AFailedWriteIsAnEntryTheReReadStillRunsAndTheCallersRowsComeBack) {
    insertCarrier("V1");
    auto rs = readAll();
    rs->AddNew();
    // V1 is stored already, so the insert breaks the primary key and the batch write fails in the
    // database, after the checks.
    rs->Fields(Variant("cod_vettore")).setValue(Variant("V1"));  // the key is taken
    rs->Fields(Variant("prg_net")).setValue(Variant(int32_t{1}));
    Variant errori = list(), warning = list();
    auto result = save(rs, kWrite | kRequery, errori, warning, true, Variant(SafeArray::of({Variant("V1")})));
    // The requery was asked for, but after a failed write the caller's own recordset is returned,
    // with the rejected row, and not the rows of the re-read. The failure is to be found in the
    // list, since nothing is raised.
    EXPECT_EQ(result.get(), rs.get());
    ASSERT_EQ(entryCount(errori), 1);
    EXPECT_EQ(carriers(), 1);
}

// ---- delete ----

TEST_P(Template, DeleteMarksEveryRowWhateverTheFilterAndPutsTheFilterBack) {
    for (const char* code : {"V1", "V2", "V3"}) insertCarrier(code);
    // The case with the warning must come first: it leaves all 3 rows for the second case, which
    // then deletes them.
    struct Case {
        bool warning;
        int64_t left;
    } cases[] = {{true, 3}, {false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        auto rs = readAll();
        // Only V2 shows through this filter, yet the delete without a warning leaves 0 rows. The
        // caller's filter does not limit what is deleted, and it has to be in place again
        // afterwards, also when the warning stopped the delete.
        rs->setFilter(Variant("cod_vettore = 'V2'"));
        Variant errori = list(), warning = c.warning ? warningList("attenzione") : list(), info = Variant::nothing();
        bo_->Cancella(tx_, rs, errori, warning, info, true, bag_);
        EXPECT_TRUE(entryCount(errori) == 0);
        EXPECT_EQ(carriers(), c.left);
        EXPECT_EQ(rs->Filter().asString(), "cod_vettore = 'V2'");
    }
}

TEST_P(Template, AFailedDeleteIsAnEntryAndStillPutsTheFilterBack) {
    insertCarrier("V1");
    auto rs = readAll();
    // ADO sends the changes of a batch to the table named here, so an unknown name makes the write
    // fail while the rows themselves could be deleted.
    rs->setProperty("Unique Table", Variant("NO_SUCH_TABLE"));  // the batch write is refused
    rs->setFilter(Variant("cod_vettore = 'V1'"));
    Variant errori = list(), warning = list(), info = Variant::nothing();
    bo_->Cancella(tx_, rs, errori, warning, info, true, bag_);
    EXPECT_EQ(entryCount(errori), 1);
    EXPECT_EQ(carriers(), 1);
    // The filter must come back on the failure path too, or the caller would go on with a view it
    // did not set.
    EXPECT_EQ(rs->Filter().asString(), "cod_vettore = 'V1'");
}

// ---- the error trap and the votes ----

TEST_P(Template, TheTrapTakesTheMessageTextAboveTheSuiteBaseAndKeepsItOtherwise) {
    // Numbers are compared as signed 32-bit values with the base 0x80040000, which is -2147221504.
    // 0x80004005 is -2147467259 and lies below it, so the error keeps its own text. 91 and
    // 0x80040001 lie above and take the catalogue text. The base itself keeps its own, so the
    // comparison is strict.
    struct Case {
        int32_t number;
        bool messageText;
    } cases[] = {{static_cast<int32_t>(0x80004005), false}, {91, true}, {static_cast<int32_t>(0x80040001), true},
                 {static_cast<int32_t>(0x80040000), false}};
    // All four numbers get a catalogue row, so a text that is kept is kept because of its number
    // and not because the lookup found nothing.
    for (const Case& c : cases)
        raw().execute("INSERT INTO SY_MESSAGGI (num_messaggio, des_messaggio) VALUES (?, ?)",
                      std::vector<Variant>{Variant(c.number), Variant("testo del catalogo")});
    insertCarrier("V1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        ValidatorScript::current().reset();
        // The raise is set on ValidaRecord, which bit 0x2 selects below. The reset just before
        // removes the raise of the preceding case, so a single number is in play.
        ValidatorScript::current().raises.emplace("ValidaRecord", ComError(c.number, "testo proprio", "va"));
        auto rs = readAll();
        Variant errori = list(), warning = list();
        auto result = save(rs, 0x2 | kWrite, errori, warning);
        EXPECT_EQ(result.get(), rs.get());
        ASSERT_EQ(entryCount(errori), 1);
        // In an entry the first index picks the part: 0 is the number, 1 the text, 2 the source
        // and 4 a value that is -1 here. The source stays "va", with no step name added as there
        // is when an error is raised again.
        EXPECT_EQ(entryValue(errori, 0, 0).asLong(), c.number);
        EXPECT_EQ(entryValue(errori, 1, 0).asString(), c.messageText ? "testo del catalogo" : "testo proprio");
        EXPECT_EQ(entryValue(errori, 2, 0).asString(), "va");
        EXPECT_EQ(entryValue(errori, 4, 0).asInteger(), -1);
    }
    EXPECT_FALSE(getProperty(tx_, "ConnessioneAperta").asBool());
}

TEST_P(Template, EveryOperationVotesCompleteAlsoAfterAFailure) {
    insertCarrier("V1");
    // The object has to run inside an activation for its votes to be recorded, and the log is
    // cleared after the scope is built so that only the calls made in run() are counted.
    complus::ActivationScope scope(query<IUnknown>(bo_));
    complus::clearVoteLog();
    // The check raises inside the save, but the caller passes a list, so the failure turns into an
    // entry and the save ends normally.
    ValidatorScript::current().raises.emplace("ValidaRecord", ComError(5, "x"));
    scope.run([&] {
        Variant errori = list(), warning = list();
        save(readAll(), 0x2, errori, warning);
    });
    int complete = 0, abort = 0;
    for (const auto& v : complus::voteLog()) {
        // Each comparison adds 0 or 1, so one pass counts both kinds of vote.
        complete += v.event == complus::VoteEvent::SetComplete;
        abort += v.event == complus::VoteEvent::SetAbort;
    }
    // A failed save also votes complete, so the failure alone does not doom a surrounding
    // transaction; the caller has to look at the error list to decide.
    EXPECT_EQ(complete, 2);  // the read and the save
    EXPECT_EQ(abort, 0);
}

TEST_P(Template, AChecksValueThatIsNoErrorListIsAFailureOfThatStep) {
    insertCarrier("V1");
    // A plain text where a list is expected cannot be merged into the caller's errors, and the
    // save treats it like an error raised by the check.
    ValidatorScript::current().returns = Variant("nessun elenco");
    auto rs = readAll();
    rs->MoveFirst();
    rs->Fields(Variant("sig_targa")).setValue(Variant("ZZ"));
    Variant errori = list(), warning = list();
    save(rs, 0x10 | 0x20 | kWrite, errori, warning);
    EXPECT_EQ(entryCount(errori), 1);
    // Bits 0x10 and 0x20 would log two names for V1, but only one is there. Unlike an error
    // properly returned in a list, an unusable value ends the save at once, and the write is
    // skipped as well.
    EXPECT_EQ(log().size(), 1);  // the failing check ends the save
    EXPECT_EQ(carriers("sig_targa = 'ZZ'"), 0);
}

// Runs each test above once per engine, with engineName supplying the suffix that tells the two
// runs apart in the test names.
INSTANTIATE_TEST_SUITE_P(Engines, Template, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
