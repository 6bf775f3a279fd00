// The subject filler, created by ProgID, over real recordsets on both
// engines: where each operation type puts the master element (current row,
// a row found by its key, a new row), "UpdateInsert" on a new record without
// a code filled as an insertion, contacts, delegations and closed history
// periods in the rows of their keys, the elements it ignores, and an element that
// cannot be written reported once while the next one is still written. The
// owner correlation is a small stand-in that the owner's ProgID names while
// each test runs; it answers the subject's key lists and counts its instances.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/correlation/xml_filler.h"
#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/xml/dom_document.h"
#include "suite/interfaces/xml_manager.h"
#include "tests/support/db_fixture.h"
#include "tests/support/error_lists.h"
#include "tests/support/stand_in.h"

namespace orv::test {
namespace {

using framework::IXmlToARst;

// The owner's key lists, as the subject correlation gives them.
class TestOwner : public DispatchObject<TestOwner, IDispatch> {
public:
    static inline int instances = 0;
    static inline std::vector<std::string> asked;

    TestOwner() { ++instances; }
    static const ClassInfo& classInfo() {
        static const ClassInfo info =
            Members<TestOwner>("clsCrAnagrafiche", "",
                               guid("{F2A9C6E1-3D47-4B58-9E0A-61C8D3B75F92}"), guid("{0D84B3F5-92E6-4C1A-B7D8-3E5A6F09C214}"))
                .method("CampiPerFiltroDettagliDocumento",
                        {param("a_strNomeTabella", VarType::String), byRefParam("a_astrCampiChiave"),
                         byRefParam("a_astrTipoValoriChiave")},
                        VarType::Empty,
                        [](TestOwner&, CallArgs& a) {
                            const std::string table = a[0].asString();
                            asked.push_back(table);
                            std::vector<std::string> cols, types;
                            if (table == "CA_ANAGRAFICHE") cols = {"cod_anagra"}, types = {"V"};
                            if (table == "CA_ANAGRAFICHE_STO")
                                cols = {"cod_anagra", "dat_iniz_validita"}, types = {"V", "D"};
                            if (table == "CA_CONTATTI") cols = {"cod_anagra", "guid_contatto"}, types = {"V", "G"};
                            a[1] = Variant(SafeArray::ofStrings(cols));
                            a[2] = Variant(SafeArray::ofStrings(types));
                            return Variant();
                        })
                .build();
        return info;
    }
};

int32_t entries(const Variant& list) {
    const Variant& l = list.deref();
    return l.isArray() && l.asArray().dims() == 2 ? l.asArray().ubound(2) - l.asArray().lbound(2) + 1 : 0;
}

const char* const kTables[] = {"CA_ANAGRAFICHE", "CA_ANAGRAFICHE_STO", "CA_CONTATTI", "CA_DELEG_INTRA"};

// Elements the subject filler leaves alone, after the master element: the
// open history period and one without an end, which the save makes itself,
// and a name in another case.
const std::string kIgnored =
    "<CA_ANAGRAFICHE_STO><cod_anagra>A1</cod_anagra><dat_iniz_validita>2020-01-01</dat_iniz_validita>"
    "<dat_fine_validita>3000-12-31</dat_fine_validita><des_ragsoc>changed</des_ragsoc></CA_ANAGRAFICHE_STO>"
    "<CA_ANAGRAFICHE_STO><cod_anagra>A1</cod_anagra><dat_iniz_validita>2020-01-01</dat_iniz_validita>"
    "<des_ragsoc>changed</des_ragsoc></CA_ANAGRAFICHE_STO>"
    "<ca_anagrafiche><cod_anagra>A1</cod_anagra><des_ragsoc>changed</des_ragsoc></ca_anagrafiche>";

// A contact and a delegation of A1's, the stored ones' keys, and another of
// each; a closed history period.
const std::string kDetails =
    "<CA_ANAGRAFICHE_STO><cod_anagra>A1</cod_anagra><dat_iniz_validita>2019-01-01</dat_iniz_validita>"
    "<dat_fine_validita>2019-12-31</dat_fine_validita><des_ragsoc>Closed</des_ragsoc></CA_ANAGRAFICHE_STO>"
    "<CA_CONTATTI><cod_anagra>A1</cod_anagra><guid_contatto>{11111111-2222-3333-4444-555555555555}</guid_contatto>"
    "<des_cogn>changed</des_cogn></CA_CONTATTI>"
    "<CA_CONTATTI><cod_anagra>A1</cod_anagra><guid_contatto>{11111111-2222-3333-4444-666666666666}</guid_contatto>"
    "<des_cogn>Verdi</des_cogn></CA_CONTATTI>"
    "<CA_DELEG_INTRA><cod_anagra>A1</cod_anagra><data_invio>2024-01-01</data_invio>"
    "<num_ult_invio>7</num_ult_invio></CA_DELEG_INTRA>"
    "<CA_DELEG_INTRA><cod_anagra>A1</cod_anagra><data_invio>2025-01-01</data_invio>"
    "<num_ult_invio>8</num_ult_invio></CA_DELEG_INTRA>";

class SubjectFiller : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure()) return;
        owner_.emplace("ORVBGAnag.clsCrAnagrafiche", classEntry<TestOwner>());
        createTables({"CA_ANAGRAFICHE", "CA_ANAGRAFICHE_STO", "CA_CONTATTI", "CA_DELEG_INTRA"});
        raw().execute("INSERT INTO CA_ANAGRAFICHE (cod_anagra, des_ragsoc, prg_net) VALUES ('A1', 'Rossi', 1)", {});
        raw().execute("INSERT INTO CA_ANAGRAFICHE_STO (cod_anagra, dat_iniz_validita, des_ragsoc, prg_net) "
                      "VALUES ('A1', '2020-01-01 00:00:00', 'Rossi', 1)",
                      {});
        raw().execute("INSERT INTO CA_CONTATTI (guid_contatto, cod_anagra, des_cogn, prg_net) "
                      "VALUES ('{11111111-2222-3333-4444-555555555555}', 'A1', 'Bruni', 1)",
                      {});
        raw().execute("INSERT INTO CA_DELEG_INTRA (cod_anagra, data_invio, prg_net) VALUES ('A1', "
                      "'2024-01-01 00:00:00', 1)",
                      {});
        db_ = newService();
        tx_ = newTransaction();
        filler_ = CreateObjectAs<IXmlToARst>("ORVBGAnag.clsCrAnagraficheXML");
        TestOwner::asked.clear();
    }
    Ref<ado::Recordset> read(const std::string& table, const char* where) {
        std::vector<Variant> args{Variant::byRef(tx_), Variant("SELECT * FROM " + table + " WHERE " + where),
                                  Variant::missing()};
        return call(db_, "ApriRecordset", args).asObject<ado::Recordset>();
    }
    // The record of subject A1 as the owner's read hands it.
    Variant existing() {
        SafeArray a(0, 3);
        for (int i = 0; i < 4; ++i) a.set(i, Variant(read(kTables[i], "cod_anagra = 'A1'")));
        return Variant(std::move(a));
    }
    // A new record, its master row holding `code` (as the owner's new record hands it).
    Variant fresh(const Variant& code) {
        SafeArray a(0, 3);
        for (int i = 0; i < 4; ++i) a.set(i, Variant(read(kTables[i], "1 = 0")));
        auto master = a.at(0).asObject<ado::Recordset>();
        master->AddNew();
        master->Fields("cod_anagra").setValue(code);
        master->Update();
        return Variant(std::move(a));
    }
    static Ref<ado::Recordset> entry(const Variant& record, int i) {
        return record.asArray().at(i).asObject<ado::Recordset>();
    }
    static Variant document(const std::string& type, const std::string& rows) {
        auto doc = xml::DomDocument::create();
        EXPECT_TRUE(doc->loadXML("<Record operation=\"" + type + "\">" + rows + "</Record>"));
        return Variant(doc);
    }
    void fill(Variant& record, const Variant& doc, Variant& errori) {
        Variant warning, tables(SafeArray::ofStrings({kTables[0], kTables[1], kTables[2], kTables[3]}));
        filler_->FillARstFromXmlDocument(tx_, Variant(), doc, record, Variant::nothing(), tables, errori, warning);
        // The one element of no table of the record, a name in another case,
        // is a warning naming it; what the filler declines by rule is not.
        for (int32_t i = 0; i < entryCount(warning); ++i)
            EXPECT_EQ(vb::CStr(entryValue(warning, 1, i)).rfind("L'elemento ca_anagrafiche non e' stato importato", 0), 0u)
                << vb::CStr(entryValue(warning, 1, i));
        EXPECT_EQ(entryCount(warning), xml::DomDocument::fromObject(doc)->xml().find("<ca_anagrafiche>") !=
                                                   std::string::npos ? 1 : 0);
    }

    void TearDown() override {
        owner_.reset();
        DbTest::TearDown();
    }

    std::optional<StandIn> owner_;
    Variant db_, tx_;
    Ref<IXmlToARst> filler_;
};

