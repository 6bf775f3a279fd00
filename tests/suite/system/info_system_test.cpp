// The system-information object, created by ProgID: filled from the
// environment when made, every property settable late-bound and read back
// typed, and the module test over its "|" list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "suite/system/info_system.h"
#include "tests/support/components.h"

namespace orv::test {
namespace {

// Checks how the system-information object takes in its values: from environment variables at
// creation, from late-bound property writes and from an XML form. Each test makes its own object
// by ProgID, which needs the components registered first, so the suite does that once before its
// tests. Values written by name are mostly read back through the typed interface, showing that
// both reach the same state.
class InfoSystem : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerBuiltComponents(); }
};

TEST_F(InfoSystem, StartsFromTheEnvironment) {
    ::setenv("ORV_UTENTE", "mrossi", 1);
    ::setenv("ORV_AZIENDA", "AZ01", 1);
    ::setenv("ORV_MODALITA_OPERATIVA", "32", 1);
    // The variables are removed before the properties are read, so the expected values can only
    // come from what the object took in while it was made.
    auto info = CreateObjectAs<IclsInfoSystem>("ORVSystem.clsInfoSystem");
    ::unsetenv("ORV_UTENTE");
    ::unsetenv("ORV_AZIENDA");
    ::unsetenv("ORV_MODALITA_OPERATIVA");
    EXPECT_EQ(info->CodUtente(), "mrossi");
    EXPECT_EQ(info->CodAzienda(), "AZ01");
    EXPECT_EQ(info->ModalitaOperativa(), 32);

    ::setenv("ORV_MODALITA_OPERATIVA", "trentadue", 1);
    // A mode that is no number makes the creation itself fail, so no half-filled object comes
    // back.
    EXPECT_THROW(CreateObject("ORVSystem.clsInfoSystem"), ComError);
    ::unsetenv("ORV_MODALITA_OPERATIVA");
}

TEST_F(InfoSystem, PropertiesSetLateBoundReadBackTyped) {
    Variant obj(CreateObject("ORVSystem.clsInfoSystem"));
    const std::pair<const char*, const char*> texts[] = {{"CodUtente", "admin"},
                                                         {"TipoUtente", "A"},
                                                         {"CodAzienda", "DEMO"},
                                                         {"CodPuntoVendita", "PV1"},
                                                         {"ModuliAttivi", "CG|crm| MAG"}};
    for (auto [name, value] : texts) letProperty(obj, name, Variant(value));
    letProperty(obj, "ModalitaOperativa", Variant(int32_t{32}));  // converted to the 16-bit setting

    auto info = require<IclsInfoSystem>(obj.asUnknown());
    EXPECT_EQ(info->CodUtente(), "admin");
    EXPECT_EQ(info->TipoUtente(), "A");
    EXPECT_EQ(info->CodAzienda(), "DEMO");
    EXPECT_EQ(info->CodPuntoVendita(), "PV1");
    // The list comes back with its case and its space intact; any tolerance belongs to the module
    // test below.
    EXPECT_EQ(getProperty(obj, "ModuliAttivi").asString(), "CG|crm| MAG");
    EXPECT_EQ(getProperty(obj, "ModalitaOperativa").asInteger(), 32);

    // "CRM" finds "crm" and "mag" finds " MAG", so case and surrounding spaces do not count. The
    // empty name is not active.
    for (auto [module, active] : {std::pair{"CRM", true}, {"mag", true}, {"CG", true}, {"CO", false}, {"", false}}) {
        std::vector<Variant> args{Variant(module)};
        EXPECT_EQ(call(obj, "ModuloAttivo", args).asBool(), active) << module;
    }
}

TEST_F(InfoSystem, XmlFormRoundTripsAndABadFormChangesNothing) {
    auto source = CreateObjectAs<IclsInfoSystem>("ORVSystem.clsInfoSystem");
    source->CodUtente("Zoë & Co");  // escaped in the attribute and read back
    source->CodAzienda("AZ<1>");
    source->ModuliAttivi("CG|CRM");
    source->ModalitaOperativa(32);

    Variant target(CreateObject("ORVSystem.clsInfoSystem"));
    std::vector<Variant> args{Variant(source->XmlInfoSystem())};
    call(target, "ImpostaDaXml", args);
    auto t = require<IclsInfoSystem>(target.asUnknown());
    EXPECT_EQ(t->CodUtente(), "Zoë & Co");
    EXPECT_EQ(t->CodAzienda(), "AZ<1>");
    EXPECT_EQ(t->ModuliAttivi(), "CG|CRM");
    EXPECT_EQ(t->ModalitaOperativa(), 32);

    // Attributes left out keep their values.
    t->ImpostaDaXml(R"(<InfoSystem CodUtente="altro"/>)");
    EXPECT_EQ(t->CodUtente(), "altro");
    EXPECT_EQ(t->CodAzienda(), "AZ<1>");

    // A cut-off text, a wrong root element and a bad number after a good attribute. In the last
    // form CodUtente "x" is valid and comes first, yet "altro" must stay, so nothing may be
    // assigned until the whole form has been checked.
    for (const char* bad : {"<InfoSystem CodUtente=", R"(<Altro CodUtente="x"/>)",
                            R"(<InfoSystem CodUtente="x" ModalitaOperativa="molti"/>)"}) {
        EXPECT_THROW(t->ImpostaDaXml(bad), ComError) << bad;
        EXPECT_EQ(t->CodUtente(), "altro") << bad;
        EXPECT_EQ(t->ModalitaOperativa(), 32) << bad;
    }
}

}  // namespace
}  // namespace orv::test
