// The master-data library complete: every class that libORVBGAnag.so
// registers is created by its ProgID through the class registry and answers
// to that ProgID, and the library's public classes are all among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "platform/settings/registry_store.h"
#include "tests/support/components.h"

namespace orv::test {
namespace {

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// The ProgIDs the registry holds for classes served by libORVBGAnag.so.
std::set<std::string> libraryProgIds() {
    settings::RegistryStore& store = settings::RegistryStore::current();
    const std::string root = std::string(kClassesRoot) + "\\CLSID";
    std::set<std::string> out;
    for (const std::string& clsid : store.subkeys(root)) {
        const auto server = store.get(root + "\\" + clsid + "\\InprocServer32");
        if (!server || !server->ends_with("libORVBGAnag.so")) continue;
        if (const auto progId = store.get(root + "\\" + clsid + "\\ProgID")) out.insert(*progId);
    }
    return out;
}

TEST(MasterDataLibrary, EveryRegisteredClassIsCreatedByItsProgId) {
    registerBuiltComponents();
    const std::set<std::string> progIds = libraryProgIds();
    ASSERT_FALSE(progIds.empty());
    for (const std::string& progId : progIds) {
        SCOPED_TRACE(progId);
        Ref<IUnknown> object;
        EXPECT_NO_THROW(object = CreateObject(progId));
        EXPECT_TRUE(object);
        EXPECT_TRUE(sameName(classInfoOf(progId).progId(), progId)) << classInfoOf(progId).progId();
    }
    // The library's public classes: its correlations, fillers and table objects.
    const char* expected[] = {
        "clsCrAnagrafiche", "clsCrAnagraficheXML", "clsCrSedi", "clsCrSediXML", "clsCrSediDiverse", "clsCrCliFor",
        "clsCrCliForXML", "clsCrCliForTesti", "clsCrCliforDett", "clsCrCliforMail", "clsCrCliForBanca",
        "clsCrGruCliFor", "clsCrVettori", "clsCrConsPrivacy", "clsBtCA_ANAGRAFICHE", "clsBtCA_ANAGRAFICHE_STO",
        "clsBtCA_SEDI", "clsBtCO_SEDI_AGE", "clsBtCA_PRIVACY_CONS", "clsBtCA_DELEG_INTRA", "clsBtCO_CLIFOR",
        "clsBtCO_CLIFOR_PIACONT", "clsBtCO_CLIFOR_SALDI_V", "clsBtCO_CLIFOR_ESER", "clsBtCO_CLIFOR_PROG",
        "clsBtCO_DICH_INT", "clsBtCO_CLIFOR_BANCHE", "clsBtCO_CLIFOR_TESTI", "clsBtCO_CLIFOR_TESTI_LN",
        "clsBtDT_CLIFOR_CORR", "clsBtCO_CLIFOR_EMAIL", "clsBtCO_GRUCLIFOR", "clsBtCO_GRUCLIFOR_PDC",
        "clsBtCO_VETTORI", "clsBtCO_VETTORI_MEZ",
    };
    for (const char* cls : expected) {
        const std::string progId = std::string("ORVBGAnag.") + cls;
        const bool found =
            std::any_of(progIds.begin(), progIds.end(), [&](const std::string& p) { return sameName(p, progId); });
        EXPECT_TRUE(found) << progId << " is not registered";
    }
}

// The XML and stateless entry points are members of the correlations whose
// records travel as XML documents, and of no other: late bound, the others
// do not have them.
TEST(MasterDataLibrary, OnlyTheCorrelationsOfXmlRecordsHaveXmlEntryPoints) {
    registerBuiltComponents();
    struct Case {
        const char* progId;
        bool xml;
    } cases[] = {
        {"ORVBGAnag.clsCrAnagrafiche", true}, {"ORVBGAnag.clsCrSedi", true},
        {"ORVBGAnag.clsCrCliFor", true},      {"ORVBGAnag.clsCrVettori", true},
        {"ORVBGAnag.clsCrSediDiverse", false}, {"ORVBGAnag.clsCrCliForBanca", false},
        {"ORVBGAnag.clsCrCliForDett", false},  {"ORVBGAnag.clsCrCliForTesti", false},
        {"ORVBGAnag.clsCrCliforMail", false},  {"ORVBGAnag.clsCrConsPrivacy", false},
    };
    for (const Case& c : cases) {
        Variant obj(CreateObject(c.progId));
        for (const char* member : {"SaveFromXml", "DeleteFromXml", "ReadToXml", "ICorrelationSdk_Salva",
                                   "ICorrelationSdk_Leggi", "ICorrelationSdk_Nuovo"}) {
            std::vector<Variant> none;
            int32_t number = 0;
            try {
                call(obj, member, none);
            } catch (const ComError& e) {
                number = e.number();
            }
            EXPECT_EQ(number == vberr::MemberNotSupported, !c.xml) << c.progId << "." << member << ": " << number;
        }
    }
}

}  // namespace
// The default interface's members in the order of the class's type library:
// the correlation frame's members, the SQL properties table by table between
// RitornaInterfaccia and CampiChiave, then the class's own members. A property
// read and written counts once. Classes with XML records also carry the XML
// and stateless entries, which this order does not place: only the listed
// members are compared for those.
TEST(MasterDataLibrary, DefaultInterfaceListsItsMembersInTypeLibraryOrder) {
    registerBuiltComponents();
    auto order = [](std::vector<std::string> tables, std::vector<std::string> own) {
        std::vector<std::string> m = {"TipoUpdateBatch", "Init",          "Leggi",           "Nuovo",
                                      "Salva",           "ICorrelation_Salva", "Cancella",   "ElencoTabelle",
                                      "PosizioneTabella", "ElencoCampi",  "RitornaInterfaccia"};
        for (const std::string& t : tables)
            for (const char* part : {"select", "from", "where"}) m.push_back(std::string("SQL_") + part + "_" + t);
        for (const char* name : {"CampiChiave", "ValorizzaDatiValuta", "NomeClasseValidazioneCr",
                                 "Documentale_Inserisci_DO_ELABORAZIONI_GenericArchive"})
            m.push_back(name);
        m.insert(m.end(), own.begin(), own.end());
        return m;
    };
    struct Case {
        const char* progId;
        std::vector<std::string> expected;
        bool whole;  // false: the class has further members the list does not place
    } cases[] = {
        {"ORVBGAnag.clsCrCliForBanca", order({"CO_CLIFOR_BANCHE"}, {"EsisteBancaPrincipale"}), true},
        {"ORVBGAnag.clsCrConsPrivacy", order({"CA_PRIVACY_CONS"}, {}), true},
        {"ORVBGAnag.clsCrCliForDett", order({"CO_CLIFOR", "DT_CLIFOR_CORR"}, {}), true},
        {"ORVBGAnag.clsCrCliForTesti", order({"CO_CLIFOR_TESTI", "CO_CLIFOR_TESTI_LN"}, {}), true},
        {"ORVBGAnag.clsCrCliforMail", order({"CO_CLIFOR", "CO_CLIFOR_EMAIL"}, {}), true},
        {"ORVBGAnag.clsCrGruCliFor", order({"CO_GRUCLIFOR", "CO_GRUCLIFOR_PDC"}, {}), true},
        {"ORVBGAnag.clsCrVettori", order({"CO_VETTORI", "CO_VETTORI_MEZ"}, {}), false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> actual;
        for (const MemberInfo& m : classInfoOf(c.progId).members()) {
            if (!actual.empty() && actual.back() == m.name) continue;
            if (c.whole || std::find(c.expected.begin(), c.expected.end(), m.name) != c.expected.end())
                actual.push_back(m.name);
        }
        EXPECT_EQ(actual, c.expected) << c.progId;
    }
}

}  // namespace orv::test
