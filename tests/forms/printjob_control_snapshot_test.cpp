// The control snapshot and the user's layout: defaults of each kind (date
// placeholders included), hidden and disabled fields locked, a field the form
// lacks, the restore after a change of archive document, the loading guard,
// and list controls filled from the configuration's query only when it is a
// single SELECT.
#include <gtest/gtest.h>

#include "forms/printjob/control_snapshot.h"
#include "platform/com/vb.h"
#include "suite/grids/grids.h"

namespace orv::printjob {
namespace {

using forms::FieldWrapper;

// Checks how a form's fields are saved, given the user's layout and restored, on a form built in
// memory with no database. SalvaStatoControlli fills snap_ from the wrappers, then
// ImpostaDefaultUtente asks source_ for the layout and writes it to the controls. A test chooses
// the layout through rows_, which is read anew at each call, so changing rows_ between two calls
// plays the part of choosing another document. SQL that the code decides to run ends in queries_.
// The two helpers that judge a query text and a default date are also tested alone, by tables of
// cases.
struct LayoutRow {
    const char *kind, *alias, *disabled, *hidden, *value;
};

// Values are matched to fields by position, so the field names here must stay in the order of the
// LayoutRow members. An empty vector gives an open recordset with no rows, which stands for a
// document without a layout.
Ref<ado::Recordset> layout(const std::vector<LayoutRow>& rows) {
    auto rs = ado::Recordset::create();
    for (const char* f : {"ind_layout", "cod_campo_alias", "flg_disabilitato", "flg_invisibile", "des_valore_default"})
        rs->Fields().Append(f, ado::DataType::VarWChar, 200);
    rs->Open();
    for (const LayoutRow& r : rows)
        rs->appendRow({Variant(r.kind), Variant(r.alias), Variant(r.disabled), Variant(r.hidden), Variant(r.value)});
    return rs;
}

class ControlSnapshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        form_ = make<forms::Form>("frm", "t");
        auto& t1 = form_->add<forms::TextBox>("txtdes_nota");
        auto& t2 = form_->add<forms::TextBox>("txtdat_inizio");
        auto& c1 = form_->add<forms::CheckBox>("chkflg_iva");
        nota_ = make<forms::clsEdit>();
        nota_->bind(t1);
        data_ = make<forms::clsEdit>();
        data_->bind(t2);
        iva_ = make<forms::clsCheck>();
        iva_->bind(c1);
        lista_ = &form_->add<grids::ORVSelezione>("lstCausali");
        // The null slot makes each fixture test also cover an empty wrapper entry. The list
        // control has no wrapper here, so an "L" row must find it by name on source_.form.
        wrappers_ = {nota_, data_, iva_, nullptr};
        nota_->setValore(Variant("dalla form"));
        source_.form = form_.get();
        // A fixed year keeps the AAAA results the same whatever the day of the run.
        source_.year = 2031;
        source_.rows = [this] { return layout(rows_); };
        // The text is logged before the answer, so an empty queries_ proves that no SQL was run.
        // V1 comes before A1 on purpose of order: the list must number rows as they arrive, not by
        // code.
        source_.query = [this](const std::string& sql) {
            queries_.push_back(sql);
            auto rs = ado::Recordset::create();
            rs->Fields().Append("cod", ado::DataType::VarWChar, 10);
            rs->Fields().Append("des", ado::DataType::VarWChar, 40);
            rs->Open();
            rs->appendRow({Variant("V1"), Variant("Vendite")});
            rs->appendRow({Variant("A1"), Variant("Acquisti")});
            return rs;
        };
        form_->Load();
    }
    Ref<forms::Form> form_;
    Ref<FieldWrapper> nota_, data_, iva_;
    grids::ORVSelezione* lista_ = nullptr;
    WrapperSlots wrappers_;
    ControlSnapshot snap_;
    LayoutSource source_;
    std::vector<LayoutRow> rows_;
    std::vector<std::string> queries_;
};

TEST_F(ControlSnapshotTest, TheLayoutSetsDefaultsAndLocksWhatItHidesOrDisables) {
    SalvaStatoControlli(wrappers_, snap_);
    rows_ = {{"T", "des_nota", "0", "1", ""},           // hidden and locked, value kept
             {"D", "dat_inizio", "1", "0", "31/12/AAAA"},  // disabled, locked, 31 December of this year
             {"K", "flg_iva", "0", "0", "1"},
             {"T", "des_assente", "1", "1", "x"}};  // a field the form lacks
    ImpostaDefaultUtente(false, wrappers_, snap_, source_);
    EXPECT_FALSE(nota_->control().visible());
    EXPECT_TRUE(bloccato(*nota_));
    EXPECT_EQ(vb::textOf(nota_->Valore()), "dalla form");
    EXPECT_FALSE(data_->control().enabled());
    EXPECT_TRUE(bloccato(*data_));
    EXPECT_EQ(vb::Year(data_->Valore()), 2031);
    EXPECT_EQ(vb::Month(data_->Valore()), 12);
    EXPECT_EQ(iva_->Value(), 1);
    EXPECT_FALSE(bloccato(*iva_));
    EXPECT_TRUE(snap_.layoutApplied);
}

