// The object cache, created by ProgID as the business objects make it: one
// shared instance per ProgID (any case) and thread, and a clear 429 for a
// ProgID that cannot be created.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "suite/cache/object_cache.h"
#include "tests/support/components.h"
#include "tests/support/expect_error.h"

namespace orv::test {
namespace {

class ObjectCache : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerBuiltComponents(); }
    static Variant cache() {
        Variant factory(CreateObject("ORVObjectCache.clsObjectCacheFactory"));
        return call(factory, "GetObjectCache");
    }
    static Variant instance(const Variant& c, const char* progId) {
        std::vector<Variant> args{Variant(progId)};
        return call(c, "GetInstance", args);
    }
};

TEST_F(ObjectCache, HandsOutOneInstancePerProgIdWhateverItsCase) {
    Variant c = cache();
    Variant a = instance(c, "ORVObjectParam.clsParametriManager");
    Variant b = instance(cache(), "orvobjectparam.CLSPARAMETRIMANAGER");  // a second factory, the same cache
    EXPECT_EQ(identity(a.asUnknown().get()), identity(b.asUnknown().get()));
    EXPECT_NE(identity(a.asUnknown().get()), identity(instance(c, "ORVSystem.clsInfoSystem").asUnknown().get()));

    // The shared instance carries what one holder stored to the other.
    std::vector<Variant> put{Variant("Par_GestCRM"), Variant("1")};
    call(a, "ImpostaValore", put);
    std::vector<Variant> key{Variant("par_gestcrm")};
    EXPECT_EQ(call(b, "Valore", key).asString(), "1");

    auto typed = require<IclsObjectCache>(c.asUnknown());
    EXPECT_EQ(identity(typed->GetInstance("ORVObjectParam.clsParametriManager").get()), identity(a.asUnknown().get()));
}

TEST_F(ObjectCache, EachThreadGetsItsOwnInstance) {
    Variant c = cache();
    const void* here = identity(instance(c, "ORVSystem.clsInfoSystem").asUnknown().get());
    const void* there = nullptr;
    const void* thereAgain = nullptr;
    std::thread t([&] {
        Variant mine = instance(c, "ORVSystem.clsInfoSystem");
        there = identity(mine.asUnknown().get());
        thereAgain = identity(instance(c, "ORVSYSTEM.clsInfoSystem").asUnknown().get());
    });
    t.join();
    EXPECT_NE(here, there);
    EXPECT_EQ(there, thereAgain);
}

TEST_F(ObjectCache, AProgIdThatCannotBeCreatedRaises429NamingIt) {
    Variant c = cache();
    expectError([&] { instance(c, "ORVNessuno.clsInesistente"); }, 429,
                ::testing::HasSubstr("ORVNessuno.clsInesistente"));
    // Nothing was cached: the next ask fails again rather than answering Nothing.
    EXPECT_THROW(instance(c, "ORVNessuno.clsInesistente"), ComError);
}

}  // namespace
}  // namespace orv::test