TEST_P(SubjectFiller, EachOperationTypePutsTheMasterElementInItsRow) {
    struct Case {
        const char* name;
        const char* type;
        bool existing;      // the record of A1, else a new record
        Variant newCode;    // the new record's code
        const char* code;   // the code the master element carries
        int rows;           // master rows after the fill
        bool looksUp;       // the owner was asked for key lists
        int writtenRow;     // 1-based row that holds the element's values
    } cases[] = {
        {"insert into the new row", "Insert", false, Variant(Null{}), "A9", 1, false, 1},
        {"insert keeps no lookup even with a code", "Insert", false, Variant("000000"), "A9", 1, false, 1},
        {"UpdateInsert of a new record without code is an insert", "UpdateInsert", false, Variant(Null{}), "A9", 1,
         false, 1},
        {"UpdateInsert with an empty code too", "UpdateInsert", false, Variant(""), "A9", 1, false, 1},
        {"UpdateInsert of a new record with a code looks up: a further row", "UpdateInsert", false,
         Variant("000000"), "A9", 2, true, 2},
        {"UpdateInsert of an existing subject writes its row", "UpdateInsert", true, Variant(), "A1", 1, true, 1},
        {"Update of an existing subject writes its row", "Update", true, Variant(), "A1", 1, true, 1},
        {"Update whose key matches no row writes a new row", "Update", true, Variant(), "A2", 2, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestOwner::asked.clear();
        const int before = TestOwner::instances;
        Variant record = c.existing ? existing() : fresh(c.newCode);
        Variant errori;
        fill(record, document(c.type, std::string("<CA_ANAGRAFICHE><cod_anagra>") + c.code +
                                          "</cod_anagra><des_ragsoc>Filled</des_ragsoc></CA_ANAGRAFICHE>" + kIgnored),
             errori);
        EXPECT_EQ(entries(errori), 0);
        EXPECT_EQ(TestOwner::instances, before + 1) << "a new owner for every fill";
        EXPECT_EQ(TestOwner::asked, c.looksUp ? std::vector<std::string>{"CA_ANAGRAFICHE"} : std::vector<std::string>{})
            << "ignored elements ask nothing";

        auto master = entry(record, 0);
        ASSERT_EQ(master->RecordCount(), c.rows);
        master->MoveFirst();
        for (int r = 1; r <= c.rows; ++r, master->MoveNext()) {
            bool written = r == c.writtenRow;
            EXPECT_EQ(master->Fields("des_ragsoc").Value(),
                      written ? Variant("Filled") : (c.existing ? Variant("Rossi") : Variant(Null{})))
                << "row " << r;
            if (written) {
                EXPECT_EQ(master->Fields("cod_anagra").Value(), Variant(c.code));
            }
        }
        // The open history period is never filled from XML; the document has no other detail.
        for (int i = 1; i < 4; ++i) {
            auto rs = entry(record, i);
            EXPECT_EQ(rs->RecordCount(), c.existing ? 1 : 0) << kTables[i];
            if (c.existing) {
                rs->setFilter(ado::adFilterPendingRecords);
                EXPECT_EQ(rs->RecordCount(), 0) << kTables[i] << " has no change";
            }
        }
    }
}

// Contacts, delegations and closed history periods are filled: on an update
// the stored row of the same key takes the element's values and another key
// adds a row; on an insertion each element is a new row.
TEST_P(SubjectFiller, ContactsDelegationsAndClosedPeriodsGoIntoTheRowsOfTheirKeys) {
    for (const char* type : {"Update", "UpdateInsert", "Insert"}) {
        SCOPED_TRACE(type);
        const bool insert = std::string(type) == "Insert";
        Variant record = insert ? fresh(Variant(Null{})) : existing();
        Variant errori;
        fill(record,
             document(type, "<CA_ANAGRAFICHE><cod_anagra>A1</cod_anagra></CA_ANAGRAFICHE>" + kDetails + kIgnored),
             errori);
        EXPECT_EQ(entries(errori), 0);
        struct Detail {
            int entry;
            const char* column;
            std::vector<Variant> values;  // in the order of the rows
        } details[] = {{2, "des_cogn", {Variant("changed"), Variant("Verdi")}},
                       {3, "num_ult_invio", {Variant(int32_t{7}), Variant(int32_t{8})}}};
        for (const Detail& d : details) {
            auto rs = entry(record, d.entry);
            ASSERT_EQ(rs->RecordCount(), 2) << kTables[d.entry] << " keeps one row per key";
            rs->MoveFirst();
            for (const Variant& v : d.values) {
                EXPECT_EQ(vb::CStr(rs->Fields(d.column).Value()), vb::CStr(v)) << kTables[d.entry];
                rs->MoveNext();
            }
        }
        // The closed period is added; the open one is left to the save.
        auto history = entry(record, 1);
        ASSERT_EQ(history->RecordCount(), insert ? 1 : 2);
        history->MoveLast();
        EXPECT_EQ(history->Fields("des_ragsoc").Value(), Variant("Closed"));
        if (!insert) {
            history->MoveFirst();
            EXPECT_EQ(history->Fields("des_ragsoc").Value(), Variant("Rossi")) << "the stored period is unchanged";
        }
    }
}

TEST_P(SubjectFiller, AnElementThatCannotBeWrittenIsReportedOnceAndTheNextIsWritten) {
    for (const char* type : {"Update", "Insert"}) {
        SCOPED_TRACE(type);
        Variant record = std::string(type) == "Update" ? existing() : fresh(Variant(Null{}));
        Variant errori;
        fill(record,
             document(type, "<CA_ANAGRAFICHE><cod_anagra>A1</cod_anagra><des_ragsoc>Before</des_ragsoc>"
                            "<dat_nasc>not a date</dat_nasc></CA_ANAGRAFICHE>" +
                                kIgnored +
                                "<CA_ANAGRAFICHE><cod_anagra>A1</cod_anagra><des_note>After</des_note></CA_ANAGRAFICHE>"),
             errori);
        ASSERT_EQ(entries(errori), 1);
        const SafeArray& e = errori.asArray();
        EXPECT_EQ(e.at(0, 0).asLong(), xmlmanager::kBadValue);
        EXPECT_NE(e.at(1, 0).asString().find("dat_nasc"), std::string::npos) << e.at(1, 0).asString();
        EXPECT_EQ(e.at(2, 0).asString(), xmlmanager::kUtilityProgId);

        auto master = entry(record, 0);
        ASSERT_EQ(master->RecordCount(), 1);
        master->MoveFirst();
        EXPECT_EQ(master->Fields("des_note").Value(), Variant("After"));
        EXPECT_NE(master->Fields("des_ragsoc").Value(), Variant("Before")) << "the refused element wrote nothing";
        EXPECT_TRUE(master->Fields("dat_nasc").Value().isNull());
    }
}

TEST_P(SubjectFiller, LateBoundFillWritesTheCallersRecordsets) {
    Variant record = existing();
    auto master = entry(record, 0);
    Variant filler(filler_), errori, warning;
    std::vector<Variant> args{Variant::byRef(tx_),
                              Variant(),
                              document("Update", "<CA_ANAGRAFICHE cod_anagra=\"A1\" des_ragsoc=\"Per attributo\"/>"),
                              Variant::byRef(record),
                              Variant::nothing(),
                              Variant(SafeArray::ofStrings({kTables[0], kTables[1], kTables[2], kTables[3]})),
                              Variant::byRef(errori),
                              Variant::byRef(warning)};
    call(filler, "FillARstFromXmlDocument", args);
    EXPECT_EQ(entries(errori), 0);
    EXPECT_EQ(master->RecordCount(), 1);
    EXPECT_EQ(master->Fields("des_ragsoc").Value(), Variant("Per attributo")) << "the same recordset object";
}

INSTANTIATE_TEST_SUITE_P(Engines, SubjectFiller, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
