// Proving a write all or nothing: failEachStatement runs it once for every
// statement it makes, with that statement failing as the engine would fail it
// (the transaction object's FailStatement hook). Each run is one connection of
// the database service opened by the test, so the count covers every statement
// of the write, and a run must leave only that connection open and no
// transaction. The loop ends when `cleanRuns` runs in a row reported no failure:
// the failing statement lay past the write's last one (or was one whose failure
// a service absorbs). It fails the test when `maxStatements` is reached first.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/com/variant.h"

namespace orv::test {

struct FaultedWrite {
    std::function<void()> prepare = [] {};   // before the count starts: tables, records, objects
    std::function<bool()> write;             // the write; true when it reported a failure
    std::function<void(bool failed)> check;  // the outcome of the run, the hook disarmed
    int cleanRuns = 20;
    int32_t maxStatements = 400;
};

struct FaultRuns {
    int failed = 0;  // runs that reported a failure
    int clean = 0;   // runs that did not, in a row at the end
};

FaultRuns failEachStatement(Variant& transaction, const FaultedWrite& w);

}  // namespace orv::test
