// The subject-history table object on both engines: the chaining of validity periods on every save (gap, overlap,
// leap year, an end already right, whole days, Null ends, deleted rows), the
// histories it cannot make whole refused with nothing written, the
// status-table column of a writing save, and the row valid at a date with its
// bounds, gaps, inactive rows, the trace line of a failed read and the
// connection handed back closed.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"
#include "suite/interfaces/business_object.h"
#include "suite/interfaces/database_service.h"
#include "tests/masterdata/tables/save_actions.h"
#include "tests/support/db_fixture.h"
#include "tests/support/error_lists.h"

namespace orv::test {
namespace {

// The fixture creates the object by this ProgID, and the trace line of a failed read begins with
// the same text, so a change here also has to reach the literals in the failed-read tests.
constexpr const char* kProgId = "ORVBGAnag.clsBtCA_ANAGRAFICHE_STO";

Date day(int y, int m, int d) { return vb::DateSerial(y, m, d); }
// A Date's serial counts days, with the time as a fraction, so adding the two serials gives a
// moment: 15:30 adds about 0.6458 to the serial of its day.
Date at(int y, int m, int d, int h, int n) { return Date{day(y, m, d).serial + vb::TimeSerial(h, n, 0).serial}; }
// The end date that marks the open period. The expected error texts spell it as 31/12/3000, so the
// two must change together.
const Date kOpen = day(3000, 12, 31);

struct Period {
    Date start;
    Variant end;  // a Date, or Null
    // "1" is an active row and "0" an inactive one. The default lets a case name the state just
    // where it matters.
    const char* stato = "1";
};

// Rows go in by plain SQL, are read and saved through the object, and are checked by plain SQL
// again, so the object's own reading never vouches for its writing.
class History : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone. Without this check
        // the lines below would run on a database that was never set up.
        if (HasFatalFailure()) return;
        createTables({"CA_ANAGRAFICHE_STO", "SY_MESSAGGI", "SY_TRACE", "SY_REGOLE_VALIDAZIONE"});
        tx_ = newTransaction();
        bo_ = CreateObjectAs<IBusinessObject>(kProgId);
    }

    // Goes straight to the table, past the object, so a history can be stored with gaps, overlaps
    // or Null ends exactly as a case needs it.
    void insert(const std::string& code, const Period& p, const Variant& statoLib = Variant(Null{})) {
        raw().execute(
            "INSERT INTO CA_ANAGRAFICHE_STO (cod_anagra, dat_iniz_validita, dat_fine_validita, ind_stato_onoff, "
            "cod_stato_lib, prg_net) VALUES (?, ?, ?, ?, ?, 0)",
            std::vector<Variant>{Variant(code), Variant(p.start), p.end, Variant(p.stato), statoLib});
    }
    // Rows come back by ascending start. The tests rely on that order when they use MoveLast to
    // reach the newest period.
    Ref<ado::Recordset> read(const std::string& code) {
        Variant none = Variant::missing(), errori = Variant::missing(), warning = Variant::missing();
        Variant params(SafeArray::of({Variant(code)}));
        return bo_->LeggiRecords(tx_, bo_->SQLDefault(bag_) + "WHERE cod_anagra = ? ORDER BY dat_iniz_validita", none,
                                 params, errori, warning, true, bag_);
    }
    // The errors come back through errori, which stays Empty when the save has none. The returned
    // recordset is checked separately by the tests that care which object it is.
    Ref<ado::Recordset> save(const Ref<ado::Recordset>& rs, int32_t action, Variant& errori) {
        Variant warning, none = Variant::missing();
        return bo_->Salva(tx_, rs, errori, action, warning, none, none, true, none, "", bag_);
    }
    // The stored end of a period, Null when empty.
    Variant storedEnd(const std::string& code, Date start) {
        // The CDate below turns the value read into a Date, so its debugString can be compared
        // with that of an expected Date. Null is passed through first, because it has no date to
        // convert to.
        Variant v = scalar("SELECT dat_fine_validita FROM CA_ANAGRAFICHE_STO WHERE cod_anagra = ? AND "
                           "dat_iniz_validita = ?",
                           {Variant(code), Variant(start)});
        return v.isNull() ? v : Variant(vb::CDate(v));
    }
    // Calls the method by name through dispatch, as a late-bound caller would, with the
    // transaction variant passed by reference.
    Ref<ado::Recordset> validAt(const std::string& code, const Variant& when) {
        Variant obj(query<IUnknown>(bo_));
        std::vector<Variant> args{Variant::byRef(tx_), Variant::nothing(), Variant(code), when};
        Variant r = call(obj, "LeggiStoricoAnagrafica", args);
        // Nothing becomes a null Ref, which the tests read as a failed read. A date with no valid
        // row gives a recordset without rows instead, so the two outcomes stay apart.
        return r.isNothing() ? Ref<ado::Recordset>{} : r.asObject<ado::Recordset>();
    }

