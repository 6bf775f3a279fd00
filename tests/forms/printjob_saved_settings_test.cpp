// Saved job settings of a print/processing entry: written by the real
// background-run utilities (loaded by ProgID), read back onto the wrappers
// and grids of a form, in the company sub-folder or the test-case folder;
// the second pass; locked, hidden and disabled fields; the switch; the files
// refused (damaged, too large, another user's, an external entity, a name
// that leaves its folder) with the form left as it was; the delete.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "forms/printjob/saved_settings.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "suite/grids/grids.h"
#include "suite/interfaces/saved_settings_location.h"
#include "tests/support/components.h"
#include "tests/support/expect_error.h"

namespace orv::printjob {
namespace {

namespace fs = std::filesystem;
using forms::FieldWrapper;

// The elaboration-system object of a session: where exports go.
class ElabSystem final : public DispatchObject<ElabSystem, IDispatch> {
public:
    static const ClassInfo& classInfo() {
        static const ClassInfo info = Members<ElabSystem>("clsElabSystem", "", Guid{}, Guid{})
            .get("PathExport", {}, VarType::String, [](ElabSystem& o, CallArgs&) { return Variant(o.exportPath); })
            .get("PathExportLIC", {}, VarType::String, [](ElabSystem& o, CallArgs&) { return Variant(o.licPath); })
            .build();
        return info;
    }
    std::string exportPath, licPath;
};

// Reads the bytes unchanged, since tests compare whole files. A file that cannot be opened gives
// an empty text, not an error.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Fixture: a form with wrapped fields and grids, and a saved-settings entry whose files go under a
// temporary folder. A typical test calls fill, saves, calls clear and loads, so that the values
// found afterwards can only have come from the file.
class SavedSettingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::registerBuiltComponents(); }

    void SetUp() override {
        // Process id and test name keep runs side by side apart. The folder is only removed here,
        // not created, so a later check that root_ does not exist proves nothing was written.
        root_ = fs::temp_directory_path() / ("saved_settings_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        auto es = make<ElabSystem>();
        es->exportPath = (root_ / "export").string() + "/";
        es->licPath = (root_ / "lic").string() + "/";
        entry_.elabSystem = Variant(es);
        entry_.infoSystem = Variant(CreateObject("ORVSystem.clsInfoSystem"));
        // These values make up the file's place and owner: PV and AZ1 give the sub-folder PV_AZ1,
        // TFRED and 7 the name TFRED_7.xml, and mario is the user recorded in the file.
        letProperty(entry_.infoSystem, "CodUtente", Variant("mario"));
        letProperty(entry_.infoSystem, "CodAzienda", Variant("AZ1"));
        letProperty(entry_.infoSystem, "CodPuntoVendita", Variant("PV"));
        entry_.subVoce = "TFRED";
        entry_.codQuery = 7;

        form_ = make<forms::Form>("frmPrint", "Stampa");
        txtDes_ = wrap<forms::clsEdit, forms::TextBox>("txtdes_nota");
        txtCod_ = wrap<forms::clsEdit, forms::TextBox>("txtcod_azienda_da");
        chk_ = wrap<forms::clsCheck, forms::CheckBox>("chkflg_iva");
        auto& cb = form_->add<forms::ComboBox>("cbomodo");
        cbo_ = make<forms::clsCombo>();
        cbo_->bind(cb);
        cbo_->setLista(Variant(SafeArray::of({Variant(SafeArray::of({Variant("A"), Variant("Annuale")})),
                                             Variant(SafeArray::of({Variant("M"), Variant("Mensile")}))})));
        // The empty last slot makes saving and loading pass over a missing wrapper. The order
        // matters too: the note comes before the check box, which the second-pass test relies on.
        wrappers_ = {txtDes_, txtCod_, chk_, cbo_, nullptr};
        // The grids are owned by the form, so these plain pointers hold only while form_ lives.
        par_ = &form_->add<grids::usrGrigliaParametri>("grdParametri");
        sel_ = &form_->add<grids::usrGrigliaSelezioni>("grdSelezioni");
        lst_ = &form_->add<grids::ORVSelezione>("lstSelezione");
        det1_ = &form_->add<grids::clsGridDettWeb>("grdDett1");
        det2_ = &form_->add<grids::clsGridDettWeb>("grdDett2");
        det1_->dataSource = rows({{"A1", "Prima"}, {"A2", "Seconda"}});
        det2_->dataSource = rows({});
        form_->Load();
    }
    void TearDown() override {
        if (form_) form_->Unload();
        fs::remove_all(root_);
    }

    template <class W, class C>
    Ref<FieldWrapper> wrap(const std::string& name) {
        auto& c = form_->add<C>(name);
        Ref<FieldWrapper> w = make<W>();
        w->bind(c);
        return w;
    }
    static Ref<ado::Recordset> rows(const std::vector<std::pair<std::string, std::string>>& values) {
        auto rs = ado::Recordset::create();
        rs->Fields().Append("cod_riga", ado::DataType::VarWChar, 10);
        rs->Fields().Append("des_riga", ado::DataType::VarWChar, 40);
        rs->Open();
        for (const auto& [c, d] : values) rs->appendRow({Variant(c), Variant(d)});
        return rs;
    }
    static std::vector<std::string> codes(const Ref<ado::Recordset>& rs) {
        std::vector<std::string> v;
        if (!rs || rs->RecordCount() == 0) return v;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) v.push_back(vb::textOf(rs->Fields(Variant("cod_riga")).Value()));
        return v;
    }

