// Creation by ProgID and CLSID: the test component registered into this
// process's private registry file, loaded with dlopen and called late-bound;
// the platform's own classes; and every way creation fails.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "platform/com/safe_array.h"
#include "platform/settings/registry_store.h"
#include "tests/support/components.h"
#include "tests/support/error_of.h"
#include "tests/support/expect_error.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::HasSubstr;

// These must equal the CLSIDs that the test component registers for clsEcho and clsRotto, since
// the tests look up registry keys and type information by them.
const Guid kEcho = guid("{9C01F3BA-D9CD-489C-B82D-47689C6F24EE}");
const Guid kRotto = guid("{94A3A47C-7208-4ACC-A19A-4831F360DDDD}");

// The same path serves to register and to unregister: unregistering matches entries by the library
// they point at.
fs::path testComponent() { return test::buildLibDir() / "libORVTestComponent.so"; }

// Registers the component before each test, so a test may unregister it or ruin the registry file
// and the next one still starts with its classes in place.
class ClassRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { registerLibrary(testComponent()); }
};

TEST_F(ClassRegistryTest, ProgIdInAnyCaseCreatesTheRegisteredClass) {
    // The spelling of the ProgID must not matter. Setting "Nome" and reading "nome" shows the same
    // for member names called late-bound.
    for (const char* progId : {"ORVTest.clsEcho", "orvtest.clsecho", "ORVTEST.CLSECHO"}) {
        Variant echo(CreateObject(progId));
        letProperty(echo, "Nome", Variant(progId));
        EXPECT_EQ(getProperty(echo, "nome").asString(), progId);
    }
    Variant byClsid(CreateObjectByClsid(kEcho));
    // An object made from the CLSID alone still reports its ProgID, in the registered spelling.
    EXPECT_EQ(require<IDispatch>(byClsid.asUnknown())->typeInfo()->progId(), "ORVTest.clsEcho");
}

TEST_F(ClassRegistryTest, ACalleeGrowsTheCallersArrayAndReplacesTheCallersObject) {
    Variant echo(CreateObject("ORVTest.clsEcho"));
    Variant arr(SafeArray::of({Variant("a"), Variant("b")}));
    // The argument refers to arr itself, so the callee can put a larger array into the caller's
    // variable. arr starts with indexes 0 and 1; after the call with 2 its upper bound is 3, its
    // first element is unchanged and index 3 holds the number 3.
    std::vector<Variant> args{Variant::byRef(arr), int32_t{2}};
    EXPECT_EQ(call(echo, "Cresci", args).asLong(), 3);
    ASSERT_TRUE(arr.isArray());
    EXPECT_EQ(arr.asArray().ubound(), 3);
    EXPECT_EQ(arr.asArray().at(0).asString(), "a");
    EXPECT_EQ(arr.asArray().at(3).asLong(), 3);

    // The Boolean returned tells whether the variable already held an object. It is False for
    // Nothing here and True on the second call, because objArgs still refers to obj, which the
    // first call has filled.
    Variant obj = Variant::nothing();
    std::vector<Variant> objArgs{Variant::byRef(obj)};
    EXPECT_FALSE(call(echo, "Sostituisci", objArgs).asBool());
    ASSERT_FALSE(obj.isNothing());
    EXPECT_EQ(getProperty(obj, "Nome").asString(), "sostituto");
    // Replacing an object the caller held; an Empty out variable is taken as Nothing.
    EXPECT_TRUE(call(echo, "Sostituisci", objArgs).asBool());
    Variant unset;
    std::vector<Variant> unsetArgs{Variant::byRef(unset)};
    EXPECT_FALSE(call(echo, "Sostituisci", unsetArgs).asBool());
    EXPECT_TRUE(unset.holdsObject());
}

