// The plug-in manager on both engines, created by ProgID: with no class or no
// plug-in registered the hooks do nothing; a plug-in listed in SY_PLUGIN for
// the registered class (a real one, from libORVTestComponent.so) receives
// every hook with the caller's variables, so its warning, its error and its
// change to a recordset reach the caller; a plug-in that cannot be created
// raises a clear error; the object cache gives every caller its own manager.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "platform/com/safe_array.h"
#include "suite/interfaces/plugin_hooks.h"
#include "tests/support/db_fixture.h"
#include "tests/support/expect_error.h"

namespace orv::test {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

using plugins::IclsPlugInManager;

constexpr const char* kClasse = "ORVBGAnag.clsCrAnagrafiche";
constexpr int32_t kPlugInWarning = 7001;  // numbers the test plug-in uses
constexpr int32_t kPlugInErrore = 7002;

// An error or warning list's entry count and the numbers it holds.
std::vector<int32_t> numbersOf(const Variant& list) {
    std::vector<int32_t> out;
    if (!list.isArray()) return out;
    const SafeArray& a = list.asArray();
    for (int32_t j = a.lbound(2); j <= a.ubound(2); ++j) out.push_back(a.at(0, j).asLong());
    return out;
}

class PlugInManager : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure()) return;
        createTables({"SY_PLUGIN"});
        tr_ = newTransaction();
        info_ = Variant(CreateObject("ORVSystem.clsInfoSystem"));
        bag_ = Variant(CreateObject("ORVObjectParam.clsParametriManager"));
        manager_ = Variant(CreateObject(plugins::kManagerProgId));
        typed_ = require<IclsPlugInManager>(manager_.asUnknown());
    }
    void listPlugIn(const char* classe, int32_t order, const char* plugin) {
        raw().execute("INSERT INTO SY_PLUGIN (cod_classe, prg_plugin, cod_plugin) VALUES (?, ?, ?)",
                      std::vector<Variant>{Variant(classe), Variant(order), Variant(plugin)});
    }
    void beforeSave(Variant& errori, Variant& warning) {
        Variant recordsets(SafeArray(0, 0)), gestVal, lista(CreateObject("ORVEventiQ5T.clsListaEventi"));
        typed_->PrimaDiSalva(tr_, info_, recordsets, false, 0x800, errori, warning, gestVal, true, bag_, lista);
    }
    std::string calls() {
        std::vector<Variant> key{Variant("PlugInChiamate")};
        Variant v = call(bag_, "Valore", key);
        return v.isEmpty() ? std::string() : v.asString();
    }
    Variant tr_, info_, bag_, manager_;
    Ref<IclsPlugInManager> typed_;
};

TEST_P(PlugInManager, WithoutARegisteredClassOrPlugInTheHooksDoNothing) {
    Variant errori, warning;
    beforeSave(errori, warning);  // no class registered: the table is not even read
    typed_->RegistraClasse(kClasse);
    listPlugIn("ORVBGAnag.clsCrCliFor", 1, "ORVTest.clsPlugIn");  // another class's plug-in
    beforeSave(errori, warning);
    EXPECT_TRUE(warning.isEmpty());
    EXPECT_TRUE(errori.isEmpty());
    EXPECT_EQ(calls(), "");
}

TEST_P(PlugInManager, ARegisteredPlugInAddsAWarningBeforeSaveThatTheCallerSees) {
    listPlugIn("orvbganag.CLSCRANAGRAFICHE", 1, "ORVTest.clsPlugIn");  // ProgIDs compare without regard to case
    typed_->RegistraClasse(kClasse);
    EXPECT_EQ(typed_->ClasseRegistrata(), kClasse);

    Variant errori, warning;
    beforeSave(errori, warning);
    EXPECT_EQ(numbersOf(warning), std::vector<int32_t>{kPlugInWarning});
    EXPECT_TRUE(errori.isEmpty());

    // Late-bound, as the correlations call it: the warning joins the caller's list.
    Variant recordsets(SafeArray(0, 0)), gestVal, lista(CreateObject("ORVEventiQ5T.clsListaEventi"));
    std::vector<Variant> args{Variant::byRef(tr_),     Variant::byRef(info_),   Variant::byRef(recordsets),
                              Variant(false),          Variant(int32_t{0x800}), Variant::byRef(errori),
                              Variant::byRef(warning), Variant::byRef(gestVal), Variant(true),
                              Variant::byRef(bag_),    Variant::byRef(lista)};
    call(manager_, "PrimaDiSalva", args);
    EXPECT_EQ(numbersOf(warning), (std::vector<int32_t>{kPlugInWarning, kPlugInWarning}));

    // Lists a caller left out reach the plug-in as left out.
    std::vector<Variant> fewer{Variant::byRef(tr_), Variant::byRef(info_), Variant::byRef(recordsets)};
    call(manager_, "PrimaDiSalva", fewer);
    EXPECT_EQ(numbersOf(warning).size(), 2u);
}

