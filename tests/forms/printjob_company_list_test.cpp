// The company list of a multi-company run over a real controls bag (by
// ProgID) and the business object's recordset: loading and ticking the rows
// shown, the range check, an empty range, the spread of a VAT group head's
// tick to its members by the declarations chosen, the selection's filter,
// sort and walk flag put back after an error, and emptying the grid.
#include <gtest/gtest.h>

#include "forms/printjob/company_list.h"
#include "forms/printjob/wrapper_ops.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/forms/form.h"
#include "tests/support/components.h"

namespace orv::printjob {
namespace {

struct Row {
    const char *cod, *dich, *esti, *agg, *flag;
};

// The business multi-company object: LeggiAziende answers the rows it holds and records the range it was handed.
class MultiAzi final : public DispatchObject<MultiAzi, IDispatch> {
public:
    static const ClassInfo& classInfo() {
        static const ClassInfo info =
            Members<MultiAzi>("clsMultiAzi", "", Guid{}, Guid{})
                .method("LeggiAziende",
                        {byRefParam("tr"), byRefParam("info"), param("a"), param("b"), param("where"),
                         param("orderBy"), byRefParam("bag")},
                        VarType::Object,
                        [](MultiAzi& o, CallArgs& a) {
                            std::vector<Variant> k{Variant("cod_azienda_da")};
                            o.calls.push_back(vb::textOf(call(a[6].deref(), "Valore", k)) + "|" + vb::textOf(a[4]));
                            return Variant(o.list());
                        })
                .build();
        return info;
    }
    Ref<ado::Recordset> list() const {
        auto rs = ado::Recordset::create();
        for (const char* f : {"cod_azienda", "des_azienda", "flg_flag", "cod_dichiar_iva", "flg_sogg_esti", "flg_sogg_agg"})
            if (withGroups || std::string(f) != "cod_dichiar_iva")
                rs->Fields().Append(f, ado::DataType::VarWChar, 10);
        rs->Open();
        for (const Row& r : rows) {
            std::vector<Variant> v{Variant(r.cod), Variant(std::string("Azienda ") + r.cod), Variant(r.flag)};
            if (withGroups) v.emplace_back(r.dich);
            v.emplace_back(r.esti);
            v.emplace_back(r.agg);
            rs->appendRow(std::move(v));
        }
        return rs;
    }
    std::vector<Row> rows;
    bool withGroups = true;
    std::vector<std::string> calls;
};

// Head G1 with a hidden member M1 and a shown member M2; S1 alone; O1 a member whose head is not listed.
const std::vector<Row> kGroups{{"G1", "G1", "0", "0", "0"}, {"M1", "G1", "1", "1", "0"}, {"M2", "G1", "1", "0", "0"},
                               {"S1", "S1", "0", "0", "0"}, {"O1", "ZZ", "1", "0", "0"}};

class CompanyListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::registerBuiltComponents(); }
    void SetUp() override {
        form_ = make<forms::Form>("frmMulti", "Multi");
        l_.grid = &form_->add<grids::clsGridDettWeb>("cvdetMultiAzi");
        l_.cmdSelect = &form_->add<forms::CommandButton>("cmdSelect");
        l_.cmdDeselect = &form_->add<forms::CommandButton>("cmdDeselect");
        multi_ = make<MultiAzi>();
        multi_->rows = kGroups;
        l_.multiAzi = Variant(multi_);
        l_.controlli = Variant(CreateObject("ORVObjectParam.clsParametriManager"));
        l_.controlliToParametri = [this] {
            for (const auto& [k, v] : std::vector<std::pair<const char*, std::string>>{{"cod_azienda_da", da_}, {"cod_azienda_a", a_}}) {
                std::vector<Variant> args{Variant(k), Variant(v)};
                call(l_.controlli, "Aggiungi", args);
            }
        };
        l_.caricaWhere = [](Variant& where, Variant&) { where.deref().assign(Variant("cod_azienda <> 'X'")); };
        l_.messaggio = [this](int32_t n) { messages_.push_back(n); };
        l_.gruppiIva = true;
        l_.soloIvaSelezionata = [this] { return soloIva_; };
        l_.ivaSpuntata = [this] { return iva_; };
    }
    static std::vector<std::string> codes(Ref<ado::Recordset> rs, const char* onlyTicked = nullptr) {
        std::vector<std::string> v;
        if (!rs || rs->RecordCount() == 0) return v;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            if (!onlyTicked || vb::textOf(rs->Fields(Variant("flg_flag")).Value()) == onlyTicked)
                v.push_back(vb::textOf(rs->Fields(Variant("cod_azienda")).Value()));
        return v;
    }
    void tick(const std::string& cod, const char* flag) {
        Ref<ado::Recordset> c = l_.aziende->Clone();
        for (c->MoveFirst(); !c->Eof(); c->MoveNext())
            if (vb::textOf(c->Fields(Variant("cod_azienda")).Value()) == cod) c->Fields(Variant("flg_flag")).setValue(Variant(flag));
    }

