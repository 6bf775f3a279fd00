// orvhost import, export and delete end to end on both engines: init grants
// the host user the import's rights and what every registered record kind
// needs, the sample subjects are imported, a
// document that does not load, one without a known master row and one whose
// correlation is not installed each end " NON IMPORTATO " with the reason and
// a non-zero exit; the export of a subject deletes it again through delete.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/correlation/record_rights.h"
#include "framework/correlation/xml_interfaces.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/settings/registry_store.h"
#include "suite/interfaces/correlation.h"
#include "suite/schema/catalogue.h"
#include "tests/host/host_run.h"
#include "tests/host/sample_import.h"
#include "tests/support/components.h"
#include "tests/support/db_fixture.h"
#include "tests/support/error_lists.h"
#include "tests/support/error_numbers.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

class HostXml : public HostSamples {
protected:
    static std::vector<std::string> samples() { return orv::test::samples("subjects"); }
    int64_t subjects(const std::string& where = "1 = 1") { return rows("CA_ANAGRAFICHE", where); }
};

TEST_P(HostXml, InitGrantsTheHostUserTheImportRights) {
    EXPECT_EQ(vb::CLng(scalar("SELECT COUNT(*) FROM SY_ABILITAZIONI WHERE cod_utente = 'importer' AND "
                              "cod_funzione = 'CAGSANAG' AND flg_lettura = '1' AND flg_inserimento = '1'")),
              1);
    // A second init keeps the row as the administrator left it.
    raw().execute("UPDATE SY_ABILITAZIONI SET flg_cancellazione = '0' WHERE cod_utente = 'importer'", {});
    ASSERT_EQ(orvhost({"init"}).rc, 0);
    EXPECT_EQ(vb::CStr(scalar("SELECT flg_cancellazione FROM SY_ABILITAZIONI WHERE cod_utente = 'importer'")), "0");
}

// After orvhost init the host user may use every record kind the libraries
// registered, each by the function codes its own registration names: a new
// record and a read through ICorrelation meet no rights refusal.
TEST_P(HostXml, InitGrantsWhatEveryRegisteredRecordKindNeeds) {
    const std::vector<CategoryMember> kinds = classesImplementing(framework::kRecordRightsCategory);
    // The kinds the old list left out are among them.
    for (const char* progId : {"ORVBGAnag.clsCrSediDiverse", "ORVBGAnag.clsCrGruCliFor", "ORVBGAnag.clsCrConsPrivacy"})
        EXPECT_TRUE(
            std::any_of(kinds.begin(), kinds.end(), [&](const CategoryMember& k) { return k.progId == progId; }))
            << progId;
    Variant info(CreateObject("ORVSystem.clsInfoSystem"));
    letProperty(info, "CodUtente", Variant("importer"));
    for (const CategoryMember& kind : kinds) {
        SCOPED_TRACE(kind.progId + " " + kind.value);
        EXPECT_EQ(vb::CLng(scalar("SELECT COUNT(*) FROM SY_ABILITAZIONI WHERE cod_utente = 'importer' AND "
                                  "cod_funzione = ? AND flg_lettura = '1' AND flg_modifica = '1' AND "
                                  "flg_inserimento = '1' AND flg_cancellazione = '1'",
                                  {Variant(framework::ownFunction(kind.value))})),
                  1);
        Ref<ICorrelation> c = CreateObjectAs<ICorrelation>(kind.progId);
        Variant tx = newTransaction(), bag = Variant::nothing();
        // Every right is asked: a new record (insert), then a read of keys no record has.
        Variant e1, w1;
        c->Nuovo(tx, info, e1, w1, true, bag, false);
        Variant tables = c->ElencoTabelle(tx, info, bag);
        const std::string master = vb::CStr(tables.asArray().at(tables.asArray().lbound()));
        const Variant keyColumns = c->CampiChiave(tx, master, info, bag);
        SafeArray nulls(0, static_cast<int32_t>(keyColumns.asArray().size()) - 1);
        for (int32_t i = 0; i <= nulls.ubound(); ++i) nulls.at(i) = Variant(Null{});
        Variant e2, w2;
        bag = Variant::nothing();
        c->Leggi(tx, Variant(nulls), info, e2, w2, true, bag, false);
        for (const Variant* list : {&e1, &e2})
            for (int32_t i = 0; i < entryCount(*list); ++i) {
                const int32_t n = vb::CLng(entryValue(*list, 0, i));
                EXPECT_TRUE(n != kNoRight && n != kNoRead && n != kNoInsert) << vb::CStr(entryValue(*list, 1, i));
            }
    }
}