TEST_P(PlugInManager, EveryHookReachesEachPlugInInOrderWithTheCallersVariables) {
    listPlugIn(kClasse, 2, "ORVTest.clsPlugIn");
    listPlugIn(kClasse, 1, "ORVTest.clsPlugIn");
    typed_->RegistraClasse(kClasse);

    Variant chiavi(SafeArray(0, 0)), errori, warning, gestVal, lista(CreateObject("ORVEventiQ5T.clsListaEventi"));
    auto rs = ado::Recordset::create();
    rs->Fields().Append("des_nota", ado::DataType::VarWChar, 40);
    rs->Open();
    rs->AddNew();
    SafeArray entries(0, 0);
    entries.at(0) = Variant(rs);
    Variant recordsets(std::move(entries));

    typed_->PrimaDiLeggi(tr_, info_, chiavi, errori, warning, true, bag_, false);
    typed_->DopoLeggi(tr_, info_, chiavi, recordsets, errori, warning, true, bag_, false);
    typed_->PrimaDiNuovo(tr_, info_, errori, warning, true, bag_, true);
    typed_->DopoNuovo(tr_, info_, recordsets, errori, warning, true, bag_, true);
    typed_->PrimaDiSalva(tr_, info_, recordsets, false, 0x800, errori, warning, gestVal, true, bag_, lista);
    typed_->DopoSalva(tr_, info_, recordsets, false, 0x800, errori, warning, gestVal, true, bag_, lista);
    typed_->PrimaDiCancella(tr_, info_, recordsets, false, errori, warning, true, bag_, lista);
    typed_->DopoCancella(tr_, info_, recordsets, false, errori, warning, true, bag_, lista);

    EXPECT_EQ(calls(),
              "PrimaDiLeggi|PrimaDiLeggi|DopoLeggi|DopoLeggi|PrimaDiNuovo|PrimaDiNuovo|DopoNuovo|DopoNuovo|"
              "PrimaDiSalva|PrimaDiSalva|DopoSalva|DopoSalva|PrimaDiCancella|PrimaDiCancella|DopoCancella|"
              "DopoCancella");
    EXPECT_EQ(numbersOf(warning), (std::vector<int32_t>{kPlugInWarning, kPlugInWarning}));
    EXPECT_EQ(numbersOf(errori), (std::vector<int32_t>{kPlugInErrore, kPlugInErrore}));
    EXPECT_EQ(rs->Fields(Variant("des_nota")).Value().asString(), "dal plug-in");
}

TEST_P(PlugInManager, APlugInThatCannotBeCreatedRaisesNamingItAndTheClass) {
    listPlugIn(kClasse, 1, "ORVTest.clsNonEsiste");
    typed_->RegistraClasse(kClasse);
    Variant errori, warning;
    expectError([&] { beforeSave(errori, warning); }, vberr::CannotCreateObject,
                AllOf(HasSubstr("ORVTest.clsNonEsiste"), HasSubstr(kClasse)));
    // A plug-in whose constructor fails is refused the same way.
    listPlugIn("ORVBGAnag.clsCrVettori", 1, "ORVTest.clsRotto");
    typed_->RegistraClasse("ORVBGAnag.clsCrVettori");
    expectError([&] { beforeSave(errori, warning); }, vberr::CannotCreateObject, HasSubstr("construction refused"));
}

TEST_P(PlugInManager, TheObjectCacheGivesEachCorrelationAManagerOfItsOwn) {
    listPlugIn(kClasse, 1, "ORVTest.clsPlugIn");
    Variant factory(CreateObject("ORVObjectCache.clsObjectCacheFactory"));
    Variant cache = call(factory, "GetObjectCache");
    std::vector<Variant> progId{Variant(plugins::kManagerProgId)};
    auto first = require<IclsPlugInManager>(call(cache, "GetInstance", progId).asUnknown());
    auto second = require<IclsPlugInManager>(call(cache, "GetInstance", progId).asUnknown());
    ASSERT_NE(first.get(), second.get());
    first->RegistraClasse(kClasse);
    second->RegistraClasse("ORVBGAnag.clsCrCliFor");  // e.g. a correlation built inside another one

    typed_ = first;  // the first keeps its class and its plug-in
    Variant errori, warning;
    beforeSave(errori, warning);
    EXPECT_EQ(numbersOf(warning), std::vector<int32_t>{kPlugInWarning});
}

INSTANTIATE_TEST_SUITE_P(Engines, PlugInManager, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