// The second argument of layoutApplied's story is the previous call: a layout with rows sets the
// flag, the next call without rows restores "dalla form" and clears it, and a third call finds it
// clear and leaves the user's text alone.
TEST_F(ControlSnapshotTest, AChangeOfDocumentGoesBackToTheSnapshotOnlyAfterALayoutWithRows) {
    SalvaStatoControlli(wrappers_, snap_);
    rows_ = {{"T", "des_nota", "1", "0", "dal layout"}};
    ImpostaDefaultUtente(false, wrappers_, snap_, source_);
    EXPECT_EQ(vb::textOf(nota_->Valore()), "dal layout");
    rows_.clear();
    ImpostaDefaultUtente(true, wrappers_, snap_, source_);  // the previous choice had rows: back to the snapshot
    EXPECT_EQ(vb::textOf(nota_->Valore()), "dalla form");
    EXPECT_TRUE(nota_->control().enabled());
    EXPECT_FALSE(bloccato(*nota_));
    nota_->setValore(Variant("scritta dall'utente"));
    ImpostaDefaultUtente(true, wrappers_, snap_, source_);  // two choices without rows: the user's edit stays
    EXPECT_EQ(vb::textOf(nota_->Valore()), "scritta dall'utente");
    // While the form loads nothing happens.
    rows_ = {{"T", "des_nota", "0", "0", "al caricamento"}};
    source_.loading = true;
    ImpostaDefaultUtente(true, wrappers_, snap_, source_);
    EXPECT_EQ(vb::textOf(nota_->Valore()), "scritta dall'utente");
    // Still false because the call made while loading did not apply its row.
    EXPECT_FALSE(snap_.layoutApplied);
}

// An "L" row carries the control's name as alias and a query as value. The two rows returned get
// positions 1 and 2, and the selection limit becomes 2.
TEST_F(ControlSnapshotTest, AListIsFilledFromItsQueryOnlyWhenTheQueryIsOneSelect) {
    rows_ = {{"L", "lstCausali", "0", "1", "SELECT cod, des FROM CA_CAUSALI ORDER BY cod"}};
    ImpostaDefaultUtente(false, wrappers_, snap_, source_);
    ASSERT_EQ(lista_->elementi.size(), 2u);
    EXPECT_EQ(lista_->elementi[0].codice, "V1");
    EXPECT_EQ(lista_->elementi[0].posizione, 1);
    EXPECT_EQ(lista_->elementi[1].posizione, 2);
    EXPECT_TRUE(lista_->elementi[1].selezionato);
    EXPECT_EQ(lista_->MaxNumElementiSel, 2);
    EXPECT_FALSE(lista_->visible());

    lista_->elementi.clear();
    queries_.clear();
    // The first text is another kind of statement; the second starts as a SELECT but carries a
    // second statement after the semicolon. Both must leave queries_ empty.
    rows_ = {{"L", "lstCausali", "0", "0", "DELETE FROM CA_CAUSALI"},
             {"L", "lstCausali", "0", "0", "SELECT cod, des FROM CA_CAUSALI; DROP TABLE CA_CAUSALI"}};
    ImpostaDefaultUtente(false, wrappers_, snap_, source_);
    EXPECT_TRUE(queries_.empty());
    EXPECT_TRUE(lista_->elementi.empty());
}

// A semicolon counts as a separator only outside quotes and when more than blanks follow it, so
// "SELECT ';' FROM t" passes. SELECT must be a whole word, which refuses "SELECTa", and a WITH
// text is refused even though it ends in a SELECT.
TEST(ControlSnapshotSql, OnlyASingleSelectRuns) {
    struct Case {
        const char* sql;
        bool ok;
    };
    for (const Case& c : {Case{"SELECT a, b FROM t", true}, Case{"  select a from t;  ", true},
                          Case{"/* lista */ SELECT a FROM t -- fine", true}, Case{"SELECT ';' FROM t", true},
                          Case{"SELECT a FROM t; DELETE FROM t", false}, Case{"UPDATE t SET a = 1", false},
                          Case{"SELECTa FROM t", false}, Case{"", false}, Case{"SELECT 'unterminated", false},
                          Case{"WITH x AS (DELETE FROM t RETURNING *) SELECT * FROM x", false}}) {
        EXPECT_EQ(isSingleSelect(c.sql), c.ok) << c.sql;
    }
}

// AAAA is accepted in upper case and with 01/01 or 31/12; 15/01/AAAA gives no date. 05/03/2020 is
// 5 March, and 31/02/2020 is refused rather than rolled into March.
TEST(ControlSnapshotDates, PlaceholdersTakeTheCurrentYearOtherTextsAreReadDayFirst) {
    struct Case {
        const char* text;
        int y, m, d;  // 0: not a date
    };
    for (const Case& c : {Case{"01/01/AAAA", 2031, 1, 1}, Case{"31/12/AAAA", 2031, 12, 31}, Case{"05/03/2020", 2020, 3, 5},
                          Case{"15/01/AAAA", 0, 0, 0}, Case{"01/01/aaaa", 0, 0, 0}, Case{"31/02/2020", 0, 0, 0},
                          Case{"oggi", 0, 0, 0}}) {
        const std::optional<Date> d = layoutDate(c.text, 2031);
        // A year of 0 in the table means that no date is expected, and the assertion stops the
        // test before the parts are compared.
        ASSERT_EQ(d.has_value(), c.y != 0) << c.text;
        if (d) {
            EXPECT_EQ(vb::Year(Variant(*d)), c.y) << c.text;
            EXPECT_EQ(vb::Month(Variant(*d)), c.m) << c.text;
            EXPECT_EQ(vb::Day(Variant(*d)), c.d) << c.text;
        }
    }
}

}  // namespace
}  // namespace orv::printjob