    void fill() {
        txtDes_->setValore(Variant("nota salvata"));
        txtCod_->setValore(Variant("00042"));
        chk_->setValue(1);
        cbo_->setValore(Variant("M"));
        par_->ModificaValoreXArray("Anno", "2024");
        // The second condition names a column but has no value to compare with, so of these two
        // rows only the first is expected back after a load.
        sel_->righe = {{"", "(", "cod_azienda", "", "=", "'AZ1'", ")", ""}, {"AND", "", "des_azienda", "", "=", "", "", ""}};
        lst_->elementi = {{"C1", "Uno", true, 1}, {"C2", "Due", false, 2}};
    }
    // Sets values that differ from those of fill, not just empty ones: the combo goes to A and the
    // first detail grid to a single row X, so a load that skipped them would show.
    void clear() {
        txtDes_->setValore(Variant(""));
        txtCod_->setValore(Variant(""));
        chk_->setValue(0);
        cbo_->setValore(Variant("A"));
        par_->parametri.clear();
        sel_->righe.clear();
        lst_->elementi.clear();
        det1_->dataSource = rows({{"X", "Altro"}});
    }
    fs::path companyFile() const { return root_ / "export" / "Xml_Stampe_Elab" / "PV_AZ1" / "TFRED_7.xml"; }

    fs::path root_;
    SavedSettingsEntry entry_;
    Ref<forms::Form> form_;
    Ref<FieldWrapper> txtDes_, txtCod_, chk_, cbo_;
    WrapperSlots wrappers_;
    grids::usrGrigliaParametri* par_ = nullptr;
    grids::usrGrigliaSelezioni* sel_ = nullptr;
    grids::ORVSelezione* lst_ = nullptr;
    grids::clsGridDettWeb *det1_ = nullptr, *det2_ = nullptr;
};

