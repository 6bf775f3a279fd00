// The toolbar combos: the execution modes offered, the output choice, the
// archive documents that fit the output mode with the user query's default
// chosen, the bound query values, the mirror fallback, a refused position,
// and the parameter pages shown or hidden by the chosen document.
#include <gtest/gtest.h>

#include "forms/printjob/combos.h"
#include "forms/printjob/wrapper_ops.h"
#include "platform/com/vb.h"
#include "platform/forms/form.h"

namespace orv::printjob {
namespace {

// One row of the faked document query. The two flags are Variants, not plain values, so that a row
// can carry a database Null as well as "0" or 1.
struct Doc {
    int32_t prg;
    const char* des;
    Variant multi;
    Variant noTab;
};

class CombosTest : public ::testing::Test {
protected:
    // Builds the window without a database: a toolbar, five tab pages and a query function that
    // answers from the fixture's own fields. The lambda captures the fixture, so a test may change
    // `docs_` or `defaultDoc_` right up to the call that loads the combos.
    void SetUp() override {
        form_ = make<forms::Form>("frm", "t");
        tb_ = &form_->add<forms::Toolbar>("ActGestione");
        for (const char* t : {"mnuModoEsecuzione", "mnuOutputMultipli", "mnuArchivia"})
            tb_->addTool("tlbStandard", t, forms::ToolKind::Combo);
        for (const char* t : {"TestCase", "mnuTCApri", "mnuTCSalva", "mnuTCSalvaConNome", "mnuTCElimina"})
            tb_->addTool("mnbMain", t);
        tabs_ = &form_->add<forms::TabControl>("tabStampaElab",
                                               std::vector<std::string>{"Generale", "Opzioni", "Stampa", "Selezioni", "Multi azienda"});
        query_ = [this](const std::string& sql, const std::vector<Variant>& values) {
            // Only the first bound value is kept, as text, which is enough to tell which key went
            // to which query.
            asked_.emplace_back(sql, values.empty() ? std::string() : vb::CStr(values[0]));
            auto rs = ado::Recordset::create();
            // The SQL text picks the shape of the answer: the user query's default document for
            // this one, the document list for anything else.
            if (sql == kSqlQueryUteDoc) {
                rs->Fields().Append("cod_subvoce_docum", ado::DataType::VarWChar, 20);
                rs->Fields().Append("prg_subvoce_docum", ado::DataType::Integer);
                rs->Open();
                // The sub-item code equals `in_.codSubvoce`. With no default set, the recordset
                // goes back open but without rows.
                if (defaultDoc_) rs->appendRow({Variant("TFRED"), Variant(*defaultDoc_)});
            } else {
                rs->Fields().Append("prg_subvoce", ado::DataType::Integer);
                rs->Fields().Append("des_docum_report", ado::DataType::VarWChar, 40);
                rs->Fields().Append("flg_output_multipli", ado::DataType::VarWChar, 1);
                rs->Fields().Append("flg_no_tab_par", ado::DataType::Integer);
                rs->Open();
                for (const Doc& d : docs_) rs->appendRow({Variant(d.prg), Variant(d.des), d.multi, d.noTab});
            }
            // An empty recordset has no first row to move to, so it is returned just as it was
            // opened.
            if (rs->RecordCount() > 0) rs->MoveFirst();
            return rs;
        };
        in_.codSubvoce = "TFRED";
        in_.codMetaQuery = 42;
    }
    std::vector<std::string> texts(const char* tool) const {
        std::vector<std::string> v;
        for (const auto& i : tb_->tool("tlbStandard", tool).list) v.push_back(i.text);
        return v;
    }
    forms::Tool& tool(const char* name) const { return tb_->tool("tlbStandard", name); }