TEST_F(ClassRegistryTest, AFailingConstructorMakesCreationFailWithItsError) {
    // The constructor's own error number has to come through rather than the general
    // CannotCreateObject. The cast is needed because 0x80041234 does not fit a positive int32_t;
    // it becomes -2147216844.
    ComError e = test::expectError([] { CreateObject("ORVTest.clsRotto"); }, static_cast<int32_t>(0x80041234),
                                   "construction refused");
    EXPECT_EQ(e.source(), "ORVTest.clsRotto");
    // Its type library is still readable: it comes from the factory, not an instance.
    EXPECT_EQ(classInfoOf("orvtest.clsrotto").clsid(), kRotto);
}

// Creation goes from the ProgID's CLSID key to that CLSID's InprocServer32 path, then into the
// library for the class. Each entry set up here breaks that chain at a different link, and each
// failure must raise the same error number with a description that tells which link it was.
TEST_F(ClassRegistryTest, CreationFailuresRaise429WithWhatWasAskedFor) {
    auto& reg = settings::RegistryStore::current();
    const Guid ghost = guid("{0B6D3E0E-37B4-4B33-9E4B-3F7A8B1C2D11}");
    const Guid wrongLib = guid("{0B6D3E0E-37B4-4B33-9E4B-3F7A8B1C2D12}");
    const Guid notInLib = guid("{0B6D3E0E-37B4-4B33-9E4B-3F7A8B1C2D13}");
    reg.set(progIdKey("Test.Ghost") + "\\CLSID", "", ghost.str());
    reg.set(clsidKey(ghost) + "\\InprocServer32", "", "/nonexistent/libGhost.so");
    reg.set(progIdKey("Test.NoExports") + "\\CLSID", "", wrongLib.str());
    // A library that exists and loads, but has no DllGetClassObject to ask for a class.
    reg.set(clsidKey(wrongLib) + "\\InprocServer32", "", (test::buildLibDir() / "libORVPlatform.so").string());
    reg.set(progIdKey("Test.NotInLib") + "\\CLSID", "", notInLib.str());
    // The component does export the entry point, but knows no class with this CLSID.
    reg.set(clsidKey(notInLib) + "\\InprocServer32", "", testComponent().string());
    // The CLSID is valid but gets no InprocServer32 key, so there is no library to load.
    reg.set(progIdKey("Test.NoServer") + "\\CLSID", "", guid("{0B6D3E0E-37B4-4B33-9E4B-3F7A8B1C2D14}").str());
    reg.set(progIdKey("Test.BadClsid") + "\\CLSID", "", "not a guid");

    struct Case {
        const char* progId;
        const char* inDescription;
    };
    // The second text names the cause and the ProgID must appear as well. For the empty ProgID
    // that second condition matches anything, so only "empty ProgID" is really tested. The
    // backslashes matter because a ProgID becomes part of a registry path, where a backslash
    // separates keys.
    const Case cases[] = {
        {"Nobody.clsNobody", "Nobody.clsNobody"},
        {"", "empty ProgID"},
        {"Bad\\\\Key", "Bad\\\\Key"},
        {"Test.BadClsid", "Test.BadClsid"},
        {"Test.NoServer", "not registered"},
        {"Test.Ghost", "libGhost.so"},  // the loader's own message names the file
        {"Test.NoExports", "DllGetClassObject"},
        {"Test.NotInLib", "is not in"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progId);
        test::expectError([&] { CreateObject(c.progId); }, vberr::CannotCreateObject,
                          AllOf(HasSubstr(c.inDescription), HasSubstr(c.progId)));
    }
    EXPECT_EQ(test::errorOf([&] { CreateObjectByClsid(ghost); }), vberr::CannotCreateObject);
}

TEST_F(ClassRegistryTest, ADamagedRegistryFileIsReportedNotTakenForAMissingClass) {
    // Opening the stream truncates the whole registry file, and the value written breaks off
    // inside its quotes. The error must name the file, since "class not registered" would send the
    // reader looking in the wrong place.
    fs::path file = settings::RegistryStore::current().path();
    { std::ofstream(file) << "[HKEY_CLASSES_ROOT\\ORVTest.clsEcho\\CLSID]\n@=\"{9C01F3BA\n"; }
    test::expectError([] { CreateObject("ORVTest.clsEcho"); }, vberr::InvalidCall, HasSubstr(file.string()));
    // The damaged file has to go, or the next test's SetUp would meet it when it registers the
    // component.
    fs::remove(file);
}

