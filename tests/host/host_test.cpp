// orvhost end to end: registration into a private registry file, then
// late-bound calls and type-library listings from other processes, and the
// errors they print.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/com/class_registry.h"
#include "platform/settings/registry_store.h"
#include "tests/host/host_run.h"
#include "tests/support/components.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

std::string component() { return (test::buildLibDir() / "libORVTestComponent.so").string(); }

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove(settings::RegistryStore::current().path());
        Outcome r = orvhost({"register", component()});
        ASSERT_EQ(r.rc, 0) << r.err;
    }
};

TEST_F(HostTest, RegisterWritesTheClassesIntoTheRegistryFile) {
    auto& reg = settings::RegistryStore::current();
    EXPECT_EQ(reg.get("HKEY_CLASSES_ROOT\\ORVTest.clsEcho\\CLSID"), "{9C01F3BA-D9CD-489C-B82D-47689C6F24EE}");
    EXPECT_EQ(reg.get("HKEY_CLASSES_ROOT\\CLSID\\{9C01F3BA-D9CD-489C-B82D-47689C6F24EE}\\InprocServer32"),
              fs::canonical(component()).string());
}

TEST_F(HostTest, RegisterWithoutNamesTakesEveryComponentLibraryOfTheBuild) {
    fs::remove(settings::RegistryStore::current().path());
    Outcome r = orvhost({"register"});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(r.out.find("libORVTestComponent.so"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("libORVPlatform.so"), std::string::npos) << r.out;
    EXPECT_TRUE(settings::RegistryStore::current().hasKey("HKEY_CLASSES_ROOT\\ORVTest.clsEcho"));
}

TEST_F(HostTest, CallFromAnotherProcessChangesTheCallersByReferenceArguments) {
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    const Case cases[] = {
        // The callee grows the by-reference array; the ProgID is written in another case.
        {{"orvtest.CLSECHO", "cresci", "[1,\"due\",3.5]", "2"}, "4\narg 1 = [1,\"due\",3.5,3,4]\n"},
        {{"ORVTest.clsEcho", "Cresci", "empty"}, "0\narg 1 = [0]\n"},
        // The callee replaces the by-reference object.
        {{"ORVTest.clsEcho", "Sostituisci", "nothing"}, "False\narg 1 = <clsEcho>\n"},
        // A typed by-reference argument is converted where it stands.
        {{"ORVTest.clsEcho", "Incrementa", "\"41\""}, "arg 1 = 42\n"},
        // Optional parameters take their defaults; "missing" leaves one out.
        {{"ORVTest.clsEcho", "Saluta"}, "\"Ciao mondo\"\n"},
        {{"ORVTest.clsEcho", "Saluta", "missing", "2", "\"!\""}, "\"Ciao mondo Ciao mondo!\"\n"},
        {{"ORVTest.clsEcho", "Somma", "2", "0.5"}, "2.5\n"},
        {{"ORVTest.clsEcho", "SommaArray", "[1,2,3]"}, "6\narg 1 = [1,2,3]\n"},
        {{"ORVTest.clsEcho", "Valore"}, "Empty\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"call"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Outcome r = orvhost(args);
        EXPECT_EQ(r.rc, 0) << c.args[1] << ": " << r.err;
        EXPECT_EQ(r.out, c.expected) << c.args[1];
    }
}

TEST_F(HostTest, CallPrintsATableObjectsDefaultSelect) {
    ASSERT_EQ(orvhost({"register"}).rc, 0);
    Outcome r = orvhost({"call", "ORVBGAnag.clsBtCO_VETTORI", "SQLDefault"});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out.rfind("\"SELECT CO_VETTORI.ExtensionId,CO_VETTORI.cod_utente_cre,", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(",CO_VETTORI.des_campo_libero6,CO_VETTORI.prg_net,CO_VETTORI.sig_iscr_auto,"),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(r.out.ends_with("CO_VETTORI.ind_stato_onoff FROM CO_VETTORI \"\n")) << r.out;
}

TEST_F(HostTest, TypelibListsTheMembersAsDeclared) {
    Outcome r = orvhost({"typelib", "orvtest.clsecho"});
    ASSERT_EQ(r.rc, 0) << r.err;
    const char* lines[] = {
        "class clsEcho {9C01F3BA-D9CD-489C-B82D-47689C6F24EE} ProgID ORVTest.clsEcho\n"
        "interface _clsEcho {6E7E1CAD-DF64-42A3-A9B8-190C6333BC5B}\n"
        "  [0x00000000] Property Get Valore() As Variant\n"
        "  [0x00000000] Property Let Valore(ByVal a_vntValore As Variant)\n"
        "  [0x68030001] Property Get Nome() As String\n"
        "  [0x68030001] Property Let Nome(ByVal a_strNome As String)\n",
        "  [0x60030000] Function Cresci(ByRef a_avntValori As Variant, Optional ByVal a_lngQuanti As Long = 1) As Long\n",
        "  [0x00000003] Function Saluta(Optional ByVal a_strNome As String = \"mondo\", Optional ByVal a_intVolte As "
        "Integer = 1, Optional ByVal a_vntSuffisso As Variant) As String\n",
        "  [0x00000006] Function SommaArray(ByRef a_alngValori() As Long) As Long\n",
        "  [0x00000001] Property Set Oggetto(ByVal a_objOggetto As Object)\n",
    };
    for (const char* l : lines) EXPECT_NE(r.out.find(l), std::string::npos) << l << "\nin:\n" << r.out;
    // A class whose constructor fails still lists its members: the object is not made.
    EXPECT_EQ(orvhost({"typelib", "ORVTest.clsRotto"}).rc, 0);
}

TEST_F(HostTest, ErrorsPrintNumberDescriptionAndSourceAndExitNonZero) {
    settings::RegistryStore::current().set("HKEY_CLASSES_ROOT\\Test.Broken\\CLSID", "",
                                           "{0B6D3E0E-37B4-4B33-9E4B-3F7A8B1C2D21}");
    settings::RegistryStore::current().set(
        "HKEY_CLASSES_ROOT\\CLSID\\{0B6D3E0E-37B4-4B33-9E4B-3F7A8B1C2D21}\\InprocServer32", "",
        "/nonexistent/libBroken.so");
    struct Case {
        std::vector<std::string> args;
        std::string errStart;
        std::string errHas;
    };
    const Case cases[] = {
        {{"call", "ORVTest.clsEcho", "Nope"}, "error 0x000001B6: ", "Nope (ORVTest.clsEcho)"},
        {{"call", "ORVTest.clsEcho", "Somma", "1", "2", "3"}, "error 0x000001C2: ", "(ORVTest.clsEcho)"},
        {{"call", "ORVTest.clsEcho", "Somma", "uno", "2"}, "error 0x0000000D: ", "a_lngA"},
        {{"call", "ORVTest.clsEcho", "Somma", "1"}, "error 0x000001C1: ", "a_dblB"},
        {{"call", "ORVTest.clsEcho", "SommaArray", "5"}, "error 0x0000000D: ", "a_alngValori"},
        {{"call", "ORVTest.clsNobody", "X"}, "error 0x000001AD: ", "ORVTest.clsNobody"},
        {{"call", "Test.Broken", "X"}, "error 0x000001AD: ", "libBroken.so"},
        {{"call", "ORVTest.clsRotto", "Niente"}, "error 0x80041234: ", "construction refused (ORVTest.clsRotto)"},
        {{"call", "ORVTest.clsEcho", "Solleva", "-2147221503", "\"from the callee\""}, "error 0x80040001: ",
         "from the callee (ORVTest.clsEcho)"},
        {{"typelib", "ORVTest.clsNobody"}, "error 0x000001AD: ", "ORVTest.clsNobody"},
        // A library missing from the list stops the removal before any of it.
        {{"unregister", component(), "/nonexistent/libNone.so"}, "error 0x000001AD: ", "nothing was unregistered"},
    };
    for (const auto& c : cases) {
        Outcome r = orvhost(c.args);
        EXPECT_EQ(r.rc, 1) << c.args.back() << ": " << r.out;
        EXPECT_EQ(r.err.rfind(c.errStart, 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_TRUE(settings::RegistryStore::current().hasKey("HKEY_CLASSES_ROOT\\ORVTest.clsEcho"));
    EXPECT_EQ(orvhost({"nosuchcommand"}).rc, 2);
    EXPECT_EQ(orvhost({"call", "ORVTest.clsEcho"}).rc, 2);
}

// The conventions of a command-line tool: help for the program and for every
// command, before any of its work (a command's "--help" is never taken as a
// file, a library or a setting), the version, and wrong use as exit 2.
TEST_F(HostTest, HelpVersionAndWrongUseComeBeforeAnyWork) {
    for (const char* verb : {"call", "delete", "export", "form", "import", "init", "jobs", "register", "serve",
                             "typelib", "unregister", "utilities"})
        for (const char* help : {"--help", "-h"}) {
            SCOPED_TRACE(std::string(verb) + " " + help);
            Outcome r = orvhost({verb, help});
            EXPECT_EQ(r.rc, 0) << r.err;
            EXPECT_EQ(r.out.rfind("usage: orvhost " + std::string(verb), 0), 0u) << r.out;
            EXPECT_EQ(r.err, "");
            // Each flag and argument of the usage line has a line of its own: "  WORD  what it is"
            // (a flag's value goes on the flag's line).
            std::istringstream usage(r.out.substr(0, r.out.find('\n')));
            std::string raw, previous;
            for (usage >> raw >> raw >> raw; usage >> raw; previous = raw) {
                std::string word = raw;
                std::erase_if(word, [](char ch) { return ch == '[' || ch == ']'; });
                if (word.ends_with("...")) word.resize(word.size() - 3);
                if (previous.starts_with("[--") && !previous.ends_with("]")) continue;  // "[--lease SECONDS]"
                EXPECT_NE(r.out.find("\n  " + word + " "), std::string::npos) << word << " in:\n" << r.out;
            }
        }
    // Neither registration nor its removal happened.
    EXPECT_TRUE(settings::RegistryStore::current().hasKey("HKEY_CLASSES_ROOT\\ORVTest.clsEcho"));

    struct Case {
        std::vector<std::string> args;
        int rc;
        std::string out, err;  // texts each must hold
    };
    const Case cases[] = {
        {{"--help"}, 0, "usage: orvhost [--database URI] COMMAND ARGS...", ""},
        {{"help"}, 0, "  utilities [--queue] FLAG...", ""},
        {{"help", "jobs"}, 0, "usage: orvhost jobs [--list] [--drain]", ""},
        {{"utilities", "--queue", "-h"}, 0, "usage: orvhost utilities", ""},
        {{"--version"}, 0, "orvhost ", ""},
        {{"help", "nosuchcommand"}, 2, "", "unknown command nosuchcommand"},
        {{"--database"}, 2, "", "--database needs a value"},
        {{"--database", "--help"}, 2, "", "--database needs a value"},
        {{"--nosuchoption", "call"}, 2, "", "unknown option --nosuchoption"},
        {{"jobs", "--lease", "9223372036854775807"}, 2, "", "--lease needs a number of seconds above 0 and at most"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        Outcome r = orvhost(c.args);
        EXPECT_EQ(r.rc, c.rc) << r.out << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

// A database setting, for the test's span, naming a file that wrong use of a
// command must never create.
struct NeverOpened {
    const fs::path db = fs::path(std::getenv("ORV_REGISTRY")).parent_path() / "never.db";
    NeverOpened() { ::setenv("ORV_DATABASE", ("sqlite:" + db.string()).c_str(), 1); }
    ~NeverOpened() { ::unsetenv("ORV_DATABASE"); }
    NeverOpened(const NeverOpened&) = delete;
    NeverOpened& operator=(const NeverOpened&) = delete;
};

// Wrong use of every command exits 2 with the command's usage on stderr,
// before anything is opened or created: the database named stays absent.
TEST_F(HostTest, WrongUseOfEveryCommandExitsTwoBeforeAnyWork) {
    const NeverOpened never;
    const fs::path& db = never.db;
    struct Case {
        std::vector<std::string> args;
        std::string err;  // a text stderr must hold
    };
    const Case cases[] = {
        {{"call", "ORVTest.clsEcho", "Cresci", "\"abc"}, "argument 1: "},
        {{"call", "ORVTest.clsEcho", "Cresci", "[1,2"}, "unbalanced ["},
        {{"call", "ORVTest.clsEcho"}, "a ProgID and a member are needed"},
        {{"init", "BOGUS"}, "unknown database setting \"BOGUS\""},
        {{"init", "sqlite:"}, "names no file"},
        {{"init", "sqlite:a.db", "sqlite:b.db"}, "al massimo un'impostazione del database"},
        {{"--database", "bogus:", "init"}, "unknown database setting \"bogus:\""},
        {{"--database=bogus:", "import", "x.xml"}, "unknown database setting"},
        {{"help", "jobs", "serve"}, "one command at most"},
        {{"typelib"}, "one ProgID is needed"},
        {{"typelib", "ORVTest.clsEcho", "ORVTest.clsEcho"}, "one ProgID is needed"},
        {{"form"}, "a ProgID is needed"},
        {{"form", "ORVTest.clsEcho"}, "ORVTest.clsEcho is neither a form nor a user component"},
        {{"import"}, "serve almeno un file"},
        {{"delete"}, "serve almeno un file"},
        {{"export", "ORVBGAnag.clsCrAnagrafiche"}, "servono il ProgID e i valori della chiave"},
        {{"serve", "now"}, "it takes no arguments"},
        {{"jobs", "--bogus"}, "unknown option --bogus"},
        {{"jobs", "--poll"}, "--poll needs a value (MS)"},
        {{"jobs", "--max-runs", "0"}, "--max-runs needs a number above 0"},
        {{"utilities"}, "name at least one utility"},
        {{"utilities", "--queue", "flg_nessuna"}, "unknown utility flg_nessuna; the utilities are:"},
        {{"utilities", "flg_utilita_cont_chiusi"}, "flg_utilita_cont_chiusi goes only with flg_utilita_cont"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + (c.args.size() > 1 ? c.args[1] : ""));
        Outcome r = orvhost(c.args);
        EXPECT_EQ(r.rc, 2) << r.out << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("orvhost", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage: orvhost "), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(db));
    }
    // The help of the company utilities lists the utilities by flag, each with its caption.
    Outcome help = orvhost({"utilities", "--help"});
    EXPECT_NE(help.out.find("\n    flg_utilita_cont "), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("\n  --queue "), std::string::npos) << help.out;
}

// Every command reads its flags alike: "--flag value" and "--flag=value", "--"
// ends the flags, and a flag it does not have, a value missing or one given to
// a flag that takes none is wrong use (exit 2, said on stderr, stdout empty),
// found before any work: the database named stays absent.
TEST_F(HostTest, EveryCommandReadsItsFlagsAlike) {
    const NeverOpened never;
    const fs::path& db = never.db;
    struct Case {
        std::vector<std::string> args;
        int rc;
        std::string err;  // a text stderr must hold
    };
    const std::string none = " (it takes none; a name that begins with - goes after --)";
    const Case cases[] = {
        {{"import", "--bogus"}, 2, "orvhost import: unknown option --bogus" + none},
        {{"import", "a.xml", "--bogus"}, 2, "orvhost import: unknown option --bogus"},
        {{"delete", "--bogus"}, 2, "orvhost delete: unknown option --bogus" + none},
        {{"export", "--bogus", "ORVBGAnag.clsCrVettori", "000103"}, 2, "orvhost export: unknown option --bogus"},
        {{"register", "--bogus"}, 2, "orvhost register: unknown option --bogus"},
        {{"unregister", "-x"}, 2, "orvhost unregister: unknown option -x"},
        {{"init", "--bogus"}, 2, "orvhost init: unknown option --bogus"},
        {{"typelib", "--bogus", "ORVTest.clsEcho"}, 2, "orvhost typelib: unknown option --bogus"},
        {{"form", "--bogus"}, 2, "orvhost form: unknown option --bogus"},
        {{"serve", "--bogus"}, 2, "orvhost serve: unknown option --bogus"},
        {{"call", "--bogus", "ORVTest.clsEcho", "Saluta"}, 2, "orvhost call: unknown option --bogus"},
        {{"option", "--generale", "x"}, 2, "orvhost option: unknown option --generale; the options are: --general"},
        {{"utilities", "--queue=1", "flg_utilita_mag"}, 2, "orvhost utilities: --queue takes no value"},
        {{"jobs", "--lease=5", "--bogus"}, 2, "orvhost jobs: unknown option --bogus; the options are: --list --drain"},
        {{"jobs", "--lease", "5", "--poll="}, 2, "orvhost jobs: --poll needs a value (MS)"},
        {{"jobs", "--max-runs"}, 2, "orvhost jobs: --max-runs needs a value (N)"},
        {{"jobs", "--drain=yes"}, 2, "orvhost jobs: --drain takes no value"},
        {{"jobs", "--lease=0"}, 2, "orvhost jobs: --lease needs a number of seconds above 0"},
        {{"jobs", "--poll", "-5"}, 2, "orvhost jobs: --poll needs a number of milliseconds above 0"},
        {{"jobs", "--list", "--drain"}, 2, "orvhost jobs: --list goes alone"},
        {{"jobs", "--", "--drain"}, 2, "orvhost jobs: it takes no operands: --drain"},
        {{"--database=", "init"}, 2, "orvhost: --database needs a value"},
        // After "--" a word is an operand, whatever it looks like: here a file, or a library, not there.
        {{"import", "--", "--bogus.xml"}, 1, "the database " + db.string() + " does not exist"},
        {{"register", "--", "--bogus.so"}, 1, "the library --bogus.so does not exist or is not a file"},
        {{"unregister", "--", "-x"}, 1, "the library -x does not exist or is not a file"},
        // A call's flags end at its ProgID: after it every word is a value, a negative number everywhere.
        {{"call", "ORVTest.clsEcho", "NoSuchMember", "--bogus", "-7"}, 1, "error 0x"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += " " + a;
        SCOPED_TRACE(line);
        Outcome r = orvhost(c.args);
        EXPECT_EQ(r.rc, c.rc) << r.out << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        if (c.rc == 2) {
            EXPECT_NE(r.err.find("usage: orvhost "), std::string::npos) << r.err;
        }
        EXPECT_FALSE(fs::exists(db));
    }
    // The value of a flag is the same word in either form; help wins over wrong use.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--database", "sqlite:" + db.string(), "help"},
                                                 {"--database=sqlite:" + db.string(), "help"},
                                                 {"jobs", "--bogus", "--help"},
                                                 {"import", "--bogus", "-h"}}) {
        Outcome r = orvhost(args);
        EXPECT_EQ(r.rc, 0) << r.err;
        EXPECT_EQ(r.out.rfind("usage: orvhost ", 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(HostTest, UnregisterRemovesTheClasses) {
    Outcome removed = orvhost({"unregister", component()});
    ASSERT_EQ(removed.rc, 0) << removed.err;
    // The count says what was removed, not what the file still holds.
    EXPECT_NE(removed.out.find("1 library unregistered from "), std::string::npos) << removed.out;
    Outcome r = orvhost({"call", "ORVTest.clsEcho", "Saluta"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.err.rfind("error 0x000001AD: ", 0), 0u) << r.err;
}

}  // namespace
}  // namespace orv
