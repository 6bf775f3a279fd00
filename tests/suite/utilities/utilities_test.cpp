// The application utilities created by ProgID and called as the components
// call them: error and warning lists, the emptiness tests, recordset and row
// copies, new identifiers.
#include <gtest/gtest.h>

#include "tests/support/error_of.h"

#include <string>
#include <vector>

#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"
#include "suite/interfaces/utility_service.h"
#include "tests/support/components.h"

namespace orv::test {
namespace {

constexpr const char* kApp = "ORVUtilitaAppMTS.clsUtilitaAppMTS";
constexpr const char* kGeneral = "ORVUtilitaMTS.clsUtilitaMTS";

class Utilities : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerBuiltComponents(); }
    void SetUp() override { u_ = Variant(CreateObject(kApp)); }

    Variant run(std::string_view member, std::vector<Variant> args) { return call(u_, member, args); }
    bool ask(std::string_view member, Variant v) { return run(member, {std::move(v)}).asBool(); }
    void addError(Variant& list, int32_t number, const char* text) {
        run("AggiungiErrore", {Variant::byRef(list), Variant(number), Variant(text), Variant("src"), Variant(""),
                               Variant(int32_t{-1}), Variant(0.0)});
    }

    Variant u_;
};

using test::errorOf;

TEST_F(Utilities, BothProgIdsAreReachableTypedAndLateBound) {
    for (const char* progId : {kApp, kGeneral}) {
        auto obj = CreateObject(progId);
        auto typed = require<IclsUtilitaAppMTS>(obj);
        Variant list;
        typed->AggiungiErrore(list, 7, "typed", "s", "f", Variant(int32_t{-1}), Variant(0.0));
        std::vector<Variant> args{Variant::byRef(list)};
        EXPECT_TRUE(call(Variant(obj), "EsistonoErrori", args).asBool()) << progId;
        EXPECT_TRUE(typed->EsistonoErrori(list)) << progId;

        std::string g = call(Variant(obj), "NuovoGuid").asString();
        Guid parsed;
        EXPECT_TRUE(Guid::tryParse(g, parsed)) << g;
        EXPECT_EQ(g, vb::UCase(g));
        EXPECT_EQ(g.front(), '{');
        EXPECT_NE(g, typed->NuovoGuid());
    }
}

TEST_F(Utilities, AppendCallsBuildTheListAttributesAlongTheFirstDimension) {
    Variant list;
    addError(list, 0x80040010, "first");
    // A warning takes its text before its number; the last three may be left out.
    run("AggiungiWarning", {Variant::byRef(list), Variant("second"), Variant(int32_t{42}), Variant("w-src")});
    run("AggiungiErrore", {Variant::byRef(list), Variant(int32_t{91}), Variant("third"), Variant("s3"),
                           Variant("cod_vettore"), Variant(true), Variant(int32_t{0})});

    const SafeArray& a = list.asArray();
    ASSERT_EQ(a.dims(), 2);
    EXPECT_EQ(a.bounds()[0], (SafeArray::Bound{0, 6}));
    EXPECT_EQ(a.bounds()[1], (SafeArray::Bound{0, 3}));
    struct Row { int32_t number; const char* text; const char* source; const char* field; Variant sixth, seventh; };
    const Row rows[] = {
        {static_cast<int32_t>(0x80040010), "first", "src", "", Variant(int32_t{-1}), Variant(0.0)},
        {42, "second", "w-src", "", Variant(int32_t{-1}), Variant(0.0)},
        {91, "third", "s3", "cod_vettore", Variant(true), Variant(int32_t{0})},
    };
    for (int32_t j = 0; j < 3; ++j) {
        const Row& r = rows[j];
        EXPECT_EQ(a.at(0, j), Variant(r.number)) << j;
        EXPECT_EQ(a.at(1, j), Variant(r.text)) << j;
        EXPECT_EQ(a.at(2, j), Variant(r.source)) << j;
        EXPECT_EQ(a.at(3, j), Variant(r.field)) << j;
        EXPECT_EQ(a.at(4, j), r.sixth) << j;
        EXPECT_EQ(a.at(5, j), r.seventh) << j;
    }
}

TEST_F(Utilities, AListMadeByTheCallerGrowsByReDimPreserve) {
    // A caller's own list with a non-zero lower bound for the entries keeps them in place.
    Variant list(SafeArray({{0, 6}, {1, 1}}));
    list.asArray().at(1, 1) = Variant("mine");
    addError(list, 5, "added");
    const SafeArray& a = list.asArray();
    EXPECT_EQ(a.bounds()[1], (SafeArray::Bound{1, 2}));
    EXPECT_EQ(a.at(1, 1), Variant("mine"));
    EXPECT_EQ(a.at(1, 2), Variant("added"));
}