TEST_P(HostXml, ImportExportAndDeleteTheSampleSubjects) {
    std::vector<std::string> files = samples();
    ASSERT_GE(files.size(), 2u);
    Outcome r = orvhost([&] {
        std::vector<std::string> a{"import"};
        a.insert(a.end(), files.begin(), files.end());
        return a;
    }());
    EXPECT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(" IMPORTATO cod_anagra=000101"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("NON IMPORTATO"), std::string::npos) << r.out;
    EXPECT_EQ(subjects(), static_cast<int64_t>(files.size()));

    Outcome e = orvhost({"export", "ORVBGAnag.clsCrAnagrafiche", "000102"});
    ASSERT_EQ(e.rc, 0) << e.err;
    EXPECT_EQ(e.out.rfind("<Record", 0), 0u) << e.out;
    EXPECT_NE(e.out.find("<des_ragsoc>Bianchi Maria</des_ragsoc>"), std::string::npos) << e.out;

    // The exported document, imported again, changes nothing; delete removes the subject.
    const std::string exported = write("000102.xml", e.out);
    EXPECT_EQ(orvhost({"import", exported}).rc, 0);
    Outcome d = orvhost({"delete", exported});
    EXPECT_EQ(d.rc, 0) << d.out << d.err;
    EXPECT_EQ(subjects("cod_anagra = '000102'"), 0);
    EXPECT_EQ(vb::CLng(scalar("SELECT COUNT(*) FROM CA_ANAGRAFICHE_STO WHERE cod_anagra = '000102'")), 0);
    EXPECT_EQ(subjects(), static_cast<int64_t>(files.size()) - 1);

    Outcome gone = orvhost({"export", "ORVBGAnag.clsCrAnagrafiche", "000102"});
    EXPECT_EQ(gone.rc, 1);
    EXPECT_NE(gone.err.find("errore 0x80042296: nessun record con cod_anagra=000102 (ORVBGAnag.clsCrAnagrafiche)"),
              std::string::npos)
        << gone.err;
}

// An imported subject's rows hold a value only in the columns its document
// gives and in those the save fills itself (the flags' defaults, the history's
// period, who wrote the row): every column left unset is stored Null, never
// the column's default nor an empty text.
TEST_P(HostXml, AnImportedSubjectStoresNullInTheColumnsItsDocumentLeavesOut) {
    const std::string file = samples().front();
    Outcome r = orvhost({"import", file});
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    std::set<std::string> given;
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    const std::string doc = text.str();
    const std::regex element("<([a-z][a-z0-9_]*)>");
    for (std::sregex_iterator m(doc.begin(), doc.end(), element), end; m != end; ++m)
        given.insert((*m)[1]);
    ASSERT_TRUE(given.count("cod_anagra")) << doc;
    const std::string code = doc.substr(doc.find("<cod_anagra>") + 12, 6);
    const std::set<std::string> filled{"flg_nores_nocfis", "flg_piva_ver", "flg_privacy", "flg_escluso_bl",
                                       "ind_stato_onoff", "dat_ult_modif", "prg_net", "dat_iniz_validita",
                                       "dat_fine_validita", "ind_sesso"};
    for (const char* table : {"CA_ANAGRAFICHE", "CA_ANAGRAFICHE_STO"}) {
        std::string holding;
        for (const auto& c : schema::table(table).columns) {
            const std::string where = "cod_anagra = '" + code + "' AND " + c.name + " IS NOT NULL";
            if (rows(table, where) > 0 && !given.count(c.name) && !filled.count(c.name)) holding += " " + c.name;
        }
        EXPECT_EQ(holding, "") << table << ": columns the document leaves out that hold a value";
        EXPECT_EQ(rows(table, "cod_anagra = '" + code + "'"), 1) << table;
    }
}

