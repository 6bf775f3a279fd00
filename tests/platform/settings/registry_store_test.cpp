// The registry file: keys and values without regard to case, a text form that
// reads back whole, atomic replacement and writes from concurrent processes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/com/com_error.h"
#include "platform/settings/registry_store.h"
#include "tests/support/expect_error.h"

namespace orv::settings {
namespace {

namespace fs = std::filesystem;

// Runs RegistryStore against real files, in a folder named after the process id and the test so
// that runs side by side do not meet. Tests write through one store, then look at the result
// through that store, a second store on the same path, the raw text or child processes. SetUp
// clears the folder and TearDown removes it again. The path test does without the fixture, since
// it changes environment variables of the process and must put them back itself.
class RegistryStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("orv-regstore-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed leaves its folder behind and process ids come round again;
        // remove_all on a missing path is no error.
        fs::remove_all(dir_);
        file_ = dir_ / "sub" / "registry";  // the folder does not exist yet
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Reads the file without going through the store, so a test can check the stored form itself.
    // A file that is not there gives an empty string.
    std::string text() const {
        std::ifstream in(file_);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path dir_, file_;
};

TEST_F(RegistryStoreTest, KeysAndNamesCompareWithoutCaseAndKeepTheirFirstSpelling) {
    RegistryStore s(file_);
    s.set("HKEY_CLASSES_ROOT\\Lib.clsFoo\\CLSID", "", "{1}");
    s.set("hkey_classes_root\\LIB.CLSFOO\\clsid", "ThreadingModel", "Apartment");
    // Finds the value of the line above under another spelling and replaces it; the name stays
    // ThreadingModel in the listing and in the file.
    s.set("HKEY_CLASSES_ROOT\\Lib.clsFoo\\CLSID", "threadingmodel", "Both");

    EXPECT_EQ(s.get("HKEY_CLASSES_ROOT\\lib.clsfoo\\CLSID"), "{1}");
    EXPECT_EQ(s.get("HKEY_CLASSES_ROOT\\Lib.clsFoo\\CLSID", "THREADINGMODEL"), "Both");
    // A missing value under a present key and a missing key both answer nullopt, not an error.
    EXPECT_EQ(s.get("HKEY_CLASSES_ROOT\\Lib.clsFoo\\CLSID", "Other"), std::nullopt);
    EXPECT_EQ(s.get("HKEY_CLASSES_ROOT\\Nope"), std::nullopt);
    EXPECT_TRUE(s.hasKey("HKEY_CLASSES_ROOT\\LIB.clsFoo"));  // parents exist as keys
    EXPECT_EQ(s.subkeys("HKEY_CLASSES_ROOT"), std::vector<std::string>{"Lib.clsFoo"});
    EXPECT_EQ(s.valueNames("HKEY_CLASSES_ROOT\\Lib.clsFoo\\CLSID"), (std::vector<std::string>{"", "ThreadingModel"}));

    std::string t = text();
    // The unnamed value is written as @, a named one in quotes. Searching for a fragment leaves
    // the rest of the file's layout open.
    EXPECT_NE(t.find("[HKEY_CLASSES_ROOT\\Lib.clsFoo\\CLSID]\n@=\"{1}\"\n\"ThreadingModel\"=\"Both\"\n"),
              std::string::npos)
        << t;
}

TEST_F(RegistryStoreTest, DeletingAKeyTakesItsSubkeysAndNothingElse) {
    RegistryStore s(file_);
    s.set("R\\A\\B\\C", "x", "1");
    s.set("R\\A\\B", "y", "2");
    s.set("R\\AB", "z", "3");  // shares a prefix, not a parent
    s.set("R\\A", "w", "4");
    // Matches without case and takes C along with B, so the second call finds nothing and answers
    // false.
    EXPECT_TRUE(s.deleteKey("r\\a\\b"));
    EXPECT_FALSE(s.deleteKey("R\\A\\B"));
    EXPECT_FALSE(s.hasKey("R\\A\\B\\C"));
    EXPECT_EQ(s.get("R\\AB", "z"), "3");
    EXPECT_EQ(s.get("R\\A", "w"), "4");
    EXPECT_TRUE(s.deleteValue("R\\A", "W"));
    EXPECT_FALSE(s.deleteValue("R\\A", "w"));
    EXPECT_TRUE(s.hasKey("R\\A"));
}

TEST_F(RegistryStoreTest, ValuesWithAnyTextReadBackFromTheFile) {
    // Covers the empty text, escapes, line breaks, non-ASCII letters and the characters the file
    // format itself uses.
    const std::string values[] = {"", "plain", "quote \" and backslash \\", "line\nbreak\r\ttab", "àèìòù €",
                                  "] [ = @ ;", "C:\\path\\lib.so"};
    {
        RegistryStore s(file_);
        s.update([&](RegistryTree& t) {
            // The key holds brackets, which also enclose key lines in the file, so the reader must
            // not end the key at the first one.
            for (size_t i = 0; i < std::size(values); ++i) t.set("K\\Sub [x]", "n" + std::to_string(i), values[i]);
        });
    }
    RegistryStore again(file_);
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(again.get("K\\Sub [x]", "n" + std::to_string(i)), values[i]) << i;
}

TEST_F(RegistryStoreTest, BadKeysAndMalformedFilesRaiseError5) {
    RegistryStore s(file_);
    // An empty key, a lone separator, an empty part between separators and a line break inside a
    // name.
    for (const char* key : {"", "\\", "A\\\\B", "A\nB"})
        EXPECT_THROW(s.set(key, "", "v"), ComError) << key;

    const char* files[] = {
        "[A]\nnot a value\n",
        "\"x\"=\"outside a key\"\n",
        "[A\n",
        "[A]\n\"x\"=\"unterminated\n",
        "[A]\n\"x\"=\"bad escape \\q\"\n",
    };
    // Each text breaks the format in another way; the message must speak of the line.
    for (const char* f : files) {
        SCOPED_TRACE(f);
        test::expectError([&] { RegistryTree::parse(f); }, vberr::InvalidCall, ::testing::HasSubstr("line"));
    }
}

TEST_F(RegistryStoreTest, AFailedChangeLeavesTheFileAsItWas) {
    RegistryStore s(file_);
    s.set("K", "a", "1");
    std::string before = text();
    // The callback throws after two changes to the tree it was given: neither may reach the file
    // or later reads, and the exception must come through to the caller.
    EXPECT_THROW(s.update([](RegistryTree& t) {
        t.set("K", "a", "2");
        t.set("K", "b", "3");
        throw ComError(5, "stop half way");
    }),
                 ComError);
    EXPECT_EQ(text(), before);
    EXPECT_EQ(s.get("K", "a"), "1");
    for (const auto& e : fs::directory_iterator(file_.parent_path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp."), std::string::npos) << "temporary left behind";
}

TEST_F(RegistryStoreTest, ReadsSeeWritesOfAnotherStoreOnTheSameFile) {
    RegistryStore reader(file_), writer(file_);
    // Reading before the file exists gives nullopt, and must not keep the reader from seeing the
    // file once the other store makes it.
    EXPECT_EQ(reader.get("K", "v"), std::nullopt);
    writer.set("K", "v", "1");
    EXPECT_EQ(reader.get("K", "v"), "1");
    writer.set("K", "v", "2");
    EXPECT_EQ(reader.get("K", "v"), "2");
}

// A store's write starts from what it last read or wrote only while the file
// is still that one: another store's write, or a file put there by hand,
// is kept.
TEST_F(RegistryStoreTest, AWriteKeepsWhatOthersWroteSinceTheStoreLastLooked) {
    RegistryStore a(file_), b(file_);
    a.set("K", "a", "1");
    b.set("K", "b", "2");
    a.set("K", "c", "3");
    {
        std::ofstream out(file_.string() + ".hand", std::ios::binary);
        out << text() << "\n[Hand]\n\"h\"=\"4\"\n";
    }
    // The rename puts a different file at the path, so what store a remembers from writing c no
    // longer holds and it must read again before adding d.
    fs::rename(file_.string() + ".hand", file_);
    a.set("K", "d", "5");
    RegistryStore fresh(file_);
    EXPECT_EQ(fresh.valueNames("K"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(fresh.get("Hand", "h"), "4");
    EXPECT_EQ(a.get("K", "b"), "2");
}

TEST_F(RegistryStoreTest, ConcurrentProcessesLoseNoWrite) {
    constexpr int kProcs = 6, kWrites = 15;
    RegistryStore(file_).set("Init", "", "x");
    std::vector<pid_t> kids;
    for (int p = 0; p < kProcs; ++p) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child leaves through _exit, so it runs neither the fixture's TearDown, which would
        // delete the folder under its siblings, nor the rest of the tests. Exceptions become exit
        // code 1 for the parent to see.
        if (pid == 0) {
            int rc = 0;
            try {
                RegistryStore s(file_);
                // Each process writes under its own key, so a lost write shows as fewer than 15
                // names there; 6 processes make 90 writes.
                for (int w = 0; w < kWrites; ++w) s.set("P" + std::to_string(p), std::to_string(w), "v");
            } catch (...) {
                rc = 1;
            }
            ::_exit(rc);
        }
        kids.push_back(pid);
    }
    for (pid_t k : kids) {
        int status = 0;
        ::waitpid(k, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    RegistryStore s(file_);
    for (int p = 0; p < kProcs; ++p)
        EXPECT_EQ(s.valueNames("P" + std::to_string(p)).size(), static_cast<size_t>(kWrites)) << p;
}

TEST(RegistryStorePath, ComesFromTheEnvironment) {
    // Copies the text, as a pointer from getenv may not survive a later setenv, and keeps unset
    // apart from empty.
    auto keep = [](const char* n) { return std::getenv(n) ? std::optional<std::string>(std::getenv(n)) : std::nullopt; };
    auto reg = keep("ORV_REGISTRY"), xdg = keep("XDG_CONFIG_HOME"), home = keep("HOME");
    struct Case {
        const char *registry, *xdg, *home, *expected;
    };
    // ORV_REGISTRY is taken as it stands, XDG_CONFIG_HOME gets /orv/registry added, and HOME comes
    // last. Empty counts as unset, as the third case shows.
    const Case cases[] = {
        {"/r/file", "/x", "/h", "/r/file"},
        {nullptr, "/x", "/h", "/x/orv/registry"},
        {"", "", "/h", "/h/.config/orv/registry"},
    };
    auto put = [](const char* n, const char* v) { v ? ::setenv(n, v, 1) : ::unsetenv(n); };
    for (const auto& c : cases) {
        put("ORV_REGISTRY", c.registry);
        put("XDG_CONFIG_HOME", c.xdg);
        put("HOME", c.home);
        EXPECT_EQ(RegistryStore::defaultPath(), fs::path(c.expected));
    }
    // A failed EXPECT does not end the test, so the old values are put back in that case too.
    put("ORV_REGISTRY", reg ? reg->c_str() : nullptr);
    put("XDG_CONFIG_HOME", xdg ? xdg->c_str() : nullptr);
    put("HOME", home ? home->c_str() : nullptr);
}

}  // namespace
}  // namespace orv::settings
