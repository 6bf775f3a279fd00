// Per-user settings over the registry file of this test process: values
// stored under the key paths the forms use, read back (also by another view
// of the file), defaults for what is missing, section listings, deletes, and
// the errors of bad keys.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/com/safe_array.h"
#include "platform/settings/registry_store.h"
#include "platform/settings/settings.h"
#include "tests/support/error_of.h"
#include "tests/support/eventually.h"

namespace orv::settings {
namespace {

constexpr const char* kApp = "ORV Software\\Contabilita";
constexpr const char* kSection = "Programmi\\GIROIVA\\Settings";

using test::errorOf;

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& store = RegistryStore::current();
        if (store.hasKey("HKEY_CURRENT_USER\\ORV Software")) store.deleteKey("HKEY_CURRENT_USER\\ORV Software");
        if (store.hasKey("HKEY_LOCAL_MACHINE\\ORV Software")) store.deleteKey("HKEY_LOCAL_MACHINE\\ORV Software");
    }
};

TEST_F(SettingsTest, AValueIsStoredUnderTheKeyPathAsWrittenAndReadBack) {
    SaveSetting(kApp, kSection, "FormTop", "-1");
    EXPECT_EQ(GetSetting(kApp, kSection, "FormTop", "x"), "-1");
    // Names and paths compare without regard to case.
    EXPECT_EQ(GetSetting("orv software\\CONTABILITA", "programmi\\giroiva\\settings", "formtop"), "-1");
    // The registry file holds it at the full path, as another process reads it.
    RegistryStore other(RegistryStore::current().path());
    EXPECT_EQ(other.get("HKEY_CURRENT_USER\\ORV Software\\Contabilita\\Programmi\\GIROIVA\\Settings", "FormTop"),
              "-1");
    EXPECT_EQ(sectionKey(kApp, kSection), "HKEY_CURRENT_USER\\ORV Software\\Contabilita\\Programmi\\GIROIVA\\Settings");
}

// A batch keeps its values until it ends and writes them in one replacement
// of the file; meanwhile this thread reads what it saved, another store the
// file as it was. A batch inside another joins it.
TEST_F(SettingsTest, ABatchWritesItsValuesInOneWriteAsItEnds) {
    RegistryStore other(RegistryStore::current().path());
    const std::string key = sectionKey(kApp, kSection);
    const uint64_t before = RegistryStore::fileWrites();
    {
        SettingsBatch outer;
        SaveSetting(kApp, kSection, "FormTop", "10");
        {
            SettingsBatch inner;
            SaveSetting(kApp, kSection, "FormLeft", "20");
        }
        SaveSetting(kApp, kSection, "FormTop", "11");
        EXPECT_EQ(GetSetting(kApp, kSection, "formtop"), "11");
        EXPECT_EQ(RegistryStore::fileWrites(), before);
        EXPECT_EQ(other.get(key, "FormLeft"), std::nullopt);
        EXPECT_EQ(errorOf([] { SaveSetting(kApp, kSection, "", "x"); }), 5);
    }
    EXPECT_EQ(RegistryStore::fileWrites() - before, 1u);
    other.refresh();
    EXPECT_EQ(other.get(key, "FormTop"), "11");
    EXPECT_EQ(other.get(key, "FormLeft"), "20");
}

TEST_F(SettingsTest, ASettingAskedAgainFollowsEveryChangeOfTheFile) {
    SaveSetting(kApp, kSection, "FormTop", "1");
    EXPECT_EQ(GetSetting(kApp, kSection, "FormTop"), "1");
    EXPECT_EQ(GetSetting(kApp, kSection, "FormTop"), "1");
    // Another process changes the file: once the store has seen the change
    // (its watch tells it a moment later), a setting asked again answers it.
    const std::string key = sectionKey(kApp, kSection);
    auto storeSees = [&](std::optional<std::string> value) {
        return test::eventually([&] { return RegistryStore::current().get(key, "FormTop") == value; });
    };
    RegistryStore other(RegistryStore::current().path());
    other.set(key, "FormTop", "2");
    ASSERT_TRUE(storeSees("2"));
    EXPECT_EQ(GetSetting(kApp, kSection, "FormTop"), "2");
    other.deleteValue(key, "FormTop");
    ASSERT_TRUE(storeSees(std::nullopt));
    EXPECT_EQ(GetSetting(kApp, kSection, "FormTop", "gone"), "gone");
    // The answers kept are per setting: a neighbour asked in between changes nothing.
    SaveSetting(kApp, kSection, "FormLeft", "3");
    EXPECT_EQ(GetSetting(kApp, kSection, "FormLeft"), "3");
    EXPECT_EQ(GetSetting(kApp, kSection, "FormTop", "gone"), "gone");
    EXPECT_EQ(GetSetting(kApp, kSection, "FormTop", "other default"), "other default");
}

