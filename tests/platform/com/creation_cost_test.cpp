// Creating objects by ProgID looks at the registry file only when it may have
// changed: thousands of creations cost a handful of looks at the file, and a
// change another writer makes is still seen, at once where a creation needs it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "platform/settings/registry_store.h"
#include "tests/support/components.h"
#include "tests/support/eventually.h"

namespace orv {
namespace {

using settings::RegistryStore;

class CreationCost : public ::testing::Test {
protected:
    void SetUp() override {
        registerLibrary(test::buildLibDir() / "libORVTestComponent.so");
        Variant warm(CreateObject("ORVTest.clsEcho"));
    }
    // A writer of the same file that is not this process's store, as another process would be.
    RegistryStore other{RegistryStore::current().path()};
};

TEST_F(CreationCost, TwentyThousandCreationsOfOneProgIdLookAtTheFileAHandfulOfTimes) {
    const uint64_t before = RegistryStore::fileChecks();
    for (int i = 0; i < 20000; ++i) {
        Variant echo(CreateObject("ORVTest.clsEcho"));
        ASSERT_FALSE(echo.isNothing());
    }
    EXPECT_LE(RegistryStore::fileChecks() - before, 5u);
}

TEST_F(CreationCost, AChangeAnotherWriterMakesIsSeenWithoutAnyCallOfOurs) {
    other.set("HKEY_CURRENT_USER\\Software\\ORVTest", "Valore", "nuovo");
    std::optional<std::string> seen;
    test::eventually([&] { return (seen = RegistryStore::current().get("HKEY_CURRENT_USER\\Software\\ORVTest", "Valore")).has_value(); });
    EXPECT_EQ(seen, "nuovo");
}

TEST_F(CreationCost, AClassAnotherWriterRegisteredAnInstantAgoIsCreatedAtOnce) {
    const auto clsid = RegistryStore::current().get(progIdKey("ORVTest.clsEcho") + "\\CLSID");
    ASSERT_TRUE(clsid);
    other.set(progIdKey("ORVTest.clsEchoAppenaRegistrata") + "\\CLSID", "", *clsid);
    Variant echo(CreateObject("ORVTest.clsEchoAppenaRegistrata"));
    EXPECT_FALSE(echo.isNothing());
}

TEST_F(CreationCost, AForkedChildSeesItsOwnWritersChangesAtOnce) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The parent's watch did not survive the fork: the child looks at the file.
        other.set("HKEY_CURRENT_USER\\Software\\ORVTest", "Figlio", "si");
        const auto seen = RegistryStore::current().get("HKEY_CURRENT_USER\\Software\\ORVTest", "Figlio");
        ::_exit(seen == std::optional<std::string>("si") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace orv