TEST_F(Utilities, AccodaErroriAppendsInOrder) {
    Variant target, source;
    addError(target, 1, "t1");
    addError(source, 2, "s1");
    addError(source, 3, "s2");
    run("AccodaErrori", {Variant::byRef(target), Variant::byRef(source)});
    const SafeArray& a = target.asArray();
    ASSERT_EQ(a.bounds()[1].count, 3);
    EXPECT_EQ(a.at(1, 0), Variant("t1"));
    EXPECT_EQ(a.at(1, 1), Variant("s1"));
    EXPECT_EQ(a.at(1, 2), Variant("s2"));
    EXPECT_EQ(source.asArray().bounds()[1].count, 2);  // the source is left as it was

    // Nothing to append: the target stays; an empty target takes the entries; a list onto itself doubles once.
    for (Variant nothing : {Variant(), Variant::missing(), Variant(Null{}), Variant(SafeArray())}) {
        run("AccodaErrori", {Variant::byRef(target), nothing});
        EXPECT_EQ(target.asArray().bounds()[1].count, 3) << nothing.debugString();
    }
    Variant fresh;
    run("AccodaWarning", {Variant::byRef(fresh), Variant::byRef(source), Variant(true)});
    EXPECT_EQ(fresh.asArray().bounds()[1].count, 2);
    run("AccodaErrori", {Variant::byRef(fresh), Variant::byRef(fresh)});
    EXPECT_EQ(fresh.asArray().bounds()[1].count, 4);
}

TEST_F(Utilities, EntriesTestsAndWhatIsNotAList) {
    Variant withEntries;
    addError(withEntries, 1, "x");
    Variant noEntries(SafeArray({{0, 6}, {0, 0}}));
    struct Case { Variant list; int expected; };  // 1 True, 0 False, otherwise the error number
    const Case cases[] = {
        {Variant::missing(), 0},
        {Variant(), 0},
        {Variant(Null{}), 0},
        {Variant(SafeArray()), 0},                 // Dim a() never sized
        {Variant(SafeArray(0, -1)), 0},            // Array()
        {noEntries, 0},
        {withEntries, 1},
        {Variant("an error"), 13},
        {Variant(int32_t{5}), 13},
        {Variant(SafeArray::of({Variant(1)})), 13},  // a vector of values
        {Variant(SafeArray({{0, 3}, {0, 1}})), 13},  // not six attributes
    };
    for (const char* member : {"EsistonoErrori", "EsistonoWarning"})
        for (const auto& c : cases) {
            int got = 0;
            int err = errorOf([&] { got = ask(member, c.list) ? 1 : 0; });
            EXPECT_EQ(err ? err : got, c.expected) << member << " " << c.list.debugString();
        }
    // Appending to a value that is not a list raises 13 and leaves the caller's variable alone.
    Variant text("not a list");
    EXPECT_EQ(errorOf([&] { addError(text, 1, "x"); }), 13);
    EXPECT_EQ(text, Variant("not a list"));
    EXPECT_EQ(errorOf([&] { run("AccodaErrori", {Variant::byRef(withEntries), Variant("x")}); }), 13);
    EXPECT_EQ(errorOf([&] { run("AccodaErrori", {Variant::byRef(text), Variant()}); }), 13);
}

TEST_F(Utilities, EmptinessTests) {
    struct Case { Variant value; bool empty; };
    const Case cases[] = {
        {Variant(Null{}), true}, {Variant(), true}, {Variant::missing(), true}, {Variant(""), true},
        {Variant("x"), false},   {Variant(" "), false}, {Variant(int32_t{0}), false}, {Variant(0.0), false},
        {Variant(false), false}, {Variant(Date{0}), false}, {Variant(Date{45000.5}), false},
    };
    auto typed = require<IclsUtilitaAppMTS>(u_.asUnknown());
    for (const char* member : {"ValoreVuoto", "TestoVuoto", "NumeroVuoto", "DataVuota", "StringaNulla",
                               "InteroLungoNullo"})
        for (const auto& c : cases) EXPECT_EQ(ask(member, c.value), c.empty) << member << " " << c.value.debugString();
    for (const auto& c : cases) {
        EXPECT_EQ(typed->TestoVuoto(c.value), c.empty);
        EXPECT_EQ(typed->InteroLungoNullo(c.value), c.empty);
    }
    // Left out altogether counts as empty too.
    EXPECT_TRUE(run("ValoreVuoto", {}).asBool());
}