TEST_F(SavedSettingsTest, WhatIsSavedComesBackOnTheFieldsAndGrids) {
    fill();
    Save_Xml_Default_Stampe_Elab(true, entry_, wrappers_, *form_);
    ASSERT_TRUE(fs::exists(companyFile()));
    clear();

    const LoadOutcome out = Load_Xml_Default_Stampe_Elab(true, entry_, wrappers_, *form_);
    EXPECT_TRUE(out.applied) << out.dettaglio;
    EXPECT_EQ(vb::textOf(txtDes_->Valore()), "nota salvata");
    EXPECT_EQ(vb::textOf(txtCod_->Valore()), "00042");
    EXPECT_EQ(chk_->Value(), 1);
    EXPECT_EQ(vb::textOf(cbo_->Valore()), "M");
    ASSERT_EQ(par_->parametri.size(), 1u);
    EXPECT_EQ(par_->parametri[0], (std::pair<std::string, std::string>{"Anno", "2024"}));
    // The row without operands is not put back.
    ASSERT_EQ(sel_->righe.size(), 1u);
    EXPECT_EQ(sel_->righe[0][5], "'AZ1'");
    ASSERT_EQ(lst_->elementi.size(), 2u);
    EXPECT_EQ(lst_->elementi[0].codice, "C1");
    EXPECT_TRUE(lst_->elementi[0].selezionato);
    EXPECT_FALSE(lst_->elementi[1].selezionato);
    EXPECT_EQ(lst_->elementi[1].posizione, 1);  // positions from 0 here
    EXPECT_EQ(lst_->MaxNumElementiSel, 2);
    // The first grid is emptied and refilled; the second, saved empty, is left alone.
    EXPECT_EQ(codes(det1_->dataSource), (std::vector<std::string>{"A1", "A2"}));
    EXPECT_TRUE(codes(det2_->dataSource).empty());
}

TEST_F(SavedSettingsTest, TheSecondPassPutsBackWhatALaterFieldsActionsOverwrote) {
    fill();
    Save_Xml_Default_Stampe_Elab(true, entry_, wrappers_, *form_);
    clear();
    // Ticking the VAT box rewrites the note, as a form's rule would.
    int ticks = 0;
    // The note is loaded before the box. In the first pass it gets its saved text, then the box
    // goes from 0 to 1 and this handler overwrites it; the second pass writes the note again, and
    // the box, already 1, raises no event.
    auto sink = make<HandlerSink>();
    sink->on(chk_->numbers(forms::WrapperEvent::DopoModificato).own, "DopoModificato", [&](std::span<Variant>) {
        ++ticks;
        txtDes_->setValore(Variant("riscritta dalla regola"));
    });
    // Connected only after clear, whose reset of the box from 1 to 0 could otherwise be counted as
    // a tick and spoil the expected 1.
    chk_->events().connect(Ref<IUnknown>(sink));
    Load_Xml_Default_Stampe_Elab(true, entry_, wrappers_, *form_);
    EXPECT_EQ(vb::textOf(txtDes_->Valore()), "nota salvata");
    EXPECT_EQ(ticks, 1);  // the check already had its saved value in the second pass
}

// A saved check or combo without a value (Null) counts as the empty text: the
// box is cleared, the combo left without a choice, and the fields after them
// are applied too.
TEST_F(SavedSettingsTest, ASavedCheckWithoutAValueClearsTheBox) {
    // No clear follows the saving: the box stays ticked and the combo on M, so the load itself has
    // to empty them. Saving first also creates the folder the handwritten file goes into.
    fill();
    Save_Xml_Default_Stampe_Elab(true, entry_, wrappers_, *form_);
    {
        // The stream is a temporary, closed at the end of the statement, so the text is written
        // out before the load. The root has no Utente attribute and the settings are still
        // expected to apply.
        std::ofstream(companyFile(), std::ios::binary | std::ios::trunc)
            << "<IMPOSTAZIONI_STAMPE_ELAB><CLASSI_VISUALI><chkflg_iva Tipo=\"clsCheck\"/><cbomodo Tipo=\"clsCombo\"/>"
               "<txtdes_nota Tipo=\"clsEdit\" Valore=\"dopo\"/></CLASSI_VISUALI></IMPOSTAZIONI_STAMPE_ELAB>";
    }
    const LoadOutcome out = Load_Xml_Default_Stampe_Elab(true, entry_, wrappers_, *form_);
    EXPECT_TRUE(out.applied) << out.dettaglio;
    EXPECT_EQ(chk_->Value(), 0);
    EXPECT_EQ(vb::textOf(cbo_->Valore()), "");
    EXPECT_EQ(vb::textOf(txtDes_->Valore()), "dopo");
}