    // The same tx_ goes to the reads, the saves and the connection calls of a test, which is what
    // lets a test see how the object leaves the connection.
    Variant tx_, bag_ = Variant::nothing();
    Ref<IBusinessObject> bo_;
};

// Periods as stored (start order), the ends after a writing save, in the same order.
struct ChainCase {
    const char* name;
    std::vector<Period> periods;
    // Matched to periods by index, so it needs one entry for every period, including those whose
    // end does not change.
    std::vector<Variant> ends;
};

// An older period must end on the day before the next start. With a next start of 1 March 2024
// that is 29 February 2024, whether the stored end was later (an overlap) or earlier (a gap). The
// newest period keeps its end, even when it is the sole row and is not open.
TEST_P(History, AWritingSaveChainsThePeriodsByWholeDays) {
    const Variant null{Null{}};
    const std::vector<ChainCase> cases = {
        {"older ends the day before the newer begins",
         {{day(2020, 1, 1), Variant(day(2022, 12, 31))}, {day(2021, 7, 1), Variant(kOpen)}},
         {Variant(day(2021, 6, 30)), Variant(kOpen)}},
        {"leap year",
         {{day(2020, 1, 1), Variant(day(2023, 12, 31))}, {day(2024, 3, 1), Variant(kOpen)}},
         {Variant(day(2024, 2, 29)), Variant(kOpen)}},
        {"already chained",
         {{day(2020, 1, 1), Variant(day(2023, 12, 31))}, {day(2024, 1, 1), Variant(kOpen)}},
         {Variant(day(2023, 12, 31)), Variant(kOpen)}},
        {"a gap and an overlap",
         {{day(2020, 1, 1), Variant(day(2020, 6, 30))},
          {day(2021, 1, 1), Variant(day(2022, 3, 31))},
          {day(2022, 1, 1), Variant(kOpen)}},
         {Variant(day(2020, 12, 31)), Variant(day(2021, 12, 31)), Variant(kOpen)}},
        // Whole days: an end late on the day before the next start is chained
        // already; a start with a time gives an end at midnight.
        {"an end with a time of day on the day before",
         {{day(2020, 1, 1), Variant(at(2023, 12, 31, 15, 30))}, {day(2024, 1, 1), Variant(kOpen)}},
         {Variant(at(2023, 12, 31, 15, 30)), Variant(kOpen)}},
        {"a start with a time of day",
         {{day(2020, 1, 1), Variant(day(2023, 6, 30))}, {at(2024, 1, 1, 10, 0), Variant(kOpen)}},
         {Variant(day(2023, 12, 31)), Variant(kOpen)}},
        {"a Null end stays Null",
         {{day(2020, 1, 1), null}, {day(2022, 1, 1), Variant(kOpen)}},
         {null, Variant(kOpen)}},
        {"one row",
         {{day(2020, 1, 1), Variant(day(2020, 5, 5))}},
         {Variant(day(2020, 5, 5))}},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one table, so each takes its own code from its position: S0, S1 and so
        // on. The subtraction needs c to be a reference into the vector; a copy would give a
        // meaningless index.
        const std::string code = "S" + std::to_string(&c - cases.data());
        for (const auto& p : c.periods) insert(code, p);
        Ref<ado::Recordset> rs = read(code);
        Variant errori;
        save(rs, kWrite, errori);
        EXPECT_TRUE(errori.isEmpty()) << errori.debugString();
        for (size_t i = 0; i < c.periods.size(); ++i) {
            SCOPED_TRACE(i);
            // Rows are found by their start, which the chaining leaves alone, so a row stays
            // reachable after its end has moved.
            EXPECT_EQ(storedEnd(code, c.periods[i].start).debugString(), c.ends[i].debugString());
        }
    }
}