TEST_F(SettingsTest, TextsComeBackExactlyAsSaved) {
    const std::string values[] = {"", " spaced ", "\"quoted\"", "a\\b", "line1\r\nline2", "perché €",
                                  "<ElabOpzioni><Opzione nome=\"x\">1</Opzione></ElabOpzioni>",
                                  std::string(5000, 'x')};
    int i = 0;
    for (const auto& v : values) {
        std::string name = "Valore" + std::to_string(i++);
        SaveSetting(kApp, kSection, name, v);
        EXPECT_EQ(GetSetting(kApp, kSection, name, "default"), v) << name;
    }
}

TEST_F(SettingsTest, WhatIsMissingGivesTheCallersDefault) {
    EXPECT_EQ(GetSetting(kApp, kSection, "FormStatusBar", "1"), "1") << "no key at all";
    SaveSetting(kApp, kSection, "FormTop", "10");
    EXPECT_EQ(GetSetting(kApp, kSection, "FormLeft"), "") << "key present, value missing";
    EXPECT_EQ(GetSetting(kApp, "Programmi\\ALTRO\\Settings", "FormTop", "d"), "d") << "another sub-item";
    EXPECT_EQ(GetSetting(kApp, kSection, "FormTop", "d", HKEY_LOCAL_MACHINE), "d") << "another root";
    SaveSetting(kApp, kSection, "FormTop", "20", HKEY_LOCAL_MACHINE);
    EXPECT_EQ(GetSetting(kApp, kSection, "FormTop"), "10") << "roots are apart";
}

TEST_F(SettingsTest, GetAllSettingsListsNamesAndValuesOfASection) {
    EXPECT_TRUE(GetAllSettings(kApp, kSection).isEmpty());
    SaveSetting(kApp, kSection, "FormTop", "1");
    SaveSetting(kApp, kSection, "FormLeft", "2");
    Variant all = GetAllSettings(kApp, kSection);
    ASSERT_TRUE(all.isArray());
    const SafeArray& a = all.asArray();
    ASSERT_EQ(a.dims(), 2);
    EXPECT_EQ(a.lbound(1), 0);
    EXPECT_EQ(a.ubound(1), 1);
    EXPECT_EQ(a.lbound(2), 0);
    EXPECT_EQ(a.ubound(2), 1);
    std::map<std::string, std::string> got;
    for (int32_t i = 0; i <= a.ubound(1); ++i) got[a.at(i, 0).asString()] = a.at(i, 1).asString();
    EXPECT_EQ(got, (std::map<std::string, std::string>{{"FormLeft", "2"}, {"FormTop", "1"}}));
}

TEST_F(SettingsTest, DeleteSettingRemovesAValueASectionOrTheApplication) {
    SaveSetting(kApp, kSection, "FormTop", "1");
    SaveSetting(kApp, kSection, "FormLeft", "2");
    SaveSetting(kApp, "Programmi\\ALTRO\\Settings", "FormTop", "3");

    DeleteSetting(kApp, kSection, "FormTop");
    EXPECT_EQ(GetSetting(kApp, kSection, "FormTop", "gone"), "gone");
    EXPECT_EQ(GetSetting(kApp, kSection, "FormLeft"), "2");

    DeleteSetting(kApp, kSection);
    EXPECT_EQ(GetSetting(kApp, kSection, "FormLeft", "gone"), "gone");
    EXPECT_EQ(GetSetting(kApp, "Programmi\\ALTRO\\Settings", "FormTop"), "3");

    DeleteSetting(kApp);
    EXPECT_EQ(GetSetting(kApp, "Programmi\\ALTRO\\Settings", "FormTop", "gone"), "gone");
    EXPECT_EQ(errorOf([] { DeleteSetting(kApp); }), 5) << "nothing left to delete";
    EXPECT_EQ(errorOf([] { DeleteSetting(kApp, kSection, "FormTop"); }), 5);
}

TEST_F(SettingsTest, BadKeysAreRefusedWithError5) {
    struct Case {
        const char* what;
        std::function<void()> f;
    } cases[] = {
        {"empty application name", [] { SaveSetting("ORV Software\\", kSection, "FormTop", "1"); }},
        {"empty application key", [] { GetSetting("", kSection, "FormTop"); }},
        {"empty section", [] { GetSetting(kApp, "", "FormTop"); }},
        {"empty sub-item", [] { GetSetting(kApp, "Programmi\\\\Settings", "FormTop"); }},
        {"empty value name", [] { SaveSetting(kApp, kSection, "", "1"); }},
        {"unknown root", [] { GetSetting(kApp, kSection, "FormTop", "", 0x12345678); }},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf(c.f), 5) << c.what;
    EXPECT_FALSE(RegistryStore::current().hasKey("HKEY_CURRENT_USER\\ORV Software")) << "nothing was written";
}

}  // namespace
}  // namespace orv::settings