    Ref<forms::Form> form_;
    // Plain pointers to controls added to `form_`, which has to be held as long as they are used.
    forms::Toolbar* tb_ = nullptr;
    forms::TabControl* tabs_ = nullptr;
    MenuQuery query_;
    ComboInputs in_;
    ComboState s_;
    // The rows cover both output modes and a Null in either flag: document 3 has no page flag,
    // document 4 no output mode.
    std::vector<Doc> docs_{{1, "Singolo A", Variant("0"), Variant(int32_t{1})},
                           {2, "Multiplo", Variant("1"), Variant(int32_t{3})},
                           {3, "Singolo B", Variant("0"), Variant(Null{})},
                           {4, "Senza modo", Variant(Null{}), Variant(int32_t{0})}};
    std::optional<int32_t> defaultDoc_;
    std::vector<std::pair<std::string, std::string>> asked_;
};

TEST_F(CombosTest, TheModesAndDocumentsOfferedFollowTheEntryAndTheOutputMode) {
    in_.backgroundOffered = true;
    // This setting counts from 1: 1 selects "Output Singolo", so only documents flagged "0" are
    // listed. Document 4, whose mode is Null, is left out.
    in_.defaultOutputMultipli = 1;
    defaultDoc_ = 3;
    CaricaComboToolbar(*tb_, s_, in_, query_);
    EXPECT_EQ(texts("mnuModoEsecuzione"), (std::vector<std::string>{"Immediata", "Differita", "Pianificata"}));
    EXPECT_TRUE(tool("mnuModoEsecuzione").visible);
    EXPECT_EQ(texts("mnuOutputMultipli"), (std::vector<std::string>{"Output Singolo", "Output Multipli"}));
    EXPECT_EQ(texts("mnuArchivia"), (std::vector<std::string>{"Non archiviare", "Singolo A", "Singolo B"}));
    // Entry 0 is "Non archiviare", so the default document 3 stands third, after "Singolo A"; its
    // number travels in the entry's item data.
    EXPECT_EQ(tool("mnuArchivia").listIndex, 2);  // the user query's default
    EXPECT_EQ(tool("mnuArchivia").list[2].itemData, 3);
    EXPECT_FALSE(tb_->tool("mnbMain", "TestCase").visible);
    // The values go to the queries as parameters.
    EXPECT_EQ(asked_, (std::vector<std::pair<std::string, std::string>>{{kSqlQueryUteDoc, "42"}, {kSqlDocReport, "TFRED"}}));

    // Here the mode counts from 0, so 1 means multiple output. No query function is passed: the
    // list is rebuilt from what `s_` holds. The default document 3 does not fit this mode, and the
    // choice falls to entry 0.
    CaricaComboArchivia(*tb_, s_, 1, true);
    EXPECT_EQ(texts("mnuArchivia"), (std::vector<std::string>{"Non archiviare", "Multiplo"}));
    EXPECT_EQ(tool("mnuArchivia").listIndex, 0);
    CaricaComboArchivia(*tb_, s_, 0, false);  // no output choice: every document, a Null mode included
    EXPECT_EQ(texts("mnuArchivia").size(), 5u);
}

TEST_F(CombosTest, WithoutBackgroundRunsOnlyImmediataAndWithoutDocumentsNoArchiveCombo) {
    docs_.clear();
    // A marker entry: its survival shows that without documents the archive combo is hidden but
    // its list is not rebuilt.
    tool("mnuArchivia").list.push_back({"kept", 9});
    in_.modalitaTestCase = "1";
    CaricaComboToolbar(*tb_, s_, in_, query_);
    EXPECT_EQ(texts("mnuModoEsecuzione"), (std::vector<std::string>{"Immediata"}));
    EXPECT_FALSE(tool("mnuModoEsecuzione").visible);
    EXPECT_FALSE(tool("mnuOutputMultipli").visible);
    EXPECT_TRUE(texts("mnuOutputMultipli").empty());
    EXPECT_FALSE(tool("mnuArchivia").visible);
    EXPECT_EQ(texts("mnuArchivia"), (std::vector<std::string>{"kept"}));
    EXPECT_TRUE(tb_->tool("mnbMain", "TestCase").visible);
}

TEST_F(CombosTest, TheExecutionModeSelectedFollowsTheRunOptionsAndFallsBackWithoutMirror) {
    struct Case {
        int32_t esecuzione;
        bool mirror;
        int32_t index, stored;
    };
    // With the mirror, modes 1, 2, 4, 10 and 12 map to positions 0 to 4. Without it, 10 falls back
    // to 2 at position 1, and 12 to 4 at position 2.
    for (const Case& c : {Case{1, true, 0, 1}, Case{2, true, 1, 2}, Case{4, true, 2, 4}, Case{10, true, 3, 10},
                          Case{12, true, 4, 12}, Case{10, false, 1, 2}, Case{12, false, 2, 4}}) {
        in_.backgroundOffered = true;
        in_.mirror = true;
        in_.defaultOutputMultipli = 2;
        CaricaComboToolbar(*tb_, s_, in_, query_);
        // A copy, because the call takes the mode by reference and writes the fallback into it: 10
        // comes back as 2.
        int32_t e = c.esecuzione;
        AggiornaIndiceComboToolbar(*tb_, e, c.mirror, 2);
        EXPECT_EQ(tool("mnuModoEsecuzione").listIndex, c.index) << c.esecuzione << c.mirror;
        EXPECT_EQ(e, c.stored);
        EXPECT_EQ(tool("mnuOutputMultipli").listIndex, 1);
    }
    // A position the shortened list lacks: no selection at all.
    in_.backgroundOffered = false;
    CaricaComboToolbar(*tb_, s_, in_, query_);
    // A valid selection is set first, so that the -1 below can only come from the call. Mode 4
    // needs position 2, which this list does not have.
    tool("mnuModoEsecuzione").listIndex = 0;
    int32_t e = 4;
    AggiornaIndiceComboToolbar(*tb_, e, true, 1);
    EXPECT_EQ(tool("mnuModoEsecuzione").listIndex, -1);
}

TEST_F(CombosTest, TheChosenDocumentShowsOrHidesTheParameterPages) {
    // Must come first: it fills the document recordset in `s_` that the checks below read.
    CaricaComboToolbar(*tb_, s_, in_, query_);
    // One character for each of the five pages, counted from 0; "1" lets the page show.
    const std::string mask = "11111";
    int defaults = 0;
    auto check = [&](int32_t doc, bool stampa, bool selezioni) {
        ImpostaTabDocumento(s_, *tabs_, mask, doc, [&] { ++defaults; });
        EXPECT_EQ(tabs_->page(2).visible, stampa) << doc;
        EXPECT_EQ(tabs_->page(2).enabled, stampa) << doc;
        EXPECT_EQ(tabs_->page(3).visible, selezioni) << doc;
        // The recordset is shared by all the calls, so a filter left on it would hide the other
        // documents from the next lookup.
        EXPECT_EQ(vb::textOf(s_.i_rsDocReport->Filter()), "");
    };
    // The order of these checks matters, as each starts from the pages the previous one left.
    // Document 3 can only prove that a Null flag changes nothing because document 2 has just
    // hidden both pages, and document 0 then has to bring them back.
    check(2, false, false);  // flg_no_tab_par "3": both pages hidden
    check(3, false, false);  // flg_no_tab_par Null: the pages stay as they were
    check(0, true, true);    // "Non archiviare": no such document, from the mask
    check(1, false, true);   // flg_no_tab_par "1": the print page hidden
    check(4, true, true);    // flg_no_tab_par "0": both pages shown
    // The callback runs once for each check, even where the document is missing or its flag is
    // Null.
    EXPECT_EQ(defaults, 5);
    // Document 4 hides nothing itself and the page was visible just before, so the "0" at index 3
    // of the mask is what hides it. The callback is left empty here.
    ImpostaTabDocumento(s_, *tabs_, "11101", 4, {});  // page 3 hidden by the tab set-up stays hidden
    EXPECT_FALSE(tabs_->page(3).visible);
}

}  // namespace
}  // namespace orv::printjob