// Histories the chaining cannot make whole: the save writes nothing and its
// one entry names the period that does not fit and the one it meets.
TEST_P(History, AHistoryTheChainingCannotMakeWholeIsOneErrorAndNothingWritten) {
    // In the first case the rows by descending end are the open period, 2010 to 2021, then the
    // added 2012 period. The last would have to end the day before 01/01/2010, that is 31/12/2009,
    // which lies before its own start, so the whole save is refused.
    struct Case {
        const char* name;
        std::vector<Period> stored;
        // The caller's change: a period added, or the end of the period starting on `start` changed.
        Period change;
        // True adds change as a new row. False looks for the stored row with the same start and
        // replaces its end.
        bool added;
        // Compared whole, so the order of the two periods in the message and the date format are
        // part of what is tested.
        const char* entry;
    } cases[] = {
        {"a period inside an older one would end before it begins",
         {{day(2010, 1, 1), Variant(day(2021, 2, 28))}, {day(2021, 3, 1), Variant(kOpen)}},
         {day(2012, 1, 1), Variant(day(2012, 12, 31))}, true,
         "Il periodo di validità dal 01/01/2012 al 31/12/2012 non si concatena con il periodo dal 01/01/2010 al "
         "28/02/2021: terminerebbe il 31/12/2009, prima di iniziare"},
        {"a period after the open period's start",
         {{day(2021, 3, 1), Variant(kOpen)}},
         {day(2022, 1, 1), Variant(day(2022, 12, 31))}, true,
         "Il periodo di validità dal 01/01/2022 al 31/12/2022 si sovrappone al periodo aperto dal 01/03/2021 al "
         "31/12/3000"},
        {"an added period reaching into the open period is not cut",
         {{day(2021, 3, 1), Variant(kOpen)}},
         {day(2020, 6, 1), Variant(day(2021, 5, 31))}, true,
         "Il periodo di validità dal 01/06/2020 al 31/05/2021 si sovrappone al periodo aperto dal 01/03/2021 al "
         "31/12/3000"},
        {"the open period closed with no other left",
         {{day(2010, 1, 1), Variant(day(2021, 2, 28))}, {day(2021, 3, 1), Variant(kOpen)}},
         {day(2021, 3, 1), Variant(day(2021, 6, 30))}, false,
         "Il periodo di validità dal 01/03/2021 al 30/06/2021 prende il posto del periodo aperto dal 01/03/2021 al "
         "31/12/3000: la storia resterebbe senza periodo aperto"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string code = "R" + std::to_string(&c - cases);
        for (const auto& p : c.stored) insert(code, p);
        Ref<ado::Recordset> rs = read(code);
        if (c.added) {
            rs->AddNew();
            rs->Fields("cod_anagra").setValue(Variant(code));
            rs->Fields("dat_iniz_validita").setValue(Variant(c.change.start));
        } else {
            // The loop has no test for the end of the rows, so a case that changes a period must
            // give a start that is among its stored ones.
            for (rs->MoveFirst(); vb::CDate(rs->Fields("dat_iniz_validita").Value()).serial != c.change.start.serial;)
                rs->MoveNext();
        }
        // Both branches leave the wanted row current, the added one or the one found, so this sets
        // the end of either.
        rs->Fields("dat_fine_validita").setValue(c.change.end);
        // Update completes the edit in the recordset; the table is not touched until the save.
        rs->Update();
        rs->MoveFirst();
        Variant errori;
        save(rs, kWrite, errori);
        // Fatal, because the next line reads the first entry and needs it to exist.
        ASSERT_EQ(entryCount(errori), 1);
        EXPECT_EQ(vb::CStr(entryValue(errori, 1, 0)), c.entry);
        // Nothing written: the stored periods as they were.
        EXPECT_EQ(vb::CLng(scalar("SELECT COUNT(*) FROM CA_ANAGRAFICHE_STO WHERE cod_anagra = ?", {Variant(code)})),
                  static_cast<int32_t>(c.stored.size()));
        // The row count would miss a changed end, and the last case adds no row at all, so the
        // stored ends are compared too.
        for (const auto& p : c.stored) EXPECT_EQ(storedEnd(code, p.start).debugString(), p.end.debugString());
    }
}

// Had the deleted 2022 period still counted, the 2020 period would have been stretched to
// 31/12/2021. Its end staying at 31/12/2020 shows that the row was left out.
TEST_P(History, DeletedRowsTakeNoPartInTheChaining) {
    insert("S", {day(2020, 1, 1), Variant(day(2020, 12, 31))});
    insert("S", {day(2022, 1, 1), Variant(kOpen)});
    Ref<ado::Recordset> rs = read("S");
    rs->MoveLast();
    rs->Delete();  // the newest period
    // Moves off the deleted row onto a live one. Left past the last row, the recordset would not
    // be chained and the test would prove nothing.
    rs->MoveFirst();
    Variant errori;
    save(rs, kWrite, errori);
    EXPECT_TRUE(errori.isEmpty()) << errori.debugString();
    EXPECT_EQ(storedEnd("S", day(2020, 1, 1)).debugString(), Variant(day(2020, 12, 31)).debugString());
    EXPECT_EQ(vb::CLng(scalar("SELECT COUNT(*) FROM CA_ANAGRAFICHE_STO WHERE dat_iniz_validita = ?",
                              {Variant(day(2022, 1, 1))})),
              0);
}

TEST_P(History, ACheckOnlySaveChainsTheCallersRowsAndWritesNothing) {
    insert("S", {day(2020, 1, 1), Variant(day(2022, 12, 31))});
    insert("S", {day(2021, 7, 1), Variant(kOpen)});
    Ref<ado::Recordset> rs = read("S");
    // The caller shows only its changed row: the chaining works on every row all the same.
    rs->MoveLast();
    // Makes the newest row pending, so that the filter set next shows it and hides the older row,
    // the one whose end has to move.
    rs->Fields("des_note").setValue(Variant("changed"));
    rs->setFilter(ado::adFilterPendingRecords);
    Variant errori;
    Ref<ado::Recordset> result = save(rs, kCheckOnly, errori);
    // The caller gets its own recordset back, now holding the chained ends, not a fresh one.
    EXPECT_EQ(result.get(), rs.get());
    EXPECT_EQ(storedEnd("S", day(2020, 1, 1)).debugString(), Variant(day(2022, 12, 31)).debugString());
    // The chaining drops the caller's filter to reach the hidden row and does not put it back; 0
    // is ADO's value for no filter. The sort by descending end stays in place as well.
    EXPECT_EQ(rs->Filter().debugString(), Variant(int32_t{0}).debugString());
    EXPECT_EQ(rs->Sort(), "dat_fine_validita DESC");
    // With the ends descending, the last row is the older period. Its end is 30/06/2021 in the
    // recordset, the day before 1 July, while the table still holds 31/12/2022.
    rs->MoveLast();
    EXPECT_EQ(Variant(vb::CDate(rs->Fields("dat_fine_validita").Value())).debugString(),
              Variant(day(2021, 6, 30)).debugString());
}

// These periods overlap, so chaining would cut the older one to 30/06/2021. The unchanged end and
// the empty Sort both show that the position past the last row skips it.
TEST_P(History, ARecordsetAtEofIsNotChained) {
    insert("S", {day(2020, 1, 1), Variant(day(2022, 12, 31))});
    insert("S", {day(2021, 7, 1), Variant(kOpen)});
    Ref<ado::Recordset> rs = read("S");
    rs->MoveLast();
    rs->MoveNext();
    Variant errori;
    save(rs, kWrite, errori);
    EXPECT_TRUE(errori.isEmpty()) << errori.debugString();
    EXPECT_EQ(storedEnd("S", day(2020, 1, 1)).debugString(), Variant(day(2022, 12, 31)).debugString());
    EXPECT_EQ(rs->Sort(), "");
}

// With no row there is nothing to sort or chain, yet the save still returns a recordset and
// reports no error.
TEST_P(History, AnEmptyRecordsetWritesAnEmptyBatch) {
    Ref<ado::Recordset> rs = read("NONE");
    Variant errori;
    Ref<ado::Recordset> result = save(rs, kWrite, errori);
    EXPECT_TRUE(errori.isEmpty()) << errori.debugString();
    EXPECT_TRUE(result);
    EXPECT_EQ(rs->Sort(), "");
}

TEST_P(History, AnEmptyStartIsOneErrorAndNothingWritten) {
    insert("S", {day(2021, 7, 1), Variant(kOpen)});
    Ref<ado::Recordset> rs = read("S");
    rs->AddNew();
    rs->Fields("cod_anagra").setValue(Variant("S"));
    rs->Fields("dat_fine_validita").setValue(Variant(day(2030, 1, 1)));  // sorts first, its start empty
    // Puts the cursor on a row, since a recordset past its last row would skip the chaining and
    // with it the check of the start.
    rs->MoveFirst();
    Variant errori;
    Ref<ado::Recordset> result = save(rs, kWrite, errori);
    // A refused save hands back the caller's own recordset, so the pending changes are still there
    // to correct.
    EXPECT_EQ(result.get(), rs.get());
    // Entries run along the second dimension of the array, so equal bounds there mean exactly one.
    // The assertion is fatal because the next line needs an array.
    ASSERT_TRUE(errori.isArray());
    EXPECT_EQ(errori.asArray().ubound(2), errori.asArray().lbound(2));  // one entry
    EXPECT_EQ(vb::CLng(scalar("SELECT COUNT(*) FROM CA_ANAGRAFICHE_STO")), 1);
}

// The periods are already chained, so the status table is the change to look for: the row with a
// cod_stato_lib gets CA_ANAGRAFICHE, the row without one gets Null.
TEST_P(History, AWritingSaveSetsTheStatusTableFromCodStatoLib) {
    insert("S", {day(2020, 1, 1), Variant(day(2020, 12, 31))}, Variant("L1"));
    insert("S", {day(2021, 1, 1), Variant(kOpen)});
    // A known old value in both rows tells a column that was cleared from one that was never
    // written.
    raw().execute("UPDATE CA_ANAGRAFICHE_STO SET cod_tabella = 'OLD'", {});
    // Reads the column in start order. The starts differ and no other code is in the table, so the
    // start alone finds the row.
    auto tables = [&] {
        std::vector<std::string> out;
        for (Date start : {day(2020, 1, 1), day(2021, 1, 1)}) {
            Variant v = scalar("SELECT cod_tabella FROM CA_ANAGRAFICHE_STO WHERE dat_iniz_validita = ?",
                               {Variant(start)});
            out.push_back(v.isNull() ? "Null" : v.asString());
        }
        return out;
    };
    {
        Variant errori;  // no write bit: nothing marked
        save(read("S"), 0x2 | 0x100, errori);
        EXPECT_EQ(tables(), (std::vector<std::string>{"OLD", "OLD"}));
    }
    Variant errori;
    // Reads the rows afresh, so nothing left in the recordset of the earlier save can affect this
    // one.
    save(read("S"), kWrite, errori);
    EXPECT_TRUE(errori.isEmpty()) << errori.debugString();
    EXPECT_EQ(tables(), (std::vector<std::string>{"CA_ANAGRAFICHE", "Null"}));
}

// Without the chaining (the caller stands past its last row) the caller's filter
// of pending rows shows a deleted row: it takes no status table and is deleted.
TEST_P(History, ADeletedRowShownByTheCallersFilterIsWrittenAsADelete) {
    insert("S", {day(2020, 1, 1), Variant(day(2020, 12, 31))}, Variant("L1"));
    insert("S", {day(2021, 1, 1), Variant(kOpen)}, Variant("L1"));
    Ref<ado::Recordset> rs = read("S");
    rs->MoveLast();
    rs->Delete();
    // The deleted row is the one pending change, so it becomes the one visible row. Stepping past
    // it next leaves the cursor at the end, where the chaining is skipped and the filter survives.
    rs->setFilter(ado::adFilterPendingRecords);
    rs->MoveLast();
    rs->MoveNext();
    Variant errori;
    save(rs, kWrite, errori);
    EXPECT_TRUE(errori.isEmpty()) << errori.debugString();
    EXPECT_EQ(vb::CLng(scalar("SELECT COUNT(*) FROM CA_ANAGRAFICHE_STO")), 1);
}

TEST_P(History, TheRowValidAtADate) {
    // S1: two active periods with a gap; S2: the later-starting period is inactive;
    // S3: two active periods that overlap.
    insert("S1", {day(2020, 1, 1), Variant(day(2020, 12, 31))});
    insert("S1", {day(2021, 3, 1), Variant(kOpen)});
    insert("S2", {day(2020, 1, 1), Variant(day(2020, 12, 31))});
    // Both S2 periods cover 1 August 2020, but the one with the later start is inactive, which
    // hides the older active one from that date on.
    insert("S2", {day(2020, 7, 1), Variant(day(2020, 12, 31)), "0"});
    insert("S3", {day(2020, 1, 1), Variant(day(2020, 12, 31))});
    insert("S3", {day(2020, 6, 1), Variant(kOpen)});
    struct Case {
        const char* code;
        Variant when;
        // Empty stands for no row, which is why the comparison below branches on it before looking
        // at any field.
        Variant start;  // of the row returned; Empty: no row
    } cases[] = {
        {"S1", Variant(day(2020, 1, 1)), Variant(day(2020, 1, 1))},
        {"S1", Variant(day(2020, 12, 31)), Variant(day(2020, 1, 1))},
        {"S1", Variant(at(2020, 12, 31, 18, 0)), Variant(day(2020, 1, 1))},  // the last day, any hour
        {"S1", Variant(day(2021, 2, 1)), Variant()},                         // in the gap
        {"S1", Variant(day(2021, 3, 1)), Variant(day(2021, 3, 1))},
        {"S1", Variant(Date{0}), Variant(day(2021, 3, 1))},  // the zero date: the open period
        {"S2", Variant(day(2020, 3, 1)), Variant(day(2020, 1, 1))},
        {"S2", Variant(day(2020, 8, 1)), Variant()},  // the latest start is inactive: no older fallback
        {"S3", Variant(day(2020, 8, 1)), Variant(day(2020, 6, 1))},
        {"NONE", Variant(day(2020, 8, 1)), Variant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.when.debugString());
        Ref<ado::Recordset> rs = validAt(c.code, c.when);
        // A date without a valid row must still give a recordset; a null one would mean that the
        // read failed.
        ASSERT_TRUE(rs);
        if (c.start.isEmpty()) {
            // Eof and Bof true together mean that the recordset has no rows, not merely that the
            // cursor has run past them.
            EXPECT_TRUE(rs->Eof() && rs->Bof());
            continue;
        }
        ASSERT_FALSE(rs->Eof());
        // S3 on 1 August 2020 lies in two active periods, and still just the one with the later
        // start comes back.
        EXPECT_EQ(rs->RecordCount(), 1);
        EXPECT_EQ(Variant(vb::CDate(rs->Fields("dat_iniz_validita").Value())).debugString(), c.start.debugString());
    }
}

TEST_P(History, TheReadValidAtADateHandsTheConnectionBackClosed) {
    insert("S1", {day(2020, 1, 1), Variant(kOpen)});
    // Fatal, because the state of the connection says something about a successful read only if
    // the read succeeded.
    ASSERT_TRUE(validAt("S1", Variant(day(2020, 5, 1))));
    // The read opened the connection and closed it again: a new open is the opening one.
    Ref<IclsDB> db = newService().asObject<IclsDB>();
    int32_t mode = db->ApriCn(tx_, "");
    // A mode of 1 says that this call did the opening. Had the read left the connection open, this
    // call would not have been the opening one.
    EXPECT_EQ(mode, 1);
    db->ChiudiCn(tx_, mode);
}

TEST_P(History, AFailedReadValidAtADateGivesNoRecordsetAndATraceLine) {
    // Removing the table makes the query fail while SY_TRACE is still there to take the trace
    // line.
    raw().execute("DROP TABLE CA_ANAGRAFICHE_STO", {});
    Ref<ado::Recordset> rs;
    EXPECT_NO_THROW(rs = validAt("S1", Variant(day(2020, 5, 1))));
    EXPECT_FALSE(rs);
    Variant line = scalar("SELECT des_trace FROM SY_TRACE");
    ASSERT_TRUE(line.isString());
    // Stops at "error ", because the text after it depends on the engine: SQLite and PostgreSQL
    // word a missing table differently.
    EXPECT_NE(line.asString().find("ORVBGAnag.clsBtCA_ANAGRAFICHE_STO.LeggiStoricoAnagrafica: error "),
              std::string::npos)
        << line.asString();
}

// PostgreSQL refuses further statements in a transaction after one fails, until a rollback or a
// return to a savepoint. A failed read that left the transaction in that state would make the
// second insert and the commit fail.
TEST_P(History, AReadValidAtADateThatFailsInsideTheCallersTransactionLeavesItUsableAndTheTraceLineWritten) {
    raw().execute("DROP TABLE CA_ANAGRAFICHE_STO", {});
    Ref<IclsDB> db = newService().asObject<IclsDB>();
    int32_t mode = db->ApriCn(tx_, "");
    db->IniziaTransazione(tx_);
    // In this test the name is the SQL text and hides the fixture's insert method.
    const std::string insert = "INSERT INTO SY_MESSAGGI (num_messaggio, des_messaggio) VALUES (?, ?)";
    db->EseguiSQL(tx_, insert, Variant(SafeArray::of({Variant(int32_t{1}), Variant("before the read")})));
    EXPECT_FALSE(validAt("S1", Variant(day(2020, 5, 1))));
    // The caller goes on in its transaction and commits what it wrote around the read.
    EXPECT_NO_THROW(
        db->EseguiSQL(tx_, insert, Variant(SafeArray::of({Variant(int32_t{2}), Variant("after the read")}))));
    EXPECT_NO_THROW(db->TerminaTransazione(tx_, true));
    db->ChiudiCn(tx_, mode);
    // Both messages must be there: the first shows that the read did not roll back the caller's
    // earlier work, the second that the transaction still took statements.
    EXPECT_EQ(vb::CLng(scalar("SELECT COUNT(*) FROM SY_MESSAGGI")), 2);
    // Exactly one line, so the failure is neither lost with the caller's transaction nor traced
    // twice.
    EXPECT_EQ(vb::CLng(scalar("SELECT COUNT(*) FROM SY_TRACE WHERE des_trace LIKE '%LeggiStoricoAnagrafica: error %'")),
              1);
}

// Runs each TEST_P above once per engine, with engineName supplying the suffix of the test name. A
// new test written with TEST_P is covered on both without a change here.
INSTANTIATE_TEST_SUITE_P(Engines, History, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
