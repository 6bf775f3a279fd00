// The validation classes as data: one row per class with its ProgID, CLSID,
// the identity of its own interface (null where none is fixed) and its table
// or tables, in recordset-array order for a correlation. One implementation per
// kind serves every row; classEntries() hands the rows to the suite's module.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/guid.h"
#include "platform/com/module.h"

namespace orv::validation {

enum class ValidatorKind : uint8_t { Table, Correlation };

struct ValidatorClass {
    ValidatorKind kind;
    std::string_view progId;  // "ORVVAAnag.clsVaCO_CLIFOR"
    Guid clsid;
    Guid iid;                 // the class's own interface; the kind's interface answers it too
    std::string_view tables;  // "CO_VETTORI,CO_VETTORI_MEZ"
    bool numbersSites = false;  // also hands out the number of a new site (IclsVcSedi)
    bool sdk = false;           // also serves the stateless entry points (IclsVcSdk)
    bool numbersRecordSites = false;  // its whole-record check numbers the record's new sites

    std::string_view className() const { return progId.substr(progId.find('.') + 1); }
    std::vector<std::string> tableList() const;
};

std::span<const ValidatorClass> validatorClasses();

// One module entry per row, in row order.
std::vector<ClassEntry> classEntries();

// The member table and a new instance of the class in row `row` (validators.cpp).
const ClassInfo& validatorInfo(size_t row);
Ref<IUnknown> newValidator(size_t row);

}  // namespace orv::validation