    Ref<forms::Form> form_;
    Ref<MultiAzi> multi_;
    CompanyList l_;
    std::string da_ = "A", a_ = "Z";
    bool soloIva_ = false, iva_ = true;
    std::vector<int32_t> messages_;
};

TEST_F(CompanyListTest, LoadingShowsTheVisibleRowsAllTickedAndEnablesTheButtons) {
    l_.CaricaListaAziende(true);
    EXPECT_EQ(multi_->calls, (std::vector<std::string>{"A|cod_azienda <> 'X'"}));
    EXPECT_EQ(l_.grid->dataSource.get(), l_.aziende.get());
    EXPECT_EQ(codes(l_.aziende, "1"), (std::vector<std::string>{"G1", "M2", "S1", "O1"}));
    EXPECT_EQ(vb::textOf(l_.aziende->Filter()), kFiltroVisibili);
    EXPECT_TRUE(l_.cmdSelect->enabled());
    EXPECT_TRUE(l_.cmdDeselect->enabled());
    l_.SelezionaAziende(false);
    EXPECT_TRUE(codes(l_.aziende, "1").empty());
}

TEST_F(CompanyListTest, ARangeInTheWrongOrderShowsTheMessageAndKeepsTheList) {
    l_.CaricaListaAziende(true);
    tick("S1", "0");
    da_ = "Z";
    a_ = "A";
    l_.CaricaListaAziende(true);
    EXPECT_EQ(messages_, (std::vector<int32_t>{kMsgIntervalloAziende}));
    EXPECT_EQ(multi_->calls.size(), 1u);
    EXPECT_EQ(codes(l_.aziende, "0"), (std::vector<std::string>{"S1"}));
    // One end empty: no order check.
    a_.clear();
    l_.CaricaListaAziende(true);
    EXPECT_EQ(multi_->calls.size(), 2u);
}

TEST_F(CompanyListTest, ARangeWithNoCompanyDisablesTheButtonsAndSelectsNothing) {
    multi_->rows.clear();
    l_.CaricaListaAziende(true);
    EXPECT_FALSE(l_.cmdSelect->enabled());
    EXPECT_FALSE(l_.cmdDeselect->enabled());
    Variant sel = Variant::nothing();
    EXPECT_FALSE(l_.TornaAziendeSelezionate(sel, false, true));
    EXPECT_FALSE(sel.asObject<IUnknown>());
    // Without any list at all (the range message came first).
    CompanyList none;
    EXPECT_FALSE(none.TornaAziendeSelezionate(sel, false, true));
}

TEST_F(CompanyListTest, ListedCompaniesNoneTickedSelectAnEmptyRecordset) {
    iva_ = false;  // no group spreads a tick back
    l_.CaricaListaAziende(true);
    l_.SelezionaAziende(false);
    Variant sel = Variant::nothing();
    ASSERT_TRUE(l_.TornaAziendeSelezionate(sel, false, true));
    ASSERT_TRUE(sel.asObject<ado::Recordset>());
    EXPECT_EQ(sel.asObject<ado::Recordset>()->RecordCount(), 0);
    EXPECT_EQ(vb::textOf(l_.aziende->Filter()), kFiltroVisibili);
}

