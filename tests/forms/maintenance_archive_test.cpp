// The document archive of the VAT-code maintenance over a real database: the
// tools offered only while the archive's module is active, the switch, a
// document filed at once for a stored record (its pending changes kept) or by
// the save of a new one, a document that cannot be read, the views, and the
// removal of the record's documents after a delete, its failure reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/forms/toolbar.h"
#include "tests/forms/maintenance_fixture.h"
#include "tests/support/statement_faults.h"

namespace orv::test {
namespace {

using forms::mb::No;
using forms::mb::OK;
using forms::mb::Yes;

// Starts the maintenance on a stored rate "10", with a small document in a directory of its own,
// and counts what reaches DO_ELABORAZIONI.
class VatArchive : public MaintenanceTest {
protected:
    void SetUp() override {
        MaintenanceTest::SetUp();
        if (HasFatalFailure()) return;
        // The random name keeps test processes running side by side from sharing, and then
        // deleting, each other's files.
        dir_ = std::filesystem::temp_directory_path() / ("orv-archive-" + Guid::random().str());
        std::filesystem::create_directories(dir_);
        document_ = (dir_ / "fattura.pdf").string();
        std::ofstream(document_) << "%PDF-1.4\n";
        addCode("10", "Iva 10%");
    }
    void TearDown() override {
        // The base goes first, so the form and its objects are done with before the directory
        // goes. The error code overload does not throw if a file cannot be removed.
        MaintenanceTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // Called before the form is started: the first test shows that a start without it leaves the
    // archive's tools hidden.
    void archiveOn() { letProperty(info_, "ModuliAttivi", Variant("DOCUMENTALE")); }
    forms::Tool& toolOf(const char* name) const { return form()->control<forms::Toolbar>("actGestione").tool("tlbStandard", name); }
    // A click as the toolbar raises it, whatever the tool's state.
    void raise(const char* name) { form()->control<forms::Toolbar>("actGestione").click("tlbStandard", name); }
    // Counts only rows that carry a document's contents, so an entry without them does not pass
    // for a filed document.
    int64_t filed() { return count("DO_ELABORAZIONI", "txt_dati IS NOT NULL"); }
    // The number of documents chosen but not yet filed, read from the archive object the form
    // currently holds; it falls to 0 when a fresh object replaces that one.
    int32_t chosen() {
        Variant archivio = getProperty(prop("i_objElabOpzioni"), "OggettoGenericElab");
        return vb::CLng(getProperty(getProperty(archivio, "Documento"), "Conta"));
    }
    // mnuArchiviazione is a switch, so this must be called with archiving off, as it is after a
    // start. The path is scripted before the click because the dialog opens within it.
    void fileDocument() {
        tool("mnuArchiviazione");
        forms::answers().script(Variant(document_));
        tool("mnuDocumentaleSfoglia");
    }

    std::filesystem::path dir_;
    std::string document_;
};

TEST_P(VatArchive, TheArchiveIsOfferedWhileItsModuleIsActiveAndItsViewsWaitForTheSwitch) {
    startOn("10");
    EXPECT_FALSE(toolOf("mnuDocumentaleSfoglia").visible);
    raise("mnuDocumentaleInfo");  // the archive disabled: nothing at all
    EXPECT_TRUE(forms::answers().asked().empty());
    callWith(formVar_, "Lancia_Form_Unload", {Variant(true)});

    archiveOn();
    startOn("10");
    EXPECT_TRUE(vb::CBool(prop("ArchiviazioneGestitaEAbilitata")));
    EXPECT_TRUE(toolOf("mnuDocumentaleSfoglia").visible);
    EXPECT_FALSE(toolOf("mnuDocumentaleSfoglia").enabled);
    tool("mnuDocumentaleInfo");  // archiving not switched on: nothing at all
    EXPECT_TRUE(forms::answers().asked().empty());

    tool("mnuArchiviazione");
    EXPECT_TRUE(toolOf("mnuArchiviazione").checked);
    EXPECT_TRUE(toolOf("mnuDocumentaleSfoglia").enabled);
    EXPECT_TRUE(vb::CBool(getProperty(prop("i_objElabOpzioni"), "UsaGenericElab")));
    forms::answers().script(Variant(OK));
    tool("mnuDocumentaleInfo");
    ASSERT_EQ(forms::answers().asked().size(), 1u);
    EXPECT_EQ(forms::answers().asked()[0].title, "Info Documentale");
    EXPECT_EQ(forms::answers().asked()[0].text, "Nessun documento archiviato");

    // The second click turns archiving off again: the views are disabled and the processing
    // options stop using the archive.
    tool("mnuArchiviazione");
    EXPECT_FALSE(toolOf("mnuDocumentaleSfoglia").enabled);
    EXPECT_FALSE(vb::CBool(getProperty(prop("i_objElabOpzioni"), "UsaGenericElab")));
}

// Filing must leave the record's state alone: 2 for an untouched record, 1 for one with changes
// not yet saved.
TEST_P(VatArchive, ADocumentIsFiledAtOnceForAStoredRecordAndItsPendingChangesStay) {
    archiveOn();
    struct Case {
        const char* what;
        bool change;
        int16_t state;
    } cases[] = {{"unchanged", false, 2}, {"changed", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        raw().execute("DELETE FROM DO_ELABORAZIONI", {});
        startOn("10");
        if (c.change) {
            type("txtdes_iva", "Cambiata");
            // Moves the focus off the description, so the change has been taken over from the
            // control before the document is filed.
            focus("txtprc_iva");
        }
        fileDocument();
        EXPECT_EQ(filed(), 1);
        EXPECT_EQ(count("DO_ELABORAZIONI", "cod_tabella = 'CA_IVA' AND des_chiave = 'cod_iva=10' AND ind_operazione = '0'"), 1);
        EXPECT_EQ(stato(), c.state);
        EXPECT_EQ(chosen(), 0);  // a fresh archive object for the next document
        // Drops the file dialog's question, so the one counted below is the view's own, which
        // shows the document's path.
        forms::answers().clear();
        forms::answers().script(Variant(OK));
        tool("mnuDocumentaleGest");
        ASSERT_EQ(forms::answers().asked().size(), 1u);
        EXPECT_EQ(forms::answers().asked()[0].text, document_);
        callWith(formVar_, "Lancia_Form_Unload", {Variant(true)});
    }
}

TEST_P(VatArchive, ACancelledDialogOrAnUnreadableDocumentFilesNothing) {
    archiveOn();
    startOn("10");
    tool("mnuArchiviazione");
    // An empty answer stands for the dialog being dismissed: nothing is chosen and nothing is
    // filed.
    forms::answers().script(Variant());  // cancelled
    tool("mnuDocumentaleSfoglia");
    EXPECT_EQ(filed(), 0);
    EXPECT_EQ(chosen(), 0);

    forms::answers().clear();
    // Answers are used in order: this path goes to the file dialog, the OK after it to the error
    // list, which is therefore question 1 below.
    forms::answers().script(Variant((dir_ / "manca.pdf").string()));
    forms::answers().script(Variant(OK));  // the error list
    tool("mnuDocumentaleSfoglia");
    EXPECT_EQ(filed(), 0);
    ASSERT_EQ(forms::answers().asked().size(), 2u);
    EXPECT_NE(forms::answers().asked()[1].text.find("cannot be read"), std::string::npos);
    EXPECT_EQ(chosen(), 1);  // kept, to be filed again
    EXPECT_EQ(stato(), 2);
}

// A new record has no key to file the document under yet. It stays chosen until the save, then is
// stored with the key just written, cod_iva=22.
TEST_P(VatArchive, ANewRecordsDocumentWaitsForItsSave) {
    archiveOn();
    startNew();
    fileDocument();
    EXPECT_EQ(filed(), 0);
    EXPECT_EQ(chosen(), 1);
    type("txtcod_iva", "22");
    type("txtdes_iva", "Iva 22%");
    tool("mnuSalva");
    EXPECT_EQ(des("22"), "Iva 22%");
    EXPECT_EQ(count("DO_ELABORAZIONI", "des_chiave = 'cod_iva=22' AND txt_dati IS NOT NULL"), 1);
    EXPECT_EQ(chosen(), 0);
}

TEST_P(VatArchive, ADeleteRemovesTheRecordsDocumentsOnlyOnceTheRecordIsGone) {
    archiveOn();
    startOn("10");
    fileDocument();
    ASSERT_EQ(filed(), 1);
    // Refusing the confirmation must leave both record and document; only the second click,
    // answered Yes, removes the two.
    forms::answers().script(Variant(No));
    tool("mnuElimina");
    EXPECT_EQ(filed(), 1);
    forms::answers().script(Variant(Yes));
    tool("mnuElimina");
    EXPECT_EQ(count("CA_IVA", "cod_iva = '10'"), 0);
    EXPECT_EQ(filed(), 0);
}

TEST_P(VatArchive, DocumentsThatCannotBeRemovedAfterADeleteAreReported) {
    archiveOn();
    int reported = 0;
    FaultedWrite w;
    w.cleanRuns = 2;
    // Runs before each attempt, and the one before may have failed halfway with the form still
    // open. It closes that form and rebuilds the tables, so each attempt meets one record with one
    // filed document.
    w.prepare = [&] {
        if (Ref<forms::Form> f = form(); f && f->loaded()) callWith(formVar_, "Lancia_Form_Unload", {Variant(true)});
        raw().execute("DELETE FROM DO_ELABORAZIONI", {});
        raw().execute("DELETE FROM CA_IVA", {});
        addCode("10", "Iva 10%");
        startOn("10");
        fileDocument();
        forms::answers().clear();
        // The low three bits of the buttons value hold the button set and the rest icon and
        // default flags, so the mask recognises a Yes/No question whatever its icon. Other boxes
        // get OK.
        forms::answers().setResponder([](const forms::Question& q) { return Variant((q.buttons & 7) == forms::mb::YesNo ? Yes : OK); });
    };
    w.write = [&] {
        tool("mnuElimina");
        return forms::answers().asked().size() > 1;  // something more than the confirmation was shown
    };
    // A failing statement may hit the delete itself or something else; those attempts are passed
    // over. Only the ones that show the archive's message are checked.
    w.check = [&](bool) {
        forms::answers().setResponder({});
        bool shown = false;
        for (const auto& q : forms::answers().asked())
            shown = shown || q.text.find("archive entries could not be removed") != std::string::npos;
        if (!shown) return;
        ++reported;  // the record is gone, its document left behind, and the user told
        EXPECT_EQ(count("CA_IVA", "cod_iva = '10'"), 0);
        EXPECT_EQ(filed(), 1);
    };
    failEachStatement(tx_, w);
    // Without this the test would pass even if no failed statement had ever led to the message.
    EXPECT_GE(reported, 1);
}

// Each test runs on both engines, since the archive's rows are written and removed with real SQL.
INSTANTIATE_TEST_SUITE_P(Engines, VatArchive, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