TEST_F(Utilities, VettoreVuoto) {
    Variant list;
    addError(list, 1, "x");
    struct Case { Variant value; int expected; };
    const Case cases[] = {
        {Variant(Null{}), 1}, {Variant(), 1}, {Variant(""), 1}, {Variant(SafeArray()), 1},
        {Variant(SafeArray(0, -1)), 1}, {Variant(SafeArray::of({Variant(1)})), 0}, {list, 0},
        {Variant(int32_t{5}), 13}, {Variant("x"), 13},
    };
    for (const auto& c : cases) {
        int got = 0;
        int err = errorOf([&] { got = ask("VettoreVuoto", c.value) ? 1 : 0; });
        EXPECT_EQ(err ? err : got, c.expected) << c.value.debugString();
    }
}

// A fabricated recordset of carriers with every row state: C1 as read, C2
// modified, C3 deleted, N1 new.
Ref<ado::Recordset> carriers() {
    auto rs = ado::Recordset::create();
    ado::FieldInfo code{"cod_vettore", ado::DataType::VarWChar, 20, 0, 0, ado::adFldUpdatable | ado::adFldKeyColumn,
                        "CO_VETTORI", "cod_vettore"};
    ado::FieldInfo plate{"sig_targa", ado::DataType::VarWChar, 10, 0, 0, ado::adFldUpdatable | ado::adFldIsNullable,
                         "CO_VETTORI", "sig_targa"};
    ado::FieldInfo amount{"val_campo_libero7", ado::DataType::Numeric, 0, 18, 4, ado::adFldUpdatable,
                          "CO_VETTORI", "val_campo_libero7"};
    for (auto& f : {code, plate, amount}) rs->appendField(f);
    rs->Open();
    rs->setProperty("Unique Table", Variant("CO_VETTORI"));
    for (const char* c : {"C1", "C2", "C3"}) rs->appendRow({Variant(c), Variant("P"), Variant(Currency{10000})});
    rs->MoveFirst();
    rs->MoveNext();
    rs->Fields("sig_targa").setValue(Variant("CHANGED"));
    rs->Update();
    rs->MoveNext();
    rs->Delete();
    rs->AddNew();
    rs->Fields("cod_vettore").setValue(Variant("N1"));
    rs->Update();
    return rs;
}

TEST_F(Utilities, CopiaRecordsetKeepsRowsStatesOriginalsAndMetadata) {
    auto rs = carriers();
    rs->setFilter(Variant("cod_vettore = 'C2'"));
    Variant copyVar;
    run("CopiaRecordset", {Variant(rs), Variant::byRef(copyVar), Variant(int32_t{0}), Variant("")});
    auto copy = copyVar.asObject<ado::Recordset>();
    ASSERT_TRUE(copy);
    EXPECT_EQ(rs->RecordCount(), 1);  // the caller's filter stays on the source
    EXPECT_EQ(vb::CStr(copy->Properties("Unique Table")), "CO_VETTORI");
    ASSERT_EQ(copy->fieldInfos().size(), 3u);
    const auto& amount = copy->fieldInfos()[2];
    EXPECT_EQ(amount.type, ado::DataType::Numeric);
    EXPECT_EQ(amount.precision, 18);
    EXPECT_EQ(amount.numericScale, 4);
    EXPECT_EQ(amount.baseTable, "CO_VETTORI");
    EXPECT_TRUE(copy->fieldInfos()[0].isKey());
    EXPECT_EQ(copy->fieldInfos()[1].definedSize, 10);

    // Every row in the source's order, in its state, with current and original values.
    copy->setFilter(ado::adFilterNone);
    std::vector<std::pair<std::string, int32_t>> seen;
    for (copy->MoveFirst(); !copy->Eof(); copy->MoveNext())
        seen.emplace_back(copy->Fields("cod_vettore").Value().asString(), copy->Status());
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int32_t>>{{"C1", 8}, {"C2", 2}, {"N1", 1}}));
    auto pending = copy->pendingRows();
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(pending[0].status, ado::adRecModified);
    EXPECT_EQ((*pending[0].current)[1], Variant("CHANGED"));
    EXPECT_EQ((*pending[0].original)[1], Variant("P"));
    EXPECT_EQ(pending[1].status, ado::adRecDeleted);
    EXPECT_EQ((*pending[1].current)[0], Variant("C3"));
    EXPECT_EQ(pending[2].status, ado::adRecNew);

    // Independent: changes to either side stay on that side.
    copy->MoveFirst();
    copy->Fields("sig_targa").setValue(Variant("COPY"));
    copy->Update();
    rs->setFilter(ado::adFilterNone);
    rs->MoveFirst();
    EXPECT_EQ(rs->Fields("sig_targa").Value(), Variant("P"));
    rs->CancelBatch();
    EXPECT_EQ(copy->pendingRows().size(), 4u);
    EXPECT_EQ(vb::CStr(rs->Properties("Unique Table")), "CO_VETTORI");
}

