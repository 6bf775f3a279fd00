// Shared set-up of the number-service tests: the counter tables on a fresh
// database of either engine, a transaction object and the database service,
// and late-bound calls of the three services by ProgID.
#pragma once

#include <string>
#include <vector>

#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "tests/support/db_fixture.h"

namespace orv::test {

class Numbering : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure()) return;
        createTables({"CA_PROGNUM", "CO_PROGNUM"});
        tx_ = newTransaction();
        db_ = newService();
        ca_ = Variant(CreateObject("ORVBGProgr.clsBtCA_PROGNUM"));
        co_ = Variant(CreateObject("ORVBGProgr.clsBtCO_PROGNUM"));
        dic_ = Variant(CreateObject("ORVBGProgr.clsCrProgrDicInt"));
    }

    // The subject-code service as the subjects table object calls it: eight
    // arguments, the error list by reference, the size a number or Null.
    std::string caNext(const std::string& counter, const std::string& value, Variant size = Variant(Null{})) {
        std::vector<Variant> a{Variant(counter),      Variant("cod_anagra"), Variant(value), Variant::byRef(tx_),
                               Variant::byRef(errs_), size,                  Variant(int32_t{0})};
        return call(ca_, "ProssimoNumero", a).asString();
    }
    // The row-number service as the declarations table object calls it.
    int32_t coNext(const std::string& counter, int32_t current = 0) {
        std::vector<Variant> a{Variant(counter), Variant(current), Variant::byRef(tx_), Variant::byRef(errs_),
                               Variant(int32_t{0})};
        return call(co_, "ProssimoNumero", a).asLong();
    }
    // The declaration numbers, keyed by [kind, year].
    int32_t dicNext(Variant kind, Variant year, int32_t current = 0) {
        SafeArray key(0, 1);
        key.at(0) = std::move(kind);
        key.at(1) = std::move(year);
        std::vector<Variant> a{Variant(std::move(key)), Variant(current), Variant::byRef(tx_), Variant::byRef(errs_),
                               Variant(int32_t{0})};
        return call(dic_, "NumeroDichiarazione", a).asLong();
    }
    Variant dbCall(std::string_view member, std::vector<Variant> args = {}) {
        std::vector<Variant> all{Variant::byRef(tx_)};
        for (auto& a : args) all.push_back(std::move(a));
        return call(db_, member, all);
    }
    // The error list as the utilities build it: attributes along the first
    // dimension (0 number, 1 text, 2 source), entries along the second.
    int32_t errorCount() const {
        const Variant& l = errs_.deref();
        return l.isArray() && l.asArray().dims() == 2 ? l.asArray().bounds()[1].count : 0;
    }
    Variant errorAttribute(int32_t entry, int32_t attribute) const {
        const SafeArray& a = errs_.deref().asArray();
        return a.at(a.bounds()[0].lower + attribute, a.bounds()[1].lower + entry);
    }
    static constexpr int32_t kNumber = 0, kText = 1, kSource = 2;
    // The last number recorded for a counter (Null when it has no row).
    Variant lastNumber(const std::string& table, const std::string& counter) {
        return scalar("SELECT num_ultimo FROM " + table + " WHERE cod_prognum = ?", {Variant(counter)});
    }

    Variant tx_, db_, ca_, co_, dic_, errs_;
};

}  // namespace orv::test
