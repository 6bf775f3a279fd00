// A validation class for the template tests: it records every check it is
// asked for (name and the key of the row the clone stands on), returns the
// error entries, warnings, defaults and failures a test scripts, and is the
// carriers' validation class in this whole test program from its start (the
// object cache keeps the first instance it made, so it cannot change later).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/com_error.h"
#include "platform/com/dispatch.h"
#include "tests/support/error_lists.h"

namespace orv::test {

// One error entry as a check returns it.
struct CheckError {
    int32_t number;
    std::string text;
};

// Lists through the suite's utilities, as the components build them.
void addError(Variant& list, int32_t number, const std::string& text, const std::string& source = "test");
void addWarning(Variant& list, const std::string& text);

struct ValidatorScript {
    std::vector<std::string> log;                            // "ValidaRiga V1", "ValidaRecord", ...
    std::map<std::string, CheckError> errors;                // check name -> one entry it returns
    std::map<std::string, std::string> warnings;             // check name -> warning text it adds
    std::map<std::string, ComError> raises;                  // check name -> failure it raises
    std::optional<Variant> returns;                          // a value every check returns instead
    Variant defaults;                                        // what ValoriDefault answers

    static ValidatorScript& current();
    void reset() { *this = ValidatorScript{}; }
};

}  // namespace orv::test
