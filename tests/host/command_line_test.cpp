// orvhost's command line on a company database, on both engines: a flag's
// value in either form, "--" before a file whose name begins with "-",
// results on stdout and the report of what was refused on stderr; the
// messages of a document that names an operation none of the three, of an
// update of a record that is not there, and of a delete document that names
// its record by its key alone; the examples of docs/record_kinds.md on the road;
// an export of several records into a folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "tests/host/sample_import.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

using HostCommandLine = HostSamples;

TEST_P(HostCommandLine, FlagsAndOperandsReadAlikeAndRefusalsGoToStderr) {
    // --database URI and --database=URI name the same database.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--database", setting(), "init"}, {"--database=" + setting(), "init"}}) {
        Outcome r = orvhost(args);
        EXPECT_EQ(r.rc, 0) << r.err;
        EXPECT_NE(r.out.find(" è aggiornato"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "");
    }
    // After "--" a file whose name begins with "-" is a file; what was imported is a result.
    const fs::path odd = dir_ / "--rossi.xml";
    fs::copy_file(samples("subjects").front(), odd);
    const fs::path cwd = fs::current_path();
    fs::current_path(dir_);
    struct Back {
        fs::path to;
        ~Back() { fs::current_path(to); }
    } back{cwd};
    Outcome r = orvhost({"import", "--", "--rossi.xml"});
    EXPECT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_EQ(r.out.rfind("--rossi.xml: IMPORTATO ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\nimport: 1 di 1 documento importato\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
    // The report of a document not imported goes to stderr, the count to stdout.
    const std::string bad = write("bad.xml", "<Record operation=\"Insert\"><XX_TABELLA/></Record>");
    r = orvhost({"import", bad, "--", "--rossi.xml"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.out.rfind("--rossi.xml: IMPORTATO ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\nimport: 1 di 2 documenti importati\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("bad.xml"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.rfind(bad + ": NON IMPORTATO ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("XX_TABELLA"), std::string::npos) << r.err;
    // A delete that deletes nothing says so on stderr.
    const std::string gone = write("gone.xml", "<Record cod_anagra=\"000999\"/>");
    Outcome d = orvhost({"delete", gone});
    EXPECT_EQ(d.rc, 1);
    EXPECT_EQ(d.out, "");
    EXPECT_NE(d.err.find(gone + ": NON CANCELLATO\n"), std::string::npos) << d.err;
    EXPECT_NE(d.err.find("nessun record da cancellare con cod_anagra=000999"), std::string::npos) << d.err;
    // The background server takes its numbers in either form.
    Outcome j = orvhost({"jobs", "--drain", "--lease=5", "--max-runs", "2", "--poll=50"});
    EXPECT_EQ(j.rc, 0) << j.out << j.err;
    EXPECT_NE(j.out.find("jobs: 0 done, 0 failed"), std::string::npos) << j.out;
}

// Each refused document says what it was refused for: the operation types
// there are, the record an update did not find, and a delete document needs
// no owner when its attributes are the key of one record kind.
TEST_P(HostCommandLine, RefusalsNameWhatWasWrong) {
    ASSERT_EQ(import("subjects").rc, 0);
    ASSERT_EQ(import("carriers").rc, 0);
    struct Case {
        const char* name;
        std::string text;
        const char* err;
    } cases[] = {
        {"upsert.xml",
         "<Record operation=\"Upsert\"><CA_ANAGRAFICHE><cod_anagra>000101</cod_anagra></CA_ANAGRAFICHE></Record>",
         "errore 0xFFFFFFFF: Tipo operazione non riconosciuta: \"Upsert\" (le operazioni ammesse sono Insert, Update e "
         "UpdateInsert, nell'attributo operation dell'elemento radice)"},
        {"none.xml", "<Record><CA_ANAGRAFICHE><cod_anagra>000101</cod_anagra></CA_ANAGRAFICHE></Record>",
         "Tipo operazione non riconosciuta: il documento non ne indica (le operazioni ammesse sono"},
        {"update.xml",
         "<Record operation=\"Update\"><CA_ANAGRAFICHE><cod_anagra>000999</cod_anagra></CA_ANAGRAFICHE></Record>",
         "errore 0xFFFFFFFF: Elemento non trovato per tipo operazione Update: nessun record con cod_anagra=000999"},
        {"carrier.xml",
         "<Record operation=\"Update\"><CO_VETTORI><cod_vettore>000999</cod_vettore></CO_VETTORI></Record>",
         "Elemento non trovato per tipo operazione Update: nessun record con cod_vettore=000999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome r = orvhost({"import", write(c.name, c.text)});
        EXPECT_EQ(r.rc, 1);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // A delete document without owner: the record kind whose key its attributes are.
    Outcome d = orvhost({"delete", write("carrier-delete.xml", "<Record cod_vettore=\"000103\"/>")});
    EXPECT_EQ(d.rc, 0) << d.out << d.err;
    EXPECT_EQ(rows("CO_VETTORI") + rows("CO_VETTORI_MEZ"), 0);
    Outcome site = orvhost(
        {"delete", write("site-delete.xml", "<Record cod_anagra_sede=\"000101\" ind_sede=\"D\" cdn_sede=\"9\"/>")});
    EXPECT_EQ(site.rc, 1);
    EXPECT_NE(site.err.find("nessun record da cancellare con cod_anagra_sede=000101 ind_sede=D cdn_sede=9"),
              std::string::npos)
        << site.err;
    // Attributes that are the key of no record kind, and no owner: said, and nothing deleted.
    Outcome odd = orvhost({"delete", write("odd.xml", "<Record cod_anagra=\"000101\" cod_vettore=\"000103\"/>")});
    EXPECT_EQ(odd.rc, 1);
    EXPECT_NE(odd.err.find("L'elemento radice non indica la correlazione (owner) e i suoi attributi non sono la "
                           "chiave di alcun tipo di record"),
              std::string::npos)
        << odd.err;
    EXPECT_EQ(rows("CA_ANAGRAFICHE", "cod_anagra = '000101'"), 1);
}

// The indented block of docs/record_kinds.md that begins with `first`, its lines joined.
std::string pageExample(const std::string& first) {
    std::ifstream in(sourceDir() / "docs" / "record_kinds.md");
    std::string line, out;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!inside && line.rfind("    " + first, 0) == 0) inside = true;
        if (!inside) continue;
        if (line.rfind("    ", 0) != 0) break;
        out += line.substr(line.find_first_not_of(' '));
    }
    return out;
}

// The examples of the page on the record documents import as it says: the
// carrier of its first example, a bank row added by the placeholder GUID and
// kept by its own GUID on the way back, a row element the kind does not take
// left out, a column its table does not have refusing the document.
TEST_P(HostCommandLine, TheRecordDocumentPageHoldsOnTheRoad) {
    ASSERT_EQ(import("subjects").rc, 0);
    ASSERT_EQ(import("customers").rc, 0);
    const std::string carrier = pageExample("<Record operation=");
    ASSERT_NE(carrier.find("</Record>"), std::string::npos) << carrier;
    Outcome c = orvhost({"import", write("carrier.xml", carrier)});
    EXPECT_EQ(c.rc, 0) << c.out << c.err;
    EXPECT_EQ(rows("CO_VETTORI_MEZ", "cod_vettore = '000103' AND cod_propr = '000102'"), 1);

    const std::string bank = pageExample("<CO_CLIFOR_BANCHE>");
    ASSERT_NE(bank.find("{00000000-0000-0000-0000-000000000000}"), std::string::npos) << bank;
    Outcome b = orvhost({"import", write("bank.xml", "<Record operation=\"UpdateInsert\"><CO_CLIFOR><ind_clifor>C</"
                                                     "ind_clifor><cod_clifor>000101</cod_clifor></CO_CLIFOR>" +
                                                         bank + "</Record>")});
    EXPECT_EQ(b.rc, 0) << b.out << b.err;
    EXPECT_EQ(rows("CO_CLIFOR_BANCHE", "cod_clifor = '000101'"), 2);
    EXPECT_EQ(rows("CO_CLIFOR_BANCHE", "guid_banche = '{00000000-0000-0000-0000-000000000000}'"), 0);
    EXPECT_EQ(rows("CO_CLIFOR_BANCHE", "cod_banca = '02008' AND flg_banca_princ = '0'"), 1);
    Outcome e = orvhost({"export", "ORVBGAnag.clsCrCliFor", "C", "000101"});
    ASSERT_EQ(e.rc, 0) << e.err;
    Outcome back = orvhost({"import", write("back.xml", e.out)});
    EXPECT_EQ(back.rc, 0) << back.out << back.err;
    EXPECT_EQ(rows("CO_CLIFOR_BANCHE", "cod_clifor = '000101'"), 2);

    Outcome other = orvhost({"import", write("other.xml", "<Record operation=\"Update\"><CA_ANAGRAFICHE><cod_anagra>"
                                                          "000102</cod_anagra></CA_ANAGRAFICHE><CO_VETTORI><cod_vettore>"
                                                          "000102</cod_vettore></CO_VETTORI></Record>")});
    EXPECT_EQ(other.rc, 0) << other.out << other.err;
    EXPECT_EQ(rows("CO_VETTORI", "cod_vettore = '000102'"), 0);
    Outcome column = orvhost({"import", write("column.xml", "<Record operation=\"Update\"><CA_ANAGRAFICHE><cod_anagra>"
                                                            "000102</cod_anagra><des_nessuna>x</des_nessuna>"
                                                            "</CA_ANAGRAFICHE></Record>")});
    EXPECT_EQ(column.rc, 1);
    EXPECT_NE(column.err.find("La colonna des_nessuna dell'elemento CA_ANAGRAFICHE non è un campo della tabella"),
              std::string::npos)
        << column.err;
}

// One export call writes several records, each into a file of its own named
// by its master table and key: a key that reads no record is reported and the
// others are still written; a key value cannot lead out of the folder. The
// files are what the export of each record alone writes, and they come back
// through delete and import as they went out.
TEST_P(HostCommandLine, OneExportWritesEveryRecordOfItsKeysToItsOwnFile) {
    ASSERT_EQ(import("subjects").rc, 0);
    const fs::path out = dir_ / "exported";
    Outcome e = orvhost({"export", "--dir", out.string(), "ORVBGAnag.clsCrAnagrafiche", "000101", "000999", "../x",
                         "000102", "000103"});
    EXPECT_EQ(e.rc, 1) << e.out << e.err;
    const std::vector<std::string> codes{"000101", "000102", "000103"};
    std::string listed;
    for (const std::string& c : codes) listed += (out / ("CA_ANAGRAFICHE-" + c + ".xml")).string() + "\n";
    EXPECT_EQ(e.out, listed);
    EXPECT_NE(e.err.find("nessun record con cod_anagra=000999"), std::string::npos) << e.err;
    EXPECT_NE(e.err.find("nessun record con cod_anagra=../x"), std::string::npos) << e.err;
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 3);
    // A file holds what the export of its record alone writes.
    const auto read = [](const fs::path& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    Outcome one = orvhost({"export", "ORVBGAnag.clsCrAnagrafiche", codes[0]});
    ASSERT_EQ(one.rc, 0) << one.err;
    EXPECT_EQ(read(out / ("CA_ANAGRAFICHE-" + codes[0] + ".xml")), one.out);
    // Deleted and imported again, each record is written as it went out, but
    // for the time of its change.
    std::vector<std::string> deletes{"delete"}, imports{"import"};
    for (const std::string& c : codes) {
        deletes.push_back(write("del-" + c + ".xml", "<Record cod_anagra=\"" + c + "\"/>"));
        imports.push_back((out / ("CA_ANAGRAFICHE-" + c + ".xml")).string());
    }
    Outcome d = orvhost(deletes);
    EXPECT_EQ(d.rc, 0) << d.out << d.err;
    EXPECT_EQ(rows("CA_ANAGRAFICHE"), 0);
    Outcome back = orvhost(imports);
    EXPECT_EQ(back.rc, 0) << back.out << back.err;
    const fs::path again = dir_ / "again";
    std::vector<std::string> exportAgain{"export", "--dir=" + again.string(), "ORVBGAnag.clsCrAnagrafiche"};
    exportAgain.insert(exportAgain.end(), codes.begin(), codes.end());
    Outcome e2 = orvhost(exportAgain);
    EXPECT_EQ(e2.rc, 0) << e2.err;
    const std::regex changed("<dat_ult_modif>[^<]*</dat_ult_modif>");
    for (const std::string& c : codes) {
        const std::string name = "CA_ANAGRAFICHE-" + c + ".xml";
        EXPECT_EQ(std::regex_replace(read(again / name), changed, ""), std::regex_replace(read(out / name), changed, ""))
            << c;
    }
    // The key values come in whole groups, one per record.
    Outcome wrong = orvhost({"export", "--dir", out.string(), "ORVBGAnag.clsCrCliFor", "C", "000101", "C"});
    EXPECT_EQ(wrong.rc, 2);
    EXPECT_NE(wrong.err.find("(ind_clifor cod_clifor) per record, ne sono stati dati 3"), std::string::npos) << wrong.err;
}

INSTANTIATE_TEST_SUITE_P(Engines, HostCommandLine, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