TEST_F(Utilities, CopiaRecordsetOfNothingIsNothingAndAClosedSourceGivesAClosedCopy) {
    Variant copy("stale");
    run("CopiaRecordset", {Variant::nothing(), Variant::byRef(copy), Variant(int32_t{0}), Variant("")});
    EXPECT_TRUE(copy.isNothing());
    run("CopiaRecordset", {Variant(ado::Recordset::create()), Variant::byRef(copy), Variant(int32_t{0}), Variant("")});
    EXPECT_EQ(copy.asObject<ado::Recordset>()->State(), ado::adStateClosed);
}

TEST_F(Utilities, CopiaRecordCopiesTheColumnsOfTheNamedTable) {
    auto src = carriers();
    auto dst = ado::Recordset::create();
    dst->appendField({"cod_vettore", ado::DataType::VarWChar, 20, 0, 0, ado::adFldUpdatable, "CO_VETTORI", "cod_vettore"});
    dst->appendField({"sig_targa", ado::DataType::VarWChar, 10, 0, 0, ado::adFldUpdatable, "CO_VETTORI", "sig_targa"});
    dst->appendField({"cod_vettore_x", ado::DataType::VarWChar, 20, 0, 0, ado::adFldUpdatable, "OTHER", "cod_vettore"});
    // A looked-up column of another table with a name the source has too.
    dst->appendField({"val_campo_libero7", ado::DataType::Numeric, 0, 18, 4, ado::adFldUpdatable, "OTHER", "v"});
    dst->Open();
    dst->AddNew();
    dst->Update();
    Variant dstBm = dst->Bookmark();
    src->MoveFirst();
    src->MoveNext();  // C2
    Variant srcBm = src->Bookmark();
    run("CopiaRecord", {Variant(src), srcBm, Variant(dst), dstBm, Variant("CO_VETTORI")});
    dst->setBookmark(dstBm);
    EXPECT_EQ(dst->Fields("cod_vettore").Value(), Variant("C2"));
    EXPECT_EQ(dst->Fields("sig_targa").Value(), Variant("CHANGED"));
    EXPECT_TRUE(dst->Fields("val_campo_libero7").Value().isNull() || dst->Fields("val_campo_libero7").Value().isEmpty());
    EXPECT_EQ(errorOf([&] { run("CopiaRecord", {Variant::nothing(), srcBm, Variant(dst), dstBm, Variant("")}); }), 91);
}

TEST_F(Utilities, CodiceObsoletoRefusesACodeObsoleteOnTheReferenceDay) {
    const Variant day(vb::DateSerial(2024, 3, 15));
    struct Case {
        Variant obsolete, reference;
        int32_t answer;
    };
    const Case cases[] = {
        {day, day, 1},                                                   // obsolete on the day itself
        {Variant(vb::DateAdd("h", 20, day)), day, 1},           // the time of day does not count
        {Variant(vb::DateSerial(2024, 3, 16)), day, 0},                  // obsolete from the day after
        {Variant(vb::DateSerial(2024, 3, 14)), day, 1},
        {Variant(Null{}), day, 0},                                       // no obsolescence date
        {Variant(vb::DateSerial(2000, 1, 1)), Variant(0.0), 1},          // 0: today
        {Variant(vb::DateSerial(2999, 1, 1)), Variant(0.0), 0},
    };
    Variant tx;
    for (const Case& c : cases)
        EXPECT_EQ(run("CodiceObsoleto", {Variant::byRef(tx), Variant("CO_CLIFOR"), c.obsolete, c.reference,
                                         Variant("Cod. Cli./For.")})
                      .asLong(),
                  c.answer)
            << c.obsolete.debugString() << " " << c.reference.debugString();
}

}  // namespace
}  // namespace orv::test