// What export says when it cannot write the record: a class without the XML
// export is wrong use and the classes with one are named; a key that no record
// has names the class and key asked for (not another record kind); a ProgID
// that no class has says so in Italian.
TEST_P(HostXml, ExportSaysWhyARecordIsNotWritten) {
    struct Case {
        std::vector<std::string> args;
        int rc;
        std::string err;
    };
    const Case cases[] = {
        {{"export", "ORVBGIva.clsCrIva", "22"}, 2,
         "ORVBGIva.clsCrIva non ha l'export XML; ce l'hanno ORVBGAnag.clsCrAnagrafiche, ORVBGAnag.clsCrCliFor, "
         "ORVBGAnag.clsCrSedi, ORVBGAnag.clsCrVettori"},
        {{"export", "ORVBGAnag.clsCrAnagrafiche", "999999"}, 1,
         "errore 0x80042296: nessun record con cod_anagra=999999 (ORVBGAnag.clsCrAnagrafiche)"},
        {{"export", "ORVBGAnag.clsCrSedi", "999999", "D", "1"}, 1,
         "nessun record con cod_anagra_sede=999999 ind_sede=D cdn_sede=1 (ORVBGAnag.clsCrSedi)"},
        {{"export", "Nope.clsNope", "1"}, 1,
         "errore 0x000001AD: impossibile creare l'oggetto Nope.clsNope: nessuna classe registrata ha questo ProgID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        Outcome r = orvhost(c.args);
        EXPECT_EQ(r.rc, c.rc) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("articoli"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("ActiveX"), std::string::npos) << r.err;
    }
}

TEST_P(HostXml, DocumentsThatCannotBeImportedAreReportedWithTheirReason) {
    struct Case {
        const char* name;
        const char* text;
        const char* reason;
    } cases[] = {
        {"broken.xml", "<Record operation=\"Insert\"><CA_ANAGRAFICHE>",
         "errore: Documento XML non valido: il documento finisce prima di chiudere l'elemento <CA_ANAGRAFICHE>"},
        {"unknown.xml", "<Record operation=\"Insert\"><XX_TABELLA/></Record>", "errore: Nessun tipo di record ha l'elemento di testata XX_TABELLA"},
        {"site.xml", "<Record operation=\"Insert\"><CA_SEDI><ind_sede>S</ind_sede></CA_SEDI></Record>",
         "Campo chiave non valorizzato (ORVVAAnag.clsVcSedi) [CA_SEDI.cod_anagra_sede]"},
        {"update.xml",
         "<Record operation=\"Update\"><CA_ANAGRAFICHE><cod_anagra>000999</cod_anagra></CA_ANAGRAFICHE></Record>",
         "Elemento non trovato per tipo operazione"},
        {"delete.xml",
         "<Record operation=\"Delete\"><CA_ANAGRAFICHE><cod_anagra>000999</cod_anagra></CA_ANAGRAFICHE></Record>",
         "Tipo operazione non riconosciuta"},
    };
    std::vector<std::string> args{"import"};
    for (const Case& c : cases) args.push_back(write(c.name, c.text));
    args.push_back(samples().front());
    Outcome r = orvhost(args);
    EXPECT_EQ(r.rc, 1) << r.err;
    for (const Case& c : cases) {
        const auto at = r.err.find(std::string(c.name) + ": NON IMPORTATO ");
        ASSERT_NE(at, std::string::npos) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find(c.reason, at), std::string::npos) << c.name << "\n" << r.err;
    }
    EXPECT_NE(r.out.find("1 di 6 documenti importati"), std::string::npos) << r.out;
    EXPECT_EQ(subjects(), 1);

    // Without the user's rights nothing is imported, and the message says why.
    raw().execute("DELETE FROM SY_ABILITAZIONI WHERE cod_utente = 'importer'", {});
    Outcome denied = orvhost({"import", samples().back()});
    EXPECT_EQ(denied.rc, 1);
    EXPECT_NE(denied.err.find("non abilitato"), std::string::npos) << denied.err;
}

