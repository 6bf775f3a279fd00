// The correlation save protocol and the subject's own save and delete steps,
// both engines, through ICorrelation and the public members of the subject
// correlation: the outcome table (validate only, refused by the gate with and
// without copies, saved, a table write failing, a hook's error or failure,
// blocking warnings from the before-save hook, a delete refused by blocking
// warnings), the caller's transaction, a
// new subject whose code reaches every detail, the history periods, the
// document-archive entries and the delete with its prospect unlink.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/complus/activation_scope.h"
#include "suite/db/engine.h"
#include "suite/interfaces/database_service.h"
#include "suite/interfaces/utility_service.h"
#include "suite/schema/catalogue.h"
#include "tests/framework/correlation/correlation_fixture.h"
#include "tests/support/error_numbers.h"

namespace orv::test {
namespace {

// Drives a correlation object through read, change and save or delete, then checks the stored
// rows, the error and warning lists, the recordsets handed back and the votes in the COM+ log. A
// record travels as an array of four recordsets: 0 the subject, 1 its history, 2 its contacts, 3
// its delegations. Several tests loop over a table of cases against one database, so a case starts
// by restoring the rows earlier cases changed. The hook script and the vote log are shared as
// well: the script is reset before the read, and the log is cleared just before the call whose
// votes count.
constexpr int32_t k8175 = 8175, kValidateOnly = 12286;
// The literal does not fit a signed 32-bit number, so the cast turns it into the negative value
// that the Long in an error entry holds.
constexpr int32_t kNoModify = static_cast<int32_t>(0x80041DBA);
constexpr int32_t kNoDelete = static_cast<int32_t>(0x80041DB8);
// The date serial of 31/12/3000, the end that marks a history period as open. Serials count days
// from 30/12/1899.
constexpr double kOpenEnd = 402133;

// Here obj_ and corr_ are two views of one correlation, the object and its typed interface. A test
// that replaces obj_ must set corr_ from it again, because save activates the first and calls the
// second.
class Save : public SubjectTest {
protected:
    // Reads into an error list of its own, so entries from the read never mix with those of the
    // save under test. The check is an EXPECT: a failed read is reported, and the record is still
    // returned.
    Variant readOk(const std::string& code = "000001") {
        Variant errori;
        Variant r = read(code, errori);
        EXPECT_EQ(entryCount(errori), 0);
        return r;
    }
    // Gives an empty text when the log holds no vote, so a comparison with an expected vote fails
    // cleanly instead of reading past an empty list.
    static std::string lastVote() {
        auto v = votes();
        return v.empty() ? std::string() : v.back();
    }
    // Searches the whole log and not just its end, since an abort followed by a later SetComplete
    // would not show in lastVote.
    static bool aborted() {
        auto v = votes();
        return std::find(v.begin(), v.end(), "SetAbort") != v.end();
    }
    // One save of `array` under an activation, as COM+ would run it.
    Variant save(Variant& array, int32_t action, Variant& errori, Variant& warning, bool bloccanti = true,
                 bool attiva = false) {
        // The activation is opened on obj_ while the call goes through corr_; the votes belong to
        // this activation only as long as both are the same object.
        complus::ActivationScope scope(obj_.asUnknown());
        Variant gestVal = Variant::nothing(), result;
        // The lambda captures by reference, so the record Salva returns, the caller's array and
        // both lists are all filled in place. The returned record is kept apart from the array to
        // let a test compare the two.
        scope.run([&] {
            result = corr_->Salva(tx_, array, attiva, action, errori, warning, gestVal, info_, bloccanti, bag_);
        });
        return result;
    }
    // Creates a new service object at each call. A test that opens a connection keeps the
    // reference and closes through the same one.
    Ref<IclsDB> db() { return CreateObjectAs<IclsDB>("ORVDB.clsDB"); }
    static void set(const Ref<ado::Recordset>& r, const char* column, Variant v) {
        r->Fields(Variant(column)).setValue(std::move(v));
    }
};

// Who owns the recordset that comes back. Same is the caller's own object; ReRead is another
// object with the stored values and status 8 (unmodified); Copies is another object with the
// caller's change still pending, status 2 (modified); Nothing is an array whose four places hold
// no recordset.
enum class Back { Same, ReRead, Copies, Nothing };

// Every case changes the name from Rossi to Verdi, so the stored name alone tells whether the save
// was kept. The other columns of the table then say what the caller must hold afterwards.
TEST_P(Save, OutcomeTableOfTheSaveProtocol) {
    // The rows below are filled by position and leave trailing members at their defaults. A new
    // member belongs at the end: put in the middle, it would shift the values of the rows that
    // follow.
    struct Case {
        const char* what;
        int32_t action;
        bool rule = false;         // a check refuses the changed subject
        bool duplicate = false;    // a delegation whose key the table already holds: its write fails
        const char* hook = "";     // a plug-in hook and what it does
        HookAction hookAction = HookAction::None;
        bool bloccanti = true;
        bool written = false;
        // 0 expects an empty error list, -1 expects at least one entry without checking its
        // number, and another value must be the number of the first entry.
        int32_t error = 0;
        Back back = Back::Same;
        const char* vote = "";     // the last vote; "" when the save casts no abort
        int warnings = 0;
        bool prior = false;        // the caller's error list holds an entry from before
        bool orphan = false;       // a new delegation names a subject that does not exist
        const char* names = "";    // a table the error's text must name
        bool remove = false;       // the record, linked to a prospect and filtered, is deleted instead
    } cases[] = {
        {"validate only", kValidateOnly, false, false, "", HookAction::None, true, false, 0, Back::Same, ""},
        {"validate only finds the rule's error", kValidateOnly, true, false, "", HookAction::None, true, false, kRule,
         Back::Same, ""},
        {"refused with copies", k8175, true, false, "", HookAction::None, true, false, kRule, Back::Copies,
         "SetAbort"},
        {"refused without copies", k8175 - 1, true, false, "", HookAction::None, true, false, kRule, Back::Nothing,
         "SetAbort"},
        {"saved", k8175, false, false, "", HookAction::None, true, true, 0, Back::ReRead, "SetComplete"},
        {"saved without re-read asked: the subject is re-read all the same", 4086, false, false, "",
         HookAction::None, true, true, 0, Back::ReRead, "SetComplete"},
        {"a table write fails: path A", k8175, false, true, "", HookAction::None, true, false, -1, Back::Copies,
         "SetAbort"},
        {"the after-save hook adds an error: path B", k8175, false, false, "DopoSalva", HookAction::Error, true,
         false, PlugInScript::kError, Back::Copies, "SetAbort"},
        {"the after-save hook raises: path B", k8175, false, false, "DopoSalva", HookAction::Raise, true, false,
         PlugInScript::kRaised, Back::Copies, "SetAbort"},
        {"the before-save hook adds a blocking warning: refused", k8175, false, false, "PrimaDiSalva",
         HookAction::Warning, true, false, 0, Back::Copies, "SetAbort", 1},
        {"the before-save hook's warning does not block", k8175, false, false, "PrimaDiSalva", HookAction::Warning,
         false, true, 0, Back::ReRead, "SetComplete", 1},
        {"the after-save hook's warning: saved, events skipped", k8175, false, false, "DopoSalva",
         HookAction::Warning, true, true, 0, Back::ReRead, "SetComplete", 1},
        {"saved: the caller's earlier entries are not the save's", k8175, false, false, "", HookAction::None, true,
         true, 0, Back::ReRead, "SetComplete", 0, true},
        {"a row refers to a subject that does not exist: refused at the commit", k8175, false, false, "",
         HookAction::None, true, false, static_cast<int32_t>(0x80040E2F), Back::Copies, "SetAbort", 0, false, true,
         "CA_DELEG_INTRA"},
        {"the before-delete hook's blocking warning refuses the delete: rolled back", k8175, false, false,
         "PrimaDiCancella", HookAction::Warning, true, false, 0, Back::Copies, "SetAbort", 1, false, false, "", true},
    };
    const char* guid = "{00000000-0000-0000-0000-0000000000F2}";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The prospect and the link to it are removed for every case and put back just for the one
        // that deletes, so the saves run on an unlinked subject.
        raw().execute("DELETE FROM CA_PROSPECT", {});
        raw().execute("UPDATE CA_ANAGRAFICHE SET guid_prospect = NULL", {});
        if (c.remove) {
            raw().execute("INSERT INTO CA_PROSPECT (guid_prospect, cod_anagra, des_ragsoc) VALUES (?, '000001', 'Rossi')",
                          std::vector<Variant>{Variant(guid)});
            raw().execute("UPDATE CA_ANAGRAFICHE SET guid_prospect = ?", std::vector<Variant>{Variant(guid)});
        }
        raw().execute("DELETE FROM SY_REGOLE_VALIDAZIONE", {});
        // Both delegation cases use the number 9. The row the duplicate case inserts directly is
        // not undone with the refused save, so it has to be deleted here before the next read.
        raw().execute("DELETE FROM CA_DELEG_INTRA WHERE num_ult_invio = 9", {});
        raw().execute("UPDATE CA_ANAGRAFICHE SET des_ragsoc = 'Rossi'", {});
        // The rule matches the name the case is about to write, not the stored Rossi, so it is the
        // change that trips it.
        if (c.rule) addRule("CA_ANAGRAFICHE", "des_ragsoc", "des_ragsoc = 'Verdi'", kRule);
        PlugInScript::current().reset();
        if (*c.hook) PlugInScript::current().actions[c.hook] = c.hookAction;
        // A new object for each case, so no state of an earlier save or refusal is carried into
        // this one.
        obj_ = newCorrelation();
        corr_ = typed(obj_);
        Variant array = readOk();
        auto subject = rs(array, 0);
        set(subject, "des_ragsoc", Variant("Verdi"));
        // The clash is built after the read: the new row goes into the recordset, then a row with
        // the same key goes straight into the table. Inserted before the read, the row would have
        // come back as an existing delegation.
        if (c.duplicate) {
            auto delegations = rs(array, 3);
            delegations->AddNew();
            set(delegations, "cod_anagra", Variant("000001"));
            set(delegations, "data_invio", Variant(Date{46000}));
            set(delegations, "num_ult_invio", Variant(int32_t{9}));
            set(delegations, "prg_net", Variant(int32_t{1}));
            delegations->Update();
            raw().execute("INSERT INTO CA_DELEG_INTRA (cod_anagra, data_invio, num_ult_invio, prg_net) "
                          "VALUES ('000001', ?, 9, 1)",
                          std::vector<Variant>{Variant(Date{46000})});
        }
        // No subject has the code 999999. The delegation is well formed in itself, and what
        // refuses it is the reference to the subject table; 0x80040E2F is the OLE DB number for an
        // integrity violation.
        if (c.orphan) {
            auto delegations = rs(array, 3);
            delegations->AddNew();
            set(delegations, "cod_anagra", Variant("999999"));
            set(delegations, "data_invio", Variant(Date{46001}));
            set(delegations, "num_ult_invio", Variant(int32_t{9}));
            delegations->Update();
        }
        // Cleared after the read and the setup, so that the votes looked at below come from the
        // save or delete alone.
        complus::clearVoteLog();
        Variant errori, warning;
        // Puts an entry in the list before the save starts. The case expects the save to be
        // written and the list to be empty afterwards: the old entry neither counts as a failure
        // of this save nor survives it.
        if (c.prior)
            CreateObjectAs<IclsUtilitaAppMTS>("ORVUtilitaAppMTS.clsUtilitaAppMTS")
                ->AggiungiErrore(errori, -1, "an earlier call's error", "caller", "", Variant(int32_t{-1}),
                                 Variant(int32_t{0}));
        Variant result;
        if (c.remove) {
            // The filter matches the one subject row and hides nothing. It is set so that the
            // check below can tell whether the delete gives the caller's recordset its filter
            // back.
            subject->setFilter(Variant("cod_anagra = '000001'"));
            complus::ActivationScope scope(obj_.asUnknown());
            scope.run([&] { corr_->Cancella(tx_, array, false, errori, warning, info_, c.bloccanti, bag_); });
            // Cancella returns no record; it hands its recordsets back through the array it was
            // given. Taking that array as the result lets the checks below serve both calls.
            result = array;
            // Rolled back: the prospect unlink the delete ran is undone, and
            // the caller's own recordset shows its filter again.
            EXPECT_EQ(count("CA_PROSPECT", "cod_anagra = '000001'"), 1);
            EXPECT_EQ(vb::CStr(subject->Filter()), "cod_anagra = '000001'");
        } else {
            result = save(array, c.action, errori, warning, c.bloccanti);
        }

        EXPECT_EQ(ragsoc(), c.written ? "Verdi" : "Rossi");
        if (c.error == 0) {
            EXPECT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
        } else {
            // An ASSERT leaves the whole test, not just this case, so later rows do not run after
            // it fails. It is used where the next lines would read an entry that is not there.
            ASSERT_GE(entryCount(errori), 1);
            if (c.error != -1) {
                // entryValue takes the field first and the entry second: field 0 is the number,
                // field 1 the text.
                EXPECT_EQ(entryValue(errori, 0, 0).asLong(), c.error);
            }
            if (*c.names) {
                EXPECT_NE(vb::CStr(entryValue(errori, 1, 0)).find(c.names), std::string::npos)
                    << vb::CStr(entryValue(errori, 1, 0));
            }
        }
        if (c.orphan) {
            EXPECT_EQ(vb::CLng(scalar("SELECT COUNT(*) FROM CA_DELEG_INTRA WHERE cod_anagra = '999999'")), 0);
        }
        EXPECT_EQ(entryCount(warning), c.warnings);
        auto back = rs(result, 0);
        // Identity is compared by pointer. Equal contents would not tell the caller's own
        // recordset from a copy of it, and that difference is what Same and Copies stand for.
        switch (c.back) {
            case Back::Same:
                EXPECT_EQ(back.get(), subject.get());
                break;
            case Back::ReRead:
                ASSERT_TRUE(back);
                EXPECT_NE(back.get(), subject.get());
                EXPECT_EQ(vb::textOf(back->Fields(Variant("des_ragsoc")).Value()), "Verdi");
                EXPECT_EQ(back->Status(), 8);  // as stored
                break;
            case Back::Copies:
                ASSERT_TRUE(back);
                EXPECT_NE(back.get(), subject.get());
                EXPECT_EQ(vb::textOf(back->Fields(Variant("des_ragsoc")).Value()), "Verdi");
                EXPECT_EQ(back->Status(), 2);  // the caller's change, as it stood
                break;
            case Back::Nothing:
                // The array keeps its four places, so its upper bound is 3, and each place is
                // without a recordset. The bound is asserted first because the loop indexes up to
                // it.
                ASSERT_EQ(result.asArray().ubound(), 3);
                for (int32_t i = 0; i < 4; ++i) EXPECT_FALSE(rs(result, i));
                break;
        }
        // An empty vote does not demand an empty log: the save may have voted to complete, but
        // must not have voted to abort.
        if (*c.vote) {
            EXPECT_EQ(lastVote(), c.vote);
        } else {
            EXPECT_FALSE(aborted());
        }
        // Checked after every case, refused ones included: a save outside a caller's transaction
        // must leave the connection closed on all its paths.
        EXPECT_FALSE(vb::CBool(getProperty(tx_, "ConnessioneAperta")));
    }
}

// The test opens the connection, begins the transaction, saves and then rolls back itself. If the
// save committed on its own, Verdi would remain stored in the first case; the expected name is
// Rossi in all three.
TEST_P(Save, InsideTheCallersTransactionTheSaveNeitherCommitsNorRollsBack) {
    struct Case {
        const char* what;
        bool duplicate;
        const char* hook;
        HookAction action;
        bool abort;  // whether the save votes abort
        const char* vote;
    } cases[] = {
        {"saved", false, "", HookAction::None, false, "SetComplete"},
        {"a table write fails: complete", true, "", HookAction::None, false, "SetComplete"},
        {"the after-save hook adds an error: no vote of its own", false, "DopoSalva", HookAction::Error, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        raw().execute("DELETE FROM CA_DELEG_INTRA WHERE num_ult_invio = 9", {});
        PlugInScript::current().reset();
        if (*c.hook) PlugInScript::current().actions[c.hook] = c.action;
        Variant array = readOk();
        set(rs(array, 0), "des_ragsoc", Variant("Verdi"));
        // The direct insert runs before the transaction begins, so the rollback at the end does
        // not take it back. The delete at the top of the loop removes it for the next case.
        if (c.duplicate) {
            auto d = rs(array, 3);
            d->AddNew();
            set(d, "cod_anagra", Variant("000001"));
            set(d, "data_invio", Variant(Date{46000}));
            set(d, "num_ult_invio", Variant(int32_t{9}));
            d->Update();
            raw().execute("INSERT INTO CA_DELEG_INTRA (cod_anagra, data_invio, num_ult_invio, prg_net) "
                          "VALUES ('000001', ?, 9, 1)",
                          std::vector<Variant>{Variant(Date{46000})});
        }
        auto service = db();
        // The value ApriCn returns must be kept and given to ChiudiCn. The calls nest: open,
        // begin, save, end, close.
        int32_t modo = service->ApriCn(tx_, "");
        service->IniziaTransazione(tx_);
        complus::clearVoteLog();
        Variant errori, warning;
        // The last argument passes attiva as true, telling the save that a transaction is already
        // running. The other saves in these tests leave it false.
        save(array, k8175, errori, warning, true, true);
        EXPECT_EQ(aborted(), c.abort);
        if (*c.vote) {
            EXPECT_EQ(lastVote(), c.vote);
        }
        // The transaction is still the caller's: it decides.
        service->TerminaTransazione(tx_, false);
        service->ChiudiCn(tx_, modo);
        // Rossi even for the case that saved without an error, because the decision to roll back
        // was the caller's.
        EXPECT_EQ(ragsoc(), "Rossi");
    }
}

TEST_P(Save, ANewSubjectsAssignedCodeReachesItsHistoryContactsAndDelegations) {
    // Sets the counter to 1, the number of the subject already stored, so the next code handed out
    // is 000002 and not one that is taken.
    raw().execute("INSERT INTO CA_PROGNUM (cod_prognum, cod_campo, num_ultimo) VALUES ('CA_ANAGRAFICHE', 'cod_anagra', 1)",
                  {});
    Variant errori, warning;
    Variant array = corr_->Nuovo(tx_, info_, errori, warning, true, bag_, false);
    ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    auto subject = rs(array, 0);
    set(subject, "cod_anagra", Variant("000000"));
    set(subject, "des_ragsoc", Variant("Nuova"));
    set(subject, "flg_pers_fis", Variant("1"));
    set(subject, "ind_sesso", Variant("F"));
    set(subject, "ind_dom_diverso", Variant("0"));
    set(subject, "des_indir_res", Variant("Via Roma 1"));
    set(subject, "des_indir_fis", Variant("vecchio"));
    set(subject, "sig_tel_fis", Variant("0123"));  // the residence's Null reaches it too
    set(subject, "prg_net", Variant(int32_t{1}));
    // The contact and the delegation are added without a subject code. The code does not exist
    // yet, so only the save can fill it in.
    auto contacts = rs(array, 2);
    contacts->AddNew();
    set(contacts, "guid_contatto", Variant("{00000000-0000-0000-0000-0000000000C9}"));
    set(contacts, "des_cogn", Variant("Neri"));
    set(contacts, "prg_net", Variant(int32_t{1}));
    contacts->Update();
    auto delegations = rs(array, 3);
    delegations->AddNew();
    set(delegations, "data_invio", Variant(Date{45500}));
    set(delegations, "num_ult_invio", Variant(int32_t{3}));
    set(delegations, "prg_net", Variant(int32_t{1}));
    delegations->Update();

    Variant result = save(array, k8175, errori, warning);
    ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    EXPECT_EQ(lastVote(), "SetComplete");
    const std::string code = vb::textOf(rs(result, 0)->Fields(Variant("cod_anagra")).Value());
    EXPECT_EQ(code, "000002");  // the number service's next code after the stored subject's
    // Counts both ways: no row may keep the provisional 000000, and each table must hold exactly
    // one row with the new code. A detail left without a code would make the second count 0.
    for (const char* table : {"CA_ANAGRAFICHE", "CA_ANAGRAFICHE_STO", "CA_CONTATTI", "CA_DELEG_INTRA"}) {
        EXPECT_EQ(count(table, "cod_anagra = '000000'"), 0) << table;
        EXPECT_EQ(count(table, "cod_anagra = '" + code + "'"), 1) << table;
    }
    // With ind_dom_diverso at 0 the residence replaces the fiscal address, so "vecchio" gives way
    // to "Via Roma 1". The phone follows the same rule: the residence has none, and the 0123 typed
    // in becomes Null.
    EXPECT_EQ(vb::textOf(scalar("SELECT des_indir_fis FROM CA_ANAGRAFICHE WHERE cod_anagra = ?", {Variant(code)})),
              "Via Roma 1");
    EXPECT_TRUE(scalar("SELECT sig_tel_fis FROM CA_ANAGRAFICHE WHERE cod_anagra = ?", {Variant(code)}).isNull());
    // The fiscal fields the residence left unset, and every field its history copies
    // unset, are stored Null: no column of the new rows holds an empty text.
    for (const char* fiscal : {"sig_tel1_fis", "sig_fax_fis", "cod_cap_fis", "sig_prov_fis", "cod_naz_fis"})
        EXPECT_EQ(count("CA_ANAGRAFICHE", "cod_anagra = '" + code + "' AND " + fiscal + " IS NULL"), 1) << fiscal;
    // Goes through the columns of the schema, so a column added later is covered as well. The cast
    // lets numbers and dates be compared with an empty text; a Null stays Null through the cast
    // and is not counted.
    for (const char* table : {"CA_ANAGRAFICHE", "CA_ANAGRAFICHE_STO"})
        for (const auto& c : schema::table(table).columns)
            EXPECT_EQ(count(table, "cod_anagra = '" + code + "' AND CAST(" + c.name + " AS TEXT) = ''"), 0)
                << table << "." << c.name;
    // The test never fills this column, so a value here can only have been put in on the way to
    // the table.
    EXPECT_FALSE(scalar("SELECT dat_ult_modif FROM CA_ANAGRAFICHE WHERE cod_anagra = ?", {Variant(code)}).isNull());
    // The first period of a subject without a start date runs from 01/01/1800, with its data.
    Variant again = readOk(code);
    auto history = rs(again, 1);
    ASSERT_EQ(history->RecordCount(), 1);
    history->MoveFirst();
    // The serial is negative because 01/01/1800 lies 36522 days before 30/12/1899, the day counted
    // as 0.
    EXPECT_EQ(vb::CDate(history->Fields(Variant("dat_iniz_validita")).Value()).serial, -36522);
    EXPECT_EQ(vb::CDate(history->Fields(Variant("dat_fine_validita")).Value()).serial, kOpenEnd);
    EXPECT_EQ(vb::textOf(history->Fields(Variant("des_ragsoc")).Value()), "Nuova");
    EXPECT_EQ(vb::textOf(history->Fields(Variant("ind_sesso")).Value()), "F");
}

TEST_P(Save, TheSubjectsOwnStepsOnTheRowContactsAndTheCrmSwitches) {
    const char* guid = "{00000000-0000-0000-0000-0000000000F1}";
    raw().execute("UPDATE CA_ANAGRAFICHE SET guid_prospect = ?, des_indir_fis = 'Fiscale', des_indir_res = 'Residenza'",
                  std::vector<Variant>{Variant(guid)});
    // The bag holds the parameters given to the correlation in this case, as name and value pairs.
    // The first row leaves it empty, so it runs with neither switch set.
    struct Case {
        const char* what;
        const char* domDiverso;
        std::vector<std::pair<const char*, Variant>> bag;
        bool saved;
        const char* fiscal;  // des_indir_fis after the save
    } cases[] = {
        {"a different fiscal domicile stays", "1", {}, true, "Fiscale"},
        {"the fiscal domicile is the residence", "0", {{"Par_GestCRM", Variant("0")}}, true, "Residenza"},
        {"CRM on but the prospect update switched off", "1",
         {{"Par_GestCRM", Variant("1")}, {"Par_AggiornaCA_PROSPECT", Variant(false)}}, true, "Fiscale"},
        {"CRM on: the linked prospect takes the subject and the save goes on", "0",
         {{"Par_GestCRM", Variant("1")}}, true, "Residenza"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes what the previous save wrote to the contacts. Without clearing guid_prospect, the
        // count of linked contacts below would already be met by the case before.
        raw().execute("UPDATE CA_CONTATTI SET cod_anagra = '000001', guid_prospect = NULL", {});
        raw().execute("UPDATE CA_ANAGRAFICHE SET des_indir_fis = 'Fiscale'", {});
        obj_ = newCorrelation();
        corr_ = typed(obj_);
        // A new parameter object for each case, so a switch set by one case cannot reach the next.
        // It must be in bag_ before save runs, because save passes bag_ on to Salva.
        Variant bag(CreateObject("ORVObjectParam.clsParametriManager"));
        for (const auto& [key, value] : c.bag) {
            std::vector<Variant> put{Variant(key), value};
            call(bag, "ImpostaValore", put);
        }
        bag_ = bag;
        Variant array = readOk();
        set(rs(array, 0), "ind_dom_diverso", Variant(c.domDiverso));
        auto contacts = rs(array, 2);
        contacts->MoveFirst();
        set(contacts, "cod_anagra", Variant("000009"));  // a contact carrying another subject's code
        Variant errori, warning;
        save(array, k8175, errori, warning);
        EXPECT_EQ(entryCount(errori) == 0, c.saved) << vb::CStr(entryValue(errori, 1, 0));
        EXPECT_EQ(vb::textOf(scalar("SELECT des_indir_fis FROM CA_ANAGRAFICHE")), c.fiscal);
        if (c.saved) {
            // Both contacts must be back under 000001, so the foreign code 000009 was replaced by
            // the subject's own code and not written as it stood.
            EXPECT_EQ(count("CA_CONTATTI", "cod_anagra = '000001'"), 2);
            // The subject's prospect link is copied to both contacts, including the one the test
            // did not touch.
            EXPECT_EQ(count("CA_CONTATTI", "guid_prospect = '" + std::string(guid) + "'"), 2);
        } else {
            EXPECT_EQ(count("CA_CONTATTI", "guid_prospect IS NULL"), 2);
        }
        bag_ = Variant::nothing();
    }
}

// The start date S decides what happens to the open period, here starting on P = 43905. With S =
// 01/03/2021, serial 44256, the old period ends at 44255 and a new one runs from 44256 to 402133.
// With S = 01/01/2019, before P, no period is added and the start stays P. A cleared S moves the
// open start to 01/01/1800, which is refused if an older period exists, since that one would have
// to end before it begins.
TEST_P(Save, HistoryPeriodsFollowTheSubjectsStartDate) {
    auto serial = [](int y, int m, int d) { return vb::DateSerial(y, m, d).serial; };
    // The stored history is two adjoining periods: a closed one from 40179 (01/01/2010) to P - 1,
    // and an open one from P to kOpenEnd.
    const double P = 43905;  // 15/03/2020, the stored start
    struct Case {
        const char* what;
        Variant start;
        // When true, flg_pers_fis is not set, and the period with the new data must hold "0" for
        // ind_sesso although the subject was given "M".
        bool legalPerson;
        // (start, end) of every period after the save, latest end first
        std::vector<std::pair<double, double>> periods;
        // 0 means that no period takes the new data: no period in the table starts on serial 0, so
        // the comparison below never matches.
        double current;  // the start of the period holding the new data
        // 1: only closed periods stored; 2: the caller adds an open period starting on S; 3: only the open period stored
        int setup = 0;
        const char* refusal = nullptr;  // the save's one error, when the history cannot be chained
    } cases[] = {
        {"start unchanged: the open period's data change", Variant(Date{P}), false,
         {{P, kOpenEnd}, {40179, P - 1}}, P},
        {"start moved later: the open period closes the day before", Variant(Date{serial(2021, 3, 1)}), false,
         {{serial(2021, 3, 1), kOpenEnd}, {P, serial(2021, 2, 28)}, {40179, P - 1}}, serial(2021, 3, 1)},
        {"a start on the first of January closes on the last of December", Variant(Date{serial(2021, 1, 1)}), false,
         {{serial(2021, 1, 1), kOpenEnd}, {P, serial(2020, 12, 31)}, {40179, P - 1}}, serial(2021, 1, 1)},
        {"start moved earlier: the open period keeps its start", Variant(Date{serial(2019, 1, 1)}), false,
         {{P, kOpenEnd}, {40179, P - 1}}, P},
        {"start cleared: the open period starts 01/01/1800", Variant(Null{}), true, {{-36522, kOpenEnd}}, -36522, 3},
        // The open period would start 01/01/1800 and the older one end before it begins: nothing is saved.
        {"start cleared with an older period: refused, the history as stored", Variant(Null{}), true,
         {{P, kOpenEnd}, {40179, P - 1}}, 0, 0,
         "Il periodo di validità dal 01/01/2010 al 14/03/2020 non si concatena con il periodo dal 01/01/1800 al "
         "31/12/3000: terminerebbe il 31/12/1799, prima di iniziare"},
        {"only closed periods and a start not later: nothing changes", Variant(Date{P}), false, {{40179, P - 1}}, 0,
         1},
        {"two open periods, the caller's starting on S: it takes the data, no row is added",
         Variant(Date{serial(2021, 3, 1)}), false,
         {{serial(2021, 3, 1), kOpenEnd}, {P, serial(2021, 2, 28)}, {40179, P - 1}}, serial(2021, 3, 1), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The tables are emptied and the subject is added again for each case, because a save
        // rewrites the very periods the next case starts from.
        raw().execute("DELETE FROM CA_ANAGRAFICHE", {});
        raw().execute("DELETE FROM CA_ANAGRAFICHE_STO", {});
        raw().execute("DELETE FROM CA_CONTATTI", {});
        raw().execute("DELETE FROM CA_DELEG_INTRA", {});
        addSubject("000001");
        // The open period carries the name Rossi and the closed one the name "prima", so the name
        // picks out which of the two is removed.
        if (c.setup == 1) raw().execute("DELETE FROM CA_ANAGRAFICHE_STO WHERE dat_fine_validita > dat_iniz_validita AND "
                                        "des_ragsoc = 'Rossi'", {});
        // With the closed period gone, a cleared start has nothing older to collide with. The
        // refused case has the same start but keeps that period.
        if (c.setup == 3) raw().execute("DELETE FROM CA_ANAGRAFICHE_STO WHERE des_ragsoc = 'prima'", {});
        obj_ = newCorrelation();
        corr_ = typed(obj_);
        Variant array = readOk();
        auto subject = rs(array, 0);
        // The caller's own row starts on S and is open, like the stored one. Three periods are
        // expected and not four: this row takes the subject's data over its "del chiamante", and
        // the stored one closes on 28/02/2021.
        if (c.setup == 2) {
            auto h = rs(array, 1);
            h->AddNew();
            set(h, "cod_anagra", Variant("000001"));
            set(h, "dat_iniz_validita", c.start);
            set(h, "dat_fine_validita", Variant(Date{kOpenEnd}));
            set(h, "des_ragsoc", Variant("del chiamante"));
            h->Update();
        }
        set(subject, "dat_iniz_validita", c.start);
        set(subject, "des_ragsoc", Variant("Nuovi dati"));
        set(subject, "ind_sesso", Variant("M"));
        if (!c.legalPerson) set(subject, "flg_pers_fis", Variant("1"));
        Variant errori, warning;
        save(array, k8175, errori, warning);
        if (c.refusal) {
            ASSERT_EQ(entryCount(errori), 1);
            EXPECT_EQ(vb::CStr(entryValue(errori, 1, 0)), c.refusal);
            // The refusal concerns the history, yet the subject row must be unchanged too.
            EXPECT_EQ(ragsoc(), "Rossi");
        } else {
            ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
        }
        // Reads the periods again and does not use what the save returned, so the check is on the
        // stored rows. It runs for the refused case as well, whose history must be as it was.
        auto history = rs(readOk(), 1);
        std::vector<std::pair<double, double>> got;
        for (history->MoveFirst(); !history->Eof(); history->MoveNext()) {
            const double s = vb::CDate(history->Fields(Variant("dat_iniz_validita")).Value()).serial;
            got.emplace_back(s, vb::CDate(history->Fields(Variant("dat_fine_validita")).Value()).serial);
            const std::string name = vb::textOf(history->Fields(Variant("des_ragsoc")).Value());
            if (s == c.current) {
                EXPECT_EQ(name, "Nuovi dati");
                EXPECT_EQ(vb::textOf(history->Fields(Variant("ind_sesso")).Value()), c.legalPerson ? "0" : "M");
            } else if (s == 40179) {
                EXPECT_EQ(name, "prima");  // a closed period is never rewritten
            }
        }
        // Compares the number of periods and their order along with the dates, so an extra row or
        // a missing one fails here.
        EXPECT_EQ(got, c.periods);
    }
}

// The batch write's optimistic check through the subject correlation: a
// change is refused when a column it changes no longer holds the value read,
// and the refusal leaves every table of the save as the other user left it.
TEST_P(Save, AChangeToAColumnAnotherUserChangedSinceTheReadIsRefused) {
    // The table numbers are places in the record's array: 0 is the subject, 2 the contacts.
    struct Case {
        const char* what;
        int32_t table;            // where the other user changed a column first
        const char* theirColumn;  // they change it to "Loro"
        int32_t myTable;
        const char* myColumn;     // I change it to "Mia"
        bool myName;              // and the subject's name to "Mio", written before the refused row
    } cases[] = {
        {"the name they changed", 0, "des_ragsoc", 0, "des_ragsoc", false},
        {"a contact's name they changed", 2, "des_nome", 2, "des_nome", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Three values are restored because a save of the subject's name also changes the open
        // history period, which is picked out here by its end date.
        raw().execute("UPDATE CA_ANAGRAFICHE SET des_ragsoc = 'Rossi'", {});
        raw().execute("UPDATE CA_ANAGRAFICHE_STO SET des_ragsoc = 'Rossi' WHERE dat_fine_validita = ?",
                      std::vector<Variant>{Variant(Date{kOpenEnd})});
        raw().execute("UPDATE CA_CONTATTI SET des_nome = 'Bruno' WHERE des_cogn = 'Alfa'", {});
        // Both records are read before either is saved. That makes mine out of date once theirs is
        // stored; a read after their save would hold "Loro", and there would be no conflict.
        Variant mine = readOk(), theirs = readOk();
        set(rs(theirs, c.table), c.theirColumn, Variant("Loro"));
        Variant errori, warning;
        save(theirs, k8175, errori, warning);
        ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));

        // This change to the name would be valid by itself. Finding Rossi afterwards shows that a
        // row written before the refused contact is taken back too.
        if (c.myName) set(rs(mine, 0), "des_ragsoc", Variant("Mio"));
        set(rs(mine, c.myTable), c.myColumn, Variant("Mia"));
        // Emptied so that the single entry expected below can only come from the second save.
        errori = Variant();
        warning = Variant();
        save(mine, k8175, errori, warning);
        const std::string contact =
            vb::textOf(scalar("SELECT des_nome FROM CA_CONTATTI WHERE des_cogn = 'Alfa' AND cod_anagra = '000001'"));
        const std::string history = vb::textOf(scalar("SELECT des_ragsoc FROM CA_ANAGRAFICHE_STO WHERE dat_fine_validita = ?",
                                                {Variant(Date{kOpenEnd})}));
        ASSERT_EQ(entryCount(errori), 1);
        EXPECT_EQ(entryValue(errori, 0, 0).asLong(), db::dberr::RowChanged);
        // Their change stands, and nothing of mine was written.
        EXPECT_EQ(ragsoc(), c.table == 0 ? "Loro" : "Rossi");
        // In the first case their save copied "Loro" into the open period; in the second the name
        // was never changed, so the period still says Rossi.
        EXPECT_EQ(history, c.table == 0 ? "Loro" : "Rossi");
        EXPECT_EQ(contact, c.table == 2 ? "Loro" : "Bruno");
    }
}

TEST_P(Save, PublicSalvaTakesANonArrayWarningAsAnEmptyListAndKeepsTheArgumentsAfterAnEarlyFailure) {
    Variant array = readOk();
    // Four variables of their own, passed by reference: the call can replace the recordset in each
    // one, while the array keeps the originals to compare with.
    Variant m(rs(array, 0)), h(rs(array, 1)), c(rs(array, 2)), d(rs(array, 3));
    rs(array, 0)->Fields(Variant("des_ragsoc")).setValue(Variant("Verdi"));
    Variant warning("not a list"), gestVal = Variant::nothing();
    std::vector<Variant> args{Variant::byRef(tx_), Variant::byRef(m), Variant::byRef(h), Variant::byRef(c),
                              Variant::byRef(d), Variant(false), Variant(k8175), Variant::byRef(warning), gestVal,
                              info_};
    // This public form returns the error list as its result, unlike the interface, which fills an
    // argument.
    Variant errori = call(obj_, "Salva", args);
    EXPECT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    EXPECT_EQ(ragsoc(), "Verdi");
    EXPECT_NE(m.asObject<ado::Recordset>().get(), rs(array, 0).get());  // the re-read subject
    EXPECT_EQ(d.asObject<ado::Recordset>().get(), rs(array, 3).get());  // nothing to write: the caller's own

    // A user without the modify right: the save fails before its arrays exist.
    raw().execute("DELETE FROM SY_ABILITAZIONI", {});
    grant("CAGSANAG", "L");
    Variant obj = newCorrelation();
    // Keeps a second reference to the recordset m holds now, to show after the failed call that m
    // still refers to the same object.
    Variant before = m;
    m.asObject<ado::Recordset>()->Fields(Variant("des_ragsoc")).setValue(Variant("Gialli"));
    // The same argument list serves again. It refers to the variables by reference, so the call
    // sees m with the new name and the warning as the first call left it.
    errori = call(obj, "Salva", args);
    ASSERT_EQ(entryCount(errori), 1);
    EXPECT_EQ(entryValue(errori, 0, 0).asLong(), kNoModify);
    EXPECT_EQ(m.asObject<ado::Recordset>().get(), before.asObject<ado::Recordset>().get());
    EXPECT_TRUE(c.holdsObject());
    EXPECT_EQ(ragsoc(), "Verdi");
}

TEST_P(Save, DocumentArchiveEntriesOfASaveAndADelete) {
    raw().execute("INSERT INTO SY_MODULI_ATTIVI (cod_modulo, flg_attivo) VALUES ('DOCUMENTALE', '1')", {});
    {  // the system information learns the company's modules
        Variant util(CreateObject("ORVUtilitaAppMTS.clsUtilitaAppMTS"));
        std::vector<Variant> a{Variant::byRef(info_), Variant::byRef(tx_), Variant::missing()};
        call(util, "ValorizzaInfoSystem", a);
        // Set after the system information is filled, so the test's user stands whatever that call
        // wrote there.
        letProperty(info_, "CodUtente", Variant(kUser));
    }
    Variant array = readOk();
    std::vector<Variant> args{Variant::byRef(tx_), info_, Variant::byRef(array), Variant::byRef(bag_),
                              Variant(), Variant::missing()};
    // Called twice with the same record: each call must add an entry with an identifier of its own
    // and not reuse the first.
    Variant id1 = call(obj_, "Documentale_Inserisci_DO_ELABORAZIONI_GenericArchive", args);
    Variant id2 = call(obj_, "Documentale_Inserisci_DO_ELABORAZIONI_GenericArchive", args);
    // A GUID in braces: 32 digits, 4 hyphens and 2 braces make 38 characters.
    EXPECT_EQ(vb::CStr(id1).size(), 38u);
    EXPECT_NE(vb::CStr(id1), vb::CStr(id2));
    EXPECT_EQ(count("DO_ELABORAZIONI", "ind_operazione = '0'"), 2);
    // Called inside an activation, as a caller activated per call runs it.
    {
        complus::ActivationScope scope(obj_.asUnknown());
        scope.run([&] { id2 = call(obj_, "Documentale_Inserisci_DO_ELABORAZIONI_GenericArchive", args); });
    }
    EXPECT_EQ(vb::CStr(id2).size(), 38u);
    // Takes out the third entry, leaving two. The save below adds one, which gives the 3 counted
    // after it.
    raw().execute("DELETE FROM DO_ELABORAZIONI WHERE guid_elaborazione = ?", std::vector<Variant>{id2});

    rs(array, 0)->Fields(Variant("des_ragsoc")).setValue(Variant("Verdi"));
    Variant errori, warning;
    array = save(array, k8175, errori, warning);
    ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    EXPECT_EQ(count("DO_ELABORAZIONI", "ind_operazione = '0'"), 3);
    array = readOk();
    corr_->Cancella(tx_, array, false, errori, warning, info_, true, bag_);
    ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    // The delete leaves an entry of its own, told apart from those of the save by ind_operazione.
    EXPECT_EQ(count("DO_ELABORAZIONI", "ind_operazione = '3'"), 1);
}

TEST_P(Save, DeleteRemovesEveryTableAndUnlinksTheProspect) {
    const char* guid = "{00000000-0000-0000-0000-0000000000F1}";
    raw().execute("INSERT INTO CA_PROSPECT (guid_prospect, cod_anagra, des_ragsoc) VALUES (?, '000001', 'Rossi')",
                  std::vector<Variant>{Variant(guid)});
    raw().execute("UPDATE CA_ANAGRAFICHE SET guid_prospect = ?", std::vector<Variant>{Variant(guid)});
    // Added after the update above, which has no condition, so only 000001 is linked to the
    // prospect. This second subject must keep all its rows through every case.
    addSubject("000002");
    // The order of the rows matters: the two refused deletes come first, because the last one
    // removes the subject that every case reads.
    struct Case {
        const char* what;
        const char* rights;
        const char* hook;
        HookAction action;
        bool deleted;
        int32_t error;
        bool copiesBack;
        const char* vote;
    } cases[] = {
        {"without the delete right", "LMI", "", HookAction::None, false, kNoDelete, false, ""},
        {"the before-delete hook adds an error", "LMIC", "PrimaDiCancella", HookAction::Error, false,
         PlugInScript::kError, true, "SetAbort"},
        {"deleted", "LMIC", "", HookAction::None, true, 0, false, "SetComplete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rights are granted before the correlation is created, so the new object meets them
        // from the start.
        grant("CAGSANAG", c.rights);
        PlugInScript::current().reset();
        if (*c.hook) PlugInScript::current().actions[c.hook] = c.action;
        obj_ = newCorrelation();
        corr_ = typed(obj_);
        Variant array = readOk();
        auto subject = rs(array, 0);
        complus::clearVoteLog();
        Variant errori, warning;
        {
            complus::ActivationScope scope(obj_.asUnknown());
            scope.run([&] { corr_->Cancella(tx_, array, false, errori, warning, info_, true, bag_); });
        }
        for (const char* table : {"CA_ANAGRAFICHE", "CA_ANAGRAFICHE_STO", "CA_CONTATTI", "CA_DELEG_INTRA"}) {
            // The rows one subject starts with: one of its own and two in each of the other three
            // tables. For 000002 the same numbers must hold even after the delete.
            const int64_t kept = std::string(table) == "CA_ANAGRAFICHE" ? 1 : 2;
            EXPECT_EQ(count(table, "cod_anagra = '000001'"), c.deleted ? 0 : kept) << table;
            EXPECT_EQ(count(table, "cod_anagra = '000002'"), kept) << table;
        }
        // The prospect itself is never deleted. A delete only empties its cod_anagra, and a
        // refused one leaves the link in place.
        EXPECT_EQ(count("CA_PROSPECT"), 1);
        EXPECT_EQ(count("CA_PROSPECT", "cod_anagra IS NULL"), c.deleted ? 1 : 0);
        if (c.error) {
            ASSERT_GE(entryCount(errori), 1);
            EXPECT_EQ(entryValue(errori, 0, 0).asLong(), c.error);
        } else {
            EXPECT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
        }
        ASSERT_TRUE(rs(array, 0));
        // Copies come back only when the hook refuses the delete. Without the right, and after a
        // successful delete, the array still holds the caller's own subject.
        EXPECT_EQ(rs(array, 0).get() != subject.get(), c.copiesBack);
        if (*c.vote) {
            EXPECT_EQ(lastVote(), c.vote);
        }
    }
    // A master recordset without rows: nothing happens and no error.
    Variant errori, warning;
    Variant empty = corr_->Leggi(tx_, keys("nessuno"), info_, errori, warning, true, bag_, false);
    corr_->Cancella(tx_, empty, false, errori, warning, info_, true, bag_);
    EXPECT_EQ(entryCount(errori), 0);
    // The one row left is 000002, as 000001 went in the last case.
    EXPECT_EQ(count("CA_ANAGRAFICHE"), 1);
}

// Runs each test once per engine, so the expected values must hold on both.
INSTANTIATE_TEST_SUITE_P(Engines, Save, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
