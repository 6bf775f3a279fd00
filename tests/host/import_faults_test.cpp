// orvhost import, export and delete under input and surroundings that are not
// as they should be, on both engines: a document with two master rows, a
// delete that finds nothing, rights refused, no USER, a registry file or a
// database that is not there, a document in ISO-8859-1, a huge document of
// empty elements, a statement the engine refuses, four importers writing the
// same codes at once, a SQLite database another process keeps locked, an
// export by a user who may not write to the database's folder.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/vb.h"
#include "tests/host/host_run.h"
#include "tests/host/sample_import.h"
#include "tests/support/components.h"
#include "tests/support/db_fixture.h"
#include "tests/support/eventually.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

// An environment variable set (or unset) for one scope.
class EnvVar {
public:
    EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* v = std::getenv(name)) saved_ = v;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~EnvVar() {
        if (saved_) ::setenv(name_, saved_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

// orvhost in a child process, with the child's peak resident memory in KiB.
struct Measured {
    Outcome outcome;
    long peakKiB = 0;
};
Measured measuredOrvhost(const std::vector<std::string>& args) {
    const fs::path dir = fs::path(std::getenv("ORV_REGISTRY")).parent_path();
    const fs::path out = dir / "measured.out";
    pid_t pid = startOrvhost(args, out, out);
    Measured m;
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    m.outcome.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m.outcome.out = slurp(out);
    m.peakKiB = usage.ru_maxrss;
    return m;
}

constexpr const char* kSubject =
    "<Record operation=\"UpdateInsert\"><CA_ANAGRAFICHE><cod_anagra>%CODE%</cod_anagra>"
    "<des_ragsoc>%NAME%</des_ragsoc><cod_naz>IT</cod_naz><flg_pers_fis>0</flg_pers_fis>"
    "<cod_piva>01234560157</cod_piva></CA_ANAGRAFICHE></Record>";

std::string subject(const std::string& code, const std::string& name) {
    std::string s = kSubject;
    s.replace(s.find("%CODE%"), 6, code);
    s.replace(s.find("%NAME%"), 6, name);
    return s;
}

class HostFaults : public HostSamples {
protected:
    int64_t count(const std::string& sql) { return vb::CLng(scalar(sql)); }
};

TEST_P(HostFaults, ADocumentWithTwoMasterRowsIsRefusedWholeAndNamesTheSecond) {
    const std::string two =
        "<Record operation=\"UpdateInsert\"><CA_ANAGRAFICHE><cod_anagra>X02</cod_anagra>"
        "<des_ragsoc>Primo</des_ragsoc></CA_ANAGRAFICHE><CA_ANAGRAFICHE><cod_anagra>X03</cod_anagra>"
        "<des_ragsoc>Secondo</des_ragsoc></CA_ANAGRAFICHE></Record>";
    Outcome r = orvhost({"import", write("two.xml", two)});
    EXPECT_EQ(r.rc, 1) << r.err;
    EXPECT_NE(r.err.find("NON IMPORTATO"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("CA_ANAGRAFICHE in posizione 2"), std::string::npos) << r.err;
    EXPECT_EQ(count("SELECT COUNT(*) FROM CA_ANAGRAFICHE"), 0);
}

TEST_P(HostFaults, ADeleteThatFindsNothingSaysSoAndFails) {
    struct Case {
        const char* name;
        const char* text;
        const char* reason;
    } cases[] = {
        {"missing.xml", "<Record owner=\"ORVBGAnag.clsCrAnagrafiche\" cod_anagra=\"NOPE99\"/>", "nessun record"},
        {"keyless.xml", "<Record owner=\"ORVBGAnag.clsCrAnagrafiche\"/>", "chiave"},
    };
    for (const Case& c : cases) {
        Outcome d = orvhost({"delete", write(c.name, c.text)});
        EXPECT_NE(d.rc, 0) << c.name << "\n" << d.err;
        EXPECT_NE(d.err.find(": NON CANCELLATO\n"), std::string::npos) << c.name << "\n" << d.err;
        EXPECT_NE(d.err.find(c.reason), std::string::npos) << c.name << "\n" << d.err;
    }
}

TEST_P(HostFaults, EveryRightsRefusalCarriesItsText) {
    ASSERT_EQ(orvhost({"import", write("s.xml", subject("R00001", "Diritti"))}).rc, 0);
    struct Case {
        const char* right;  // the one taken away
        std::vector<std::string> command;
        const char* text;
    } cases[] = {
        {"flg_inserimento", {"import", write("new.xml", subject("R00002", "Nuovo"))},
         "Utente non abilitato all'inserimento"},
        {"flg_modifica", {"import", write("upd.xml", subject("R00001", "Cambiato"))},
         "Utente non abilitato alla modifica"},
        {"flg_cancellazione",
         {"delete", write("del.xml", "<Record owner=\"ORVBGAnag.clsCrAnagrafiche\" cod_anagra=\"R00001\"/>")},
         "Utente non abilitato alla cancellazione"},
        {"flg_lettura", {"export", "ORVBGAnag.clsCrAnagrafiche", "R00001"}, "Utente non abilitato alla lettura"},
    };
    for (const Case& c : cases) {
        raw().execute("UPDATE SY_ABILITAZIONI SET flg_lettura = '1', flg_modifica = '1', flg_inserimento = '1', "
                      "flg_cancellazione = '1' WHERE cod_utente = 'importer'",
                      {});
        raw().execute(std::string("UPDATE SY_ABILITAZIONI SET ") + c.right + " = '0' WHERE cod_utente = 'importer'",
                      {});
        Outcome r = orvhost(c.command);
        EXPECT_NE(r.rc, 0) << c.right;
        const std::string all = r.out + r.err;
        EXPECT_NE(all.find(c.text), std::string::npos) << c.right << "\n" << all;
        EXPECT_EQ(all.find(": \n"), std::string::npos) << c.right << ": an entry without text\n" << all;
    }
    // No right at all on the record's function codes.
    raw().execute("DELETE FROM SY_ABILITAZIONI WHERE cod_utente = 'importer'", {});
    Outcome none = orvhost({"export", "ORVBGAnag.clsCrAnagrafiche", "R00001"});
    EXPECT_EQ(none.rc, 1) << none.err;
    EXPECT_NE(none.err.find("0x80041DB4: Utente non abilitato alla lettura"), std::string::npos) << none.err;
}

// An export needs one value per key column of the record: fewer or more is a
// usage error that names the columns, before anything is read.
TEST_P(HostFaults, AnExportWithTooFewOrTooManyKeysIsAUsageErrorNamingTheKeyColumns) {
    ASSERT_EQ(orvhost({"import", write("k.xml", subject("K00001", "Chiavi"))}).rc, 0);
    struct Case {
        std::vector<std::string> command;
        const char* names;
    } cases[] = {
        {{"export", "ORVBGAnag.clsCrCliFor", "C"},
         "richiede 2 valori della chiave (ind_clifor cod_clifor), ne è stato dato 1"},
        {{"export", "ORVBGAnag.clsCrAnagrafiche", "K00001", "K00002"},
         "richiede 1 valore della chiave (cod_anagra), ne sono stati dati 2"},
        {{"export", "ORVBGAnag.clsCrSedi", "K00001", "D", "1", "x"},
         "(cod_anagra_sede ind_sede cdn_sede), ne sono stati dati 4"},
    };
    for (const Case& c : cases) {
        Outcome r = orvhost(c.command);
        EXPECT_EQ(r.rc, 2) << r.out << r.err;
        EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("SQL"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(orvhost({"export", "ORVBGAnag.clsCrAnagrafiche", "K00001"}).rc, 0);
}

TEST_P(HostFaults, WithoutUSERTheLoginNameOfTheSystemIsTheUser) {
    const passwd* pw = ::getpwuid(::geteuid());
    ASSERT_TRUE(pw && pw->pw_name);
    EnvVar noUtente("ORV_UTENTE", std::nullopt), noUser("USER", std::nullopt);
    ASSERT_EQ(orvhost({"init"}).rc, 0);
    EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM SY_ABILITAZIONI WHERE cod_utente = '") + pw->pw_name +
                    "' AND cod_funzione = 'CAGSANAG' AND flg_inserimento = '1'"),
              1);
    Outcome r = orvhost({"import", write("u.xml", subject("U00001", "Senza utente"))});
    EXPECT_EQ(r.rc, 0) << r.out;
    EXPECT_EQ(count("SELECT COUNT(*) FROM CA_ANAGRAFICHE WHERE cod_anagra = 'U00001'"), 1);
}

TEST_P(HostFaults, ADocumentInISO88591IsReadInItsDeclaredEncoding) {
    const std::string latin = std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") +
                              subject("L00001", "Societ\xE0 Cooperativa Citt\xE0");
    Outcome r = orvhost({"import", write("latin.xml", latin)});
    EXPECT_EQ(r.rc, 0) << r.out;
    EXPECT_EQ(vb::CStr(scalar("SELECT des_ragsoc FROM CA_ANAGRAFICHE WHERE cod_anagra = 'L00001'")),
              "Societ\xC3\xA0 Cooperativa Citt\xC3\xA0");
}

// An element of 2,000,000 attributes (25 MB, minutes of the XML library's
// time) is refused before it is parsed, with its bound and place in Italian,
// within a small multiple of its size; nothing is written.
TEST_P(HostFaults, AnAttributeFloodIsRefusedBeforeTheParseWithinASmallMultipleOfItsSize) {
    std::string huge = "<Record operation=\"Insert\"";
    for (int i = 0; i < 2000000; ++i) huge += " a" + std::to_string(i) + "=\"\"";
    huge += "><CA_ANAGRAFICHE><cod_anagra>H00001</cod_anagra></CA_ANAGRAFICHE></Record>";
    const std::string big = write("huge.xml", huge);
    const std::string small = write("small.xml", subject("H00002", "Piccolo"));
    const Measured base = measuredOrvhost({"import", small});
    ASSERT_EQ(base.outcome.rc, 0) << base.outcome.out;
    const Measured m = measuredOrvhost({"import", big});
    EXPECT_EQ(m.outcome.rc, 1) << m.outcome.out;
    EXPECT_NE(m.outcome.out.find("huge.xml: NON IMPORTATO \n    errore: Documento XML non valido: l'elemento <Record> ha "
                                 "più di 256 attributi, il limite di questo documento (riga 1, colonna 1)"),
              std::string::npos)
        << m.outcome.out.substr(0, 2000);
    const long grownKiB = m.peakKiB - base.peakKiB;
    EXPECT_LT(grownKiB * 1024, static_cast<long>(4 * huge.size()))
        << "peak " << m.peakKiB << " KiB against " << base.peakKiB << " KiB for a document of " << huge.size()
        << " bytes";
    EXPECT_EQ(count("SELECT COUNT(*) FROM CA_ANAGRAFICHE WHERE cod_anagra = 'H00001'"), 0);
}

// A document over the size limit is refused unread, with its own size.
TEST_P(HostFaults, ADocumentOverTheSizeLimitIsRefusedWithItsSize) {
    const std::string big = write("big.xml", "<Record operation=\"Insert\">");
    fs::resize_file(big, 104857731);  // sparse: cheap to make
    const Measured base = measuredOrvhost({"import", write("small.xml", subject("S00001", "Piccolo"))});
    ASSERT_EQ(base.outcome.rc, 0) << base.outcome.out;
    const Measured m = measuredOrvhost({"import", big});
    EXPECT_EQ(m.outcome.rc, 1) << m.outcome.out;
    EXPECT_NE(m.outcome.out.find("il documento ha 104857731 byte, oltre il limite di 67108864 byte"), std::string::npos)
        << m.outcome.out;
    EXPECT_LT(m.peakKiB - base.peakKiB, 16 * 1024) << "the document was read";
    EXPECT_EQ(count("SELECT COUNT(*) FROM CA_ANAGRAFICHE WHERE cod_anagra <> 'S00001'"), 0);
}

TEST_P(HostFaults, AStatementTheEngineRefusesIsReportedByItsMessageAndTracedWhole) {
    ASSERT_EQ(orvhost({"import", write("first.xml", subject("D00001", "Primo"))}).rc, 0);
    std::string again = subject("D00001", "Secondo");
    again.replace(again.find("UpdateInsert"), 12, "Insert");
    Outcome r = orvhost({"import", write("again.xml", again)});
    EXPECT_EQ(r.rc, 1) << r.err;
    EXPECT_NE(r.err.find("NON IMPORTATO"), std::string::npos) << r.err;
    // The report names the refusal, the table and the key in Italian, and no statement.
    EXPECT_NE(r.err.find("errore 0x80040E2F: Chiave duplicata: la tabella CA_ANAGRAFICHE ha già una riga con "
                         "cod_anagra=D00001"),
              std::string::npos)
        << r.err;
    for (const char* english : {"UNIQUE", "duplicate key"}) EXPECT_EQ(r.err.find(english), std::string::npos) << r.err;
    EXPECT_NE(vb::UCase(r.err).find("CA_ANAGRAFICHE"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("INSERT INTO"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("[SQL"), std::string::npos) << r.err;
    for (size_t at = 0, end; at < r.err.size(); at = end + 1) {
        end = r.err.find('\n', at);
        if (end == std::string::npos) end = r.err.size();
        EXPECT_LT(end - at, 400u) << r.err.substr(at, end - at);
    }
    // The trace has it whole, the engine's words and the statement, under the user orvhost works as,
    // after the command and the file that met it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SY_TRACE WHERE des_trace LIKE 'orvhost import %again.xml: Chiave "
                    "duplicata%INSERT INTO CA_ANAGRAFICHE%' AND cod_utente = 'importer'"),
              1);
    EXPECT_EQ(vb::CStr(scalar("SELECT des_ragsoc FROM CA_ANAGRAFICHE WHERE cod_anagra = 'D00001'")), "Primo");
}

// Child processes that must all end within a time limit: a hang fails the test.
class Children {
public:
    ~Children() {
        for (pid_t p : pids_) {
            ::kill(p, SIGKILL);
            ::waitpid(p, nullptr, 0);
        }
    }
    // orvhost with `args`, its output and errors in `out`.
    void start(const std::vector<std::string>& args, const fs::path& out) {
        pids_.push_back(startOrvhost(args, out, out));
    }
    // The exit statuses in start order; -1 for a child that did not end in time (it is killed).
    std::vector<int> wait(std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::vector<int> rc(pids_.size(), -1);
        size_t left = pids_.size();
        while (left > 0 && std::chrono::steady_clock::now() < deadline) {
            for (size_t i = 0; i < pids_.size(); ++i) {
                int status = 0;
                if (pids_[i] <= 0 || ::waitpid(pids_[i], &status, WNOHANG) != pids_[i]) continue;
                rc[i] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                pids_[i] = 0;
                --left;
            }
            ::usleep(20000);
        }
        std::erase(pids_, 0);
        return rc;
    }

private:
    std::vector<pid_t> pids_;
};

// A value its column cannot take reaches the user with the catalogue's
// Italian text naming the column; nothing of the document is written.
TEST_P(HostFaults, AValueItsColumnCannotTakeIsRefusedInItalianNamingTheColumn) {
    struct Case {
        const char* what;
        const char* element;
        const char* report;
    } cases[] = {
        {"longer than its column", "<ind_sesso>MF</ind_sesso>",
         "errore 0x80040E21: Il valore del campo ind_sesso supera la lunghezza massima di 1 caratteri"},
        {"not a date", "<dat_nasc>31/12/1975</dat_nasc>",
         "errore 0x80040E21: Il valore '31/12/1975' del campo dat_nasc non è una data"},
        {"not a number", "<prg_inv_del_intra>tre</prg_inv_del_intra>",
         "errore 0x80040E21: Il valore 'tre' del campo prg_inv_del_intra non è un numero"},
        {"an amount with more digits than its type holds", "<val_campo_libero7>123456789012345</val_campo_libero7>",
         "errore 0x80040E57: Il valore 123456789012345 del campo CA_ANAGRAFICHE.val_campo_libero7 non rientra nel "
         "tipo NUMERIC(15,4): al massimo 11 cifre prima della virgola"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string doc = subject("V00001", "Valori");
        doc.insert(doc.find("</CA_ANAGRAFICHE>"), c.element);
        Outcome r = orvhost({"import", write("value.xml", doc)});
        EXPECT_EQ(r.rc, 1) << r.err;
        EXPECT_NE(r.err.find(c.report), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("The value"), std::string::npos) << r.err;
        EXPECT_EQ(count("SELECT COUNT(*) FROM CA_ANAGRAFICHE WHERE cod_anagra = 'V00001'"), 0);
    }
}

TEST_P(HostFaults, FourImportersOfTheSameCodesApplyEveryUpdateInsert) {
    // Each writer puts its mark in a column all share and in a column of its
    // own: every row must end with the mark of one writer in the first and
    // with every writer's mark in its own column, each document applied.
    // A document takes some 25 ms under the sanitizers: 50 codes there keep
    // the test to seconds, 1,000 elsewhere.
#if defined(__SANITIZE_ADDRESS__)
    constexpr int kCodes = 50;
#else
    constexpr int kCodes = 1000;
#endif
    constexpr int kWriters = 4;
    EnvVar wait("ORV_BUSY_TIMEOUT_MS", "60000");
    std::vector<std::vector<std::string>> args(kWriters);
    for (int w = 0; w < kWriters; ++w) {
        args[w].push_back("import");
        for (int c = 0; c < kCodes; ++c) {
            char code[16];
            std::snprintf(code, sizeof code, "K%05d", c);
            const std::string mark = "W" + std::to_string(w);
            std::string doc = subject(code, "Scrittore " + mark);
            const std::string own = "des_campo_libero" + std::to_string(w + 2);
            doc.insert(doc.find("</CA_ANAGRAFICHE>"),
                       "<des_campo_libero1>" + mark + "</des_campo_libero1><" + own + ">" + mark + "</" + own + ">");
            args[w].push_back(write(std::string(code) + "-" + mark + ".xml", doc));
        }
    }
    Children children;
    for (int w = 0; w < kWriters; ++w) children.start(args[w], dir_ / ("writer" + std::to_string(w) + ".out"));
    const std::vector<int> rc = children.wait(kHangGuard);
    for (int w = 0; w < kWriters; ++w) {
        const std::string out = slurp(dir_ / ("writer" + std::to_string(w) + ".out"));
        EXPECT_EQ(rc[w], 0) << "writer " << w << (rc[w] == -1 ? " did not end in time" : "") << "\n"
                            << out.substr(0, 4000);
        for (const char* refused : {"NON IMPORTATO", "UNIQUE", "duplicate key", "Chiave duplicata", "error"})
            EXPECT_EQ(out.find(refused), std::string::npos) << "writer " << w << ": " << refused << "\n"
                                                            << out.substr(0, 4000);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM CA_ANAGRAFICHE"), kCodes);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CA_ANAGRAFICHE WHERE des_campo_libero1 IN ('W0', 'W1', 'W2', 'W3') AND "
                    "des_ragsoc = 'Scrittore ' || des_campo_libero1 AND des_campo_libero2 = 'W0' AND "
                    "des_campo_libero3 = 'W1' AND des_campo_libero4 = 'W2' AND des_campo_libero5 = 'W3'"),
              kCodes);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CA_ANAGRAFICHE_STO"), kCodes);
}

TEST_P(HostFaults, HelpNamesTheExitStatuses) {
    Outcome r = orvhost({"--help"});
    EXPECT_EQ(r.rc, 0);
    for (const char* line : {"exit status", "  0  ", "  1  ", "  2  ", "  3  orvhost jobs --drain"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

INSTANTIATE_TEST_SUITE_P(Engines, HostFaults, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

// Surroundings that only SQLite or the registry file give.
class HostSurroundings : public HostFaults {};

TEST_P(HostSurroundings, AMissingRegistryFileIsNamedWithTheCommandThatFillsIt) {
    const fs::path folder = dir_ / "registry-folder";
    fs::create_directories(folder);
    const std::string empty = write("empty-registry", "");
    for (const std::string& registry : {(dir_ / "no-such-registry").string(), empty, folder.string()}) {
        EnvVar r("ORV_REGISTRY", registry);
        Outcome o = orvhost({"import", write("s.xml", subject("G00001", "Registro"))});
        EXPECT_NE(o.rc, 0) << registry;
        const std::string all = o.out + o.err;
        EXPECT_NE(all.find(registry), std::string::npos) << all;
        EXPECT_NE(all.find("orvhost register"), std::string::npos) << all;
    }
}

TEST_P(HostSurroundings, ACommandOnADatabaseNeverInitialisedCreatesNoFileAndSaysSo) {
    const fs::path db = dir_ / "never.db";
    EnvVar setting("ORV_DATABASE", "sqlite:" + db.string());
    Outcome o = orvhost({"import", write("s.xml", subject("N00001", "Mai"))});
    EXPECT_NE(o.rc, 0);
    EXPECT_FALSE(fs::exists(db));
    const std::string all = o.out + o.err;
    EXPECT_NE(all.find(db.string()), std::string::npos) << all;
    EXPECT_NE(all.find("orvhost init"), std::string::npos) << all;
    EXPECT_EQ(all.find("no such table"), std::string::npos) << all;
}

TEST_P(HostSurroundings, ALockedDatabaseGivesOneEntryThatSaysItIsBusy) {
    EnvVar wait("ORV_BUSY_TIMEOUT_MS", "100");
    raw().begin();  // BEGIN IMMEDIATE: the write lock until the rollback
    raw().execute("UPDATE SY_ABILITAZIONI SET flg_lettura = flg_lettura", {});
    Outcome o = orvhost({"import", write("s.xml", subject("B00001", "Occupato"))});
    raw().rollback();
    EXPECT_EQ(o.rc, 1);
    EXPECT_NE(o.err.find("è occupato: un'altra connessione lo ha tenuto bloccato per 100 ms"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(setting().substr(7)), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("100 ms"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("Tipo operazione non consentita"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("BEGIN IMMEDIATE"), std::string::npos) << o.err;
}

// The names in a folder.
std::set<std::string> listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

TEST_P(HostSurroundings, AnExportByAUserWhoMayNotWriteTheFolderReadsAndLeavesNothingThere) {
    // Under /tmp itself: the test's own temporary folder is closed to other users.
    std::string name = "/tmp/orv-read-only-XXXXXX";
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    const fs::path folder = name, db = folder / "company.db", registry = folder / "registry";
    struct Remove {
        fs::path p;
        ~Remove() {
            std::error_code ec;
            fs::permissions(p, fs::perms::owner_all, fs::perm_options::add, ec);
            fs::remove_all(p, ec);
        }
    } remove{folder};
    fs::copy_file(std::getenv("ORV_REGISTRY"), registry);
    {
        EnvVar setting("ORV_DATABASE", "sqlite:" + db.string());
        ASSERT_EQ(orvhost({"init"}).rc, 0);
        Outcome r = orvhost({"import", write("s.xml", subject("O00001", "Sola lettura"))});
        ASSERT_EQ(r.rc, 0) << r.out;
    }
    // Root may write anywhere: the export runs as nobody on root's folder
    // (0755) and file (0644); another user gets a folder and a file it cannot write.
    const bool root = ::geteuid() == 0;
    fs::permissions(folder, fs::perms(root ? 0755 : 0555));
    fs::permissions(db, fs::perms(root ? 0644 : 0444));
    fs::permissions(registry, fs::perms(0644));
    const std::set<std::string> before = listing(folder);
    ASSERT_EQ(before, (std::set<std::string>{"company.db", "registry"}));

    constexpr int kCannotDrop = 77;
    const fs::path out = dir_ / "export.out", err = dir_ / "export.err";
    const std::string dbSetting = "sqlite:" + db.string();
    pid_t pid = startOrvhost({"export", "ORVBGAnag.clsCrAnagrafiche", "O00001"}, out, err, [&] {
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(kCannotDrop);
        ::setenv("ORV_DATABASE", dbSetting.c_str(), 1);
        ::setenv("ORV_REGISTRY", registry.c_str(), 1);
    });
    int status = 0;
    ::waitpid(pid, &status, 0);
    const int rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (rc == kCannotDrop) GTEST_SKIP() << "the privileges could not be dropped";
    const std::string text = slurp(out), errors = slurp(err);
    EXPECT_EQ(rc, 0) << text << errors;
    EXPECT_NE(text.find("<cod_anagra>O00001</cod_anagra>"), std::string::npos) << text << errors;
    EXPECT_NE(text.find("Sola lettura"), std::string::npos) << text;
    EXPECT_EQ(listing(folder), before);
}

INSTANTIATE_TEST_SUITE_P(Engines, HostSurroundings, ::testing::Values(Engine::SQLite), engineName);

}  // namespace
}  // namespace orv::test