TEST_F(SavedSettingsTest, LockedHiddenAndDisabledFieldsKeepTheirValues) {
    fill();
    Save_Xml_Default_Stampe_Elab(true, entry_, wrappers_, *form_);
    clear();
    // Set after clear so that the fields are already empty: any value they showed afterwards would
    // come from the load. Locked, invisible and disabled are tried on one field each, and the
    // untouched combo proves the load did run.
    setBloccato(*txtDes_, true);
    txtCod_->control().setVisible(false);
    chk_->control().setEnabled(false);
    Load_Xml_Default_Stampe_Elab(true, entry_, wrappers_, *form_);
    EXPECT_EQ(vb::textOf(txtDes_->Valore()), "");
    EXPECT_EQ(vb::textOf(txtCod_->Valore()), "");
    EXPECT_EQ(chk_->Value(), 0);
    EXPECT_EQ(vb::textOf(cbo_->Valore()), "M");
}

TEST_F(SavedSettingsTest, WithTheSwitchOffNothingIsWrittenOrRead) {
    fill();
    Save_Xml_Default_Stampe_Elab(false, entry_, wrappers_, *form_);
    EXPECT_FALSE(fs::exists(root_));
    // Saved with the switch on, so the refused load below has a readable file in front of it and
    // its result cannot come from a missing one.
    Save_Xml_Default_Stampe_Elab(true, entry_, wrappers_, *form_);
    clear();
    EXPECT_FALSE(Load_Xml_Default_Stampe_Elab(false, entry_, wrappers_, *form_).applied);
    EXPECT_EQ(vb::textOf(txtCod_->Valore()), "");
}

TEST_F(SavedSettingsTest, ATestCaseIsAFileOfItsNameInTheTestCaseFolder) {
    entry_.nomeTestCase = "abc";
    fill();
    Save_Xml_Default_Stampe_Elab(true, entry_, wrappers_, *form_);
    // The name is used as given, without .xml, and neither TFRED nor 7 is part of it. The base is
    // PathExportLIC here, not PathExport.
    EXPECT_TRUE(fs::exists(root_ / "lic" / "TestCase" / "PV_AZ1" / "abc"));
    clear();
    EXPECT_TRUE(Load_Xml_Default_Stampe_Elab(true, entry_, wrappers_, *form_).applied);
    EXPECT_EQ(vb::textOf(txtCod_->Valore()), "00042");
    // Without a system information there is no company sub-folder.
    entry_.infoSystem = Variant::nothing();
    Save_Xml_Default_Stampe_Elab(true, entry_, wrappers_, *form_);
    EXPECT_TRUE(fs::exists(root_ / "lic" / "TestCase" / "abc"));
}

TEST_F(SavedSettingsTest, TestCaseNamesThatLeaveTheirFolderAreRefused) {
    // A backslash is refused as well, even on systems where it is an ordinary character in a file
    // name; "." and ".." contain no separator and need their own refusal.
    for (const char* name : {"../abc", "..", "a/b", "a\\b", "."}) {
        SCOPED_TRACE(name);
        entry_.nomeTestCase = name;
        fill();
        // Saving raises the error to its caller, while loading returns it in the outcome and
        // deleting stays silent. A caller of the load must therefore look at applied and problema.
        test::expectError([&] { Save_Xml_Default_Stampe_Elab(true, entry_, wrappers_, *form_); }, test::anyNumber,
                          ::testing::HasSubstr("non e' un semplice nome di file"));
        const LoadOutcome out = Load_Xml_Default_Stampe_Elab(true, entry_, wrappers_, *form_);
        EXPECT_FALSE(out.applied);
        EXPECT_EQ(out.problema, impostazioni::NonLeggibili);
        EXPECT_THAT(out.dettaglio, ::testing::HasSubstr("non e' un semplice nome di file"));
        Delete_Xml_Default_Stampe_Elab(entry_);
    }
    EXPECT_FALSE(fs::exists(root_));
}