TEST_F(CompanyListTest, AHeadsTickSpreadsToItsMembersByTheDeclarationsChosen) {
    struct Case {
        const char* what;
        bool soloIva, iva;
        const char* headFlag;
        std::vector<std::string> selected;
    };
    const std::vector<Case> cases{
        // Only the VAT return: every member follows its head, hidden or not; O1 follows S1 (the last head seen).
        {"only VAT, head ticked", true, true, "1", {"G1", "M1", "M2", "S1", "O1"}},
        {"only VAT, head unticked", true, true, "0", {"S1", "O1"}},
        // VAT with other declarations: only members both esti and agg follow.
        {"VAT and others, head ticked", false, true, "1", {"G1", "M1", "M2", "S1", "O1"}},
        {"VAT and others, head unticked", false, true, "0", {"M2", "S1", "O1"}},
        // VAT box unticked: no member changes; the hidden member keeps its unticked state.
        {"VAT box unticked", false, false, "1", {"G1", "M2", "S1", "O1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        soloIva_ = c.soloIva;
        iva_ = c.iva;
        l_.CaricaListaAziende(true);
        tick("G1", c.headFlag);
        Variant sel = Variant::nothing();
        ASSERT_TRUE(l_.TornaAziendeSelezionate(sel, false, true));
        std::vector<std::string> got = codes(sel.asObject<ado::Recordset>());
        std::sort(got.begin(), got.end());
        std::vector<std::string> want = c.selected;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
        // The list is shown as before, and its selection column holds text.
        EXPECT_EQ(vb::textOf(l_.aziende->Filter()), kFiltroVisibili);
        EXPECT_EQ(l_.aziende->Sort(), "");
        EXPECT_FALSE(l_.grid->scorrimento);
        Ref<ado::Recordset> all = l_.aziende->Clone();
        for (all->MoveFirst(); !all->Eof(); all->MoveNext())
            EXPECT_EQ(all->Fields(Variant("flg_flag")).Value().type(), VarType::String);
    }
}

TEST_F(CompanyListTest, AHiddenPageReloadsTheListAndTicksEveryRowFirst) {
    l_.CaricaListaAziende(true);
    tick("S1", "0");
    Variant sel = Variant::nothing();
    ASSERT_TRUE(l_.TornaAziendeSelezionate(sel, true, true));
    EXPECT_EQ(multi_->calls.size(), 2u);
    const auto got = codes(sel.asObject<ado::Recordset>());
    EXPECT_NE(std::find(got.begin(), got.end(), "S1"), got.end());
}

TEST_F(CompanyListTest, AFailingSelectionPutsTheFilterSortAndWalkFlagBack) {
    multi_->withGroups = false;  // no cod_dichiar_iva: the groups' sort fails
    l_.CaricaListaAziende(true);
    Variant sel = Variant::nothing();
    EXPECT_FALSE(l_.TornaAziendeSelezionate(sel, false, true));
    EXPECT_FALSE(sel.asObject<IUnknown>());
    EXPECT_EQ(vb::textOf(l_.aziende->Filter()), kFiltroVisibili);
    EXPECT_EQ(l_.aziende->Sort(), "");
    EXPECT_FALSE(l_.grid->scorrimento);
    EXPECT_EQ(l_.aziende->RecordCount(), 4);
}

TEST_F(CompanyListTest, EmptyingTheGridDropsTheListOnlyWhenItHasRows) {
    l_.SvuotaGrigliaAnagrafiche();
    EXPECT_FALSE(l_.grid->svuotata);
    l_.CaricaListaAziende(true);
    l_.SvuotaGrigliaAnagrafiche();
    EXPECT_TRUE(l_.grid->svuotata);
    EXPECT_FALSE(l_.grid->dataSource);
    EXPECT_FALSE(l_.aziende);
}

}  // namespace
}  // namespace orv::printjob
