#include "tests/support/statement_faults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "suite/interfaces/database_service.h"

namespace orv::test {
namespace {

void failAt(Variant& transaction, int32_t k) {
    std::vector<Variant> args{Variant(k)};
    call(transaction, "FailStatement", args);
}

}  // namespace

FaultRuns failEachStatement(Variant& transaction, const FaultedWrite& w) {
    FaultRuns runs;
    for (int32_t k = 1; k <= w.maxStatements && runs.clean < w.cleanRuns; ++k) {
        SCOPED_TRACE("statement " + std::to_string(k));
        w.prepare();
        auto service = CreateObjectAs<IclsDB>("ORVDB.clsDB");
        int32_t modo = service->ApriCn(transaction, "");
        failAt(transaction, k);
        const bool failed = w.write();
        failAt(transaction, 0);
        EXPECT_EQ(vb::CLng(getProperty(transaction, "LivelloApertura")), 1);  // only the test's own open remains
        service->ChiudiCn(transaction, modo);
        EXPECT_FALSE(vb::CBool(getProperty(transaction, "ConnessioneAperta")));
        EXPECT_FALSE(vb::CBool(getProperty(transaction, "TransazioneAperta")));
        w.check(failed);
        if (failed) {
            ++runs.failed;
            runs.clean = 0;
        } else {
            ++runs.clean;
        }
    }
    EXPECT_GE(runs.clean, w.cleanRuns) << "the write still failed at statement " << w.maxStatements;
    return runs;
}

}  // namespace orv::test