TEST_F(SavedSettingsTest, AFileThatCannotBeTrustedLeavesTheFormAndTheFileAsTheyWere) {
    fill();
    Save_Xml_Default_Stampe_Elab(true, entry_, wrappers_, *form_);
    const std::string good = slurp(companyFile());
    const std::string other = [&] {
        std::string s = good;
        // Both texts are 14 characters long, so only the user differs and the XML stays well
        // formed. Were the attribute missing, find would give npos and replace would throw.
        s.replace(s.find("Utente=\"mario\""), 14, "Utente=\"luigi\"");
        return s;
    }();
    struct Bad {
        const char* what;
        std::string text;
        int32_t problema;
        const char* dettaglio;
    };
    // Each text has one reason to be refused. The trailing spaces leave the XML well formed but
    // push the file past kMaxSavedSettingsBytes by the length of good, and the entity sits in a
    // field value, where resolving it would show up in txtcod_azienda_da.
    const std::vector<Bad> cases{
        {"damaged", good.substr(0, good.size() / 2), impostazioni::Danneggiate, ".xml ("},
        {"another user's", other, impostazioni::AltroUtente, "(utente luigi)"},
        {"too large", good + std::string(background::kMaxSavedSettingsBytes, ' '), impostazioni::TroppoGrandi, "al massimo 4194304"},
        {"an external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/hostname\">]>"
         "<IMPOSTAZIONI_STAMPE_ELAB><CLASSI_VISUALI><txtcod_azienda_da Tipo=\"clsEdit\" Valore=\"&e;\"/>"
         "</CLASSI_VISUALI></IMPOSTAZIONI_STAMPE_ELAB>",
         impostazioni::Danneggiate, ".xml ("},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.what);
        { std::ofstream(companyFile(), std::ios::binary | std::ios::trunc) << c.text; }
        // Emptied before the load, so a field or parameter filled ahead of the refusal would be
        // noticed: the file has to be refused before its first value is applied.
        clear();
        const LoadOutcome out = Load_Xml_Default_Stampe_Elab(true, entry_, wrappers_, *form_);
        EXPECT_FALSE(out.applied);
        EXPECT_EQ(out.problema, c.problema);
        EXPECT_THAT(out.dettaglio, ::testing::HasSubstr(c.dettaglio));
        EXPECT_EQ(vb::textOf(txtCod_->Valore()), "");
        EXPECT_TRUE(par_->parametri.empty());
        EXPECT_EQ(slurp(companyFile()), c.text);
    }
}

TEST_F(SavedSettingsTest, DeleteRemovesTheFileWhereTheReadingFindsIt) {
    fill();
    Save_Xml_Default_Stampe_Elab(true, entry_, wrappers_, *form_);
    // An old file directly in the base folder goes too; a neighbour stays.
    const fs::path base = root_ / "export" / "Xml_Stampe_Elab";
    { std::ofstream(base / "TFRED_7.xml") << "<old/>"; }
    { std::ofstream(base / "PV_AZ1" / "TFRED_8.xml") << "<other/>"; }
    // The deletion must also get past a file its owner may only read.
    fs::permissions(companyFile(), fs::perms::owner_read);
    Delete_Xml_Default_Stampe_Elab(entry_);
    EXPECT_FALSE(fs::exists(companyFile()));
    EXPECT_FALSE(fs::exists(base / "TFRED_7.xml"));
    EXPECT_TRUE(fs::exists(base / "PV_AZ1" / "TFRED_8.xml"));
    clear();
    EXPECT_FALSE(Load_Xml_Default_Stampe_Elab(true, entry_, wrappers_, *form_).applied);
}

// From an array without bounds the first call gives slots 0 to 1, the next 0 to 2. Slot 1 is the
// first one filled here, and its text must survive the growth.
TEST(SavedSettingsArray, EstendiArrayGrowsByOneSlotKeepingTheContents) {
    SafeArray a;
    EstendiArray(a);
    EXPECT_EQ(a.lbound(), 0);
    EXPECT_EQ(a.ubound(), 1);
    a.at(1) = Variant("g1");
    EstendiArray(a);
    EXPECT_EQ(a.ubound(), 2);
    EXPECT_EQ(a.at(1).asString(), "g1");
}

}  // namespace
}  // namespace orv::printjob