TEST_F(ClassRegistryTest, UnregisteringRemovesOnlyThisLibrarysEntries) {
    auto& reg = settings::RegistryStore::current();
    CreateObject("ORVTest.clsEcho");  // known to this process before its entries go
    unregisterLibrary(testComponent());
    EXPECT_EQ(test::errorOf([] { CreateObject("ORVTest.clsEcho"); }), vberr::CannotCreateObject);
    EXPECT_FALSE(reg.hasKey(progIdKey("ORVTest.clsEcho")));
    EXPECT_FALSE(reg.hasKey(clsidKey(kEcho)));
    // A registration that points at another copy of the library stays.
    reg.set(progIdKey("ORVTest.clsEcho") + "\\CLSID", "", kEcho.str());
    // Same file name in another directory: unregistering has to compare the whole path, or it
    // would remove this entry too.
    reg.set(clsidKey(kEcho) + "\\InprocServer32", "", "/elsewhere/libORVTestComponent.so");
    unregisterLibrary(testComponent());
    EXPECT_EQ(reg.get(clsidKey(kEcho) + "\\InprocServer32"), "/elsewhere/libORVTestComponent.so");
    // The entry pointing elsewhere is removed by hand, because unregisterLibrary leaves it alone
    // and clsEcho would otherwise still count as registered in the last check.
    reg.deleteKey(clsidKey(kEcho));
    reg.deleteKey(progIdKey("ORVTest.clsEcho"));
    // Unregistering takes out the library's other class as well, not just the one created above.
    EXPECT_EQ(test::errorOf([] { CreateObject("ORVTest.clsRotto"); }), vberr::CannotCreateObject);
    // Created before in this process, yet no longer registered.
    EXPECT_EQ(test::errorOf([] { CreateObjectByClsid(kEcho); }), vberr::CannotCreateObject);
}

// A class of the platform kind: found in-process, with no registry entry.
class clsInterno : public DispatchObject<clsInterno, IDispatch> {
public:
    // The description is built on the first call and kept in a static, so each caller gets a
    // reference to the same object for the life of the process.
    static const ClassInfo& classInfo() {
        static const ClassInfo info =
            Members<clsInterno>("clsInterno", "ORVTestInterno.clsInterno", guid("{5E1B1E6A-0000-4000-8000-00000000A001}"),
                                guid("{5E1B1E6A-0000-4000-8000-00000000A002}"))
                .method("Ciao", {}, VarType::String, [](clsInterno&, CallArgs&) { return Variant("ciao"); })
                .build();
        return info;
    }
};

// The missing registry key shows that creation can only come from the class entry registered in
// this process. Both routes are tried, the ProgID in another case and the CLSID.
TEST(BuiltinClasses, AreCreatedWithoutARegistryEntry) {
    ASSERT_TRUE(registerBuiltinClass(classEntry<clsInterno>()));
    EXPECT_FALSE(settings::RegistryStore::current().hasKey(progIdKey("ORVTestInterno.clsInterno")));
    EXPECT_EQ(call(Variant(CreateObject("orvtestinterno.CLSINTERNO")), "ciao").asString(), "ciao");
    EXPECT_EQ(call(Variant(CreateObjectByClsid(clsInterno::classInfo().clsid())), "Ciao").asString(), "ciao");
}

TEST(BuildComponents, AreAllRegisteredByTheTestHelper) {
    auto libs = test::registerBuiltComponents();
    // Paths are compared as text, so the component's path is first made absolute and normalized to
    // match the form the helper returns.
    EXPECT_NE(std::find(libs.begin(), libs.end(), fs::absolute(testComponent()).lexically_normal()), libs.end());
    // The platform library sits in the same directory but is no component: it lacks
    // DllGetClassObject, as the Test.NoExports case shows.
    for (const auto& lib : libs) EXPECT_NE(lib.filename(), "libORVPlatform.so");
    EXPECT_TRUE(CreateObject("ORVTest.clsEcho"));
}

}  // namespace
}  // namespace orv