// import finds a document's correlation in what the libraries registered: the
// XML record category on exactly the four master-data correlations, each
// naming its master row element. Once the master-data library is unregistered
// its entries are gone, the same document has no record kind and the texts
// that list the XML classes say that none is registered.
TEST_P(HostXml, ImportFindsTheCorrelationTheLibrariesRegistered) {
    const std::vector<std::pair<std::string, std::string>> registered = {
        {"ORVBGAnag.clsCrAnagrafiche", "CA_ANAGRAFICHE"},
        {"ORVBGAnag.clsCrCliFor", "CO_CLIFOR"},
        {"ORVBGAnag.clsCrSedi", "CA_SEDI"},
        {"ORVBGAnag.clsCrVettori", "CO_VETTORI"},
    };
    auto listed = [] {
        std::vector<std::pair<std::string, std::string>> out;
        for (const CategoryMember& c : classesImplementing(framework::kXmlRecordCategory))
            out.emplace_back(c.progId, c.value);
        return out;
    };
    ASSERT_EQ(listed(), registered);
    for (const auto& [progId, element] : registered)
        EXPECT_EQ(settings::RegistryStore::current().get(
                      categoryKey(clsidFromProgId(progId), framework::kXmlRecordCategory)),
                  element);
    const std::string document = samples().front();
    Outcome saved = orvhost({"import", document});
    EXPECT_EQ(saved.rc, 0) << saved.out << saved.err;
    EXPECT_NE(saved.out.find(" IMPORTATO cod_anagra=000101"), std::string::npos) << saved.out;
    EXPECT_EQ(subjects(), 1);

    unregisterLibrary(buildLibDir() / "libORVBGAnag.so");
    EXPECT_EQ(listed(), (std::vector<std::pair<std::string, std::string>>{}));
    Outcome none = orvhost({"import", document});
    EXPECT_EQ(none.rc, 1);
    EXPECT_NE(none.err.find(" NON IMPORTATO \n    errore: Nessun tipo di record ha l'elemento di testata CA_ANAGRAFICHE"),
              std::string::npos)
        << none.err;
    Outcome refused = orvhost({"export", "ORVBGIva.clsCrIva", "22"});
    EXPECT_EQ(refused.rc, 2);
    EXPECT_NE(refused.err.find("ORVBGIva.clsCrIva non ha l'export XML; nessuna classe registrata ce l'ha"),
              std::string::npos)
        << refused.err;
    Outcome help = orvhost({"help", "import"});
    EXPECT_NE(help.out.find("master row element (none is registered)"), std::string::npos) << help.out << help.err;
    registerLibrary(buildLibDir() / "libORVBGAnag.so");
    EXPECT_EQ(listed(), registered);
}

// The report line names the key the record was stored under: the code a
// subject got for its automatic code "000000", the number a site got when
// its document gave none.
TEST_P(HostXml, ImportPrintsTheKeyTheRecordWasStoredUnder) {
    Outcome subject = orvhost(
        {"import", write("auto.xml", "<Record operation=\"Insert\"><CA_ANAGRAFICHE><cod_anagra>000000</cod_anagra>"
                                     "<des_ragsoc>Codice automatico</des_ragsoc><cod_naz>IT</cod_naz>"
                                     "<flg_pers_fis>0</flg_pers_fis></CA_ANAGRAFICHE></Record>")});
    ASSERT_EQ(subject.rc, 0) << subject.out;
    const std::string code = vb::CStr(scalar("SELECT cod_anagra FROM CA_ANAGRAFICHE WHERE des_ragsoc = 'Codice automatico'"));
    EXPECT_NE(code, "000000");
    EXPECT_NE(subject.out.find("auto.xml: IMPORTATO cod_anagra=" + code + "\n"), std::string::npos) << subject.out;

    Outcome site = orvhost(
        {"import", write("site.xml", "<Record operation=\"Insert\"><CA_SEDI><cod_anagra_sede>" + code +
                                         "</cod_anagra_sede><ind_sede>D</ind_sede><des_sede>Magazzino</des_sede>"
                                         "</CA_SEDI></Record>")});
    ASSERT_EQ(site.rc, 0) << site.out;
    const std::string number = vb::CStr(scalar("SELECT cdn_sede FROM CA_SEDI WHERE cod_anagra_sede = '" + code + "'"));
    EXPECT_FALSE(number.empty());
    EXPECT_NE(site.out.find("site.xml: IMPORTATO cod_anagra_sede=" + code + " ind_sede=D cdn_sede=" + number + "\n"),
              std::string::npos)
        << site.out;
}

INSTANTIATE_TEST_SUITE_P(Engines, HostXml, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
