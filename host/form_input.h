// The input lines of `orvhost form` beyond the form model's own: a field's
// lookup, {"input":"lookup","control":"txtcod_iva_vent"}, opens the search
// list of the field bound to that text box (the form's wrapper of that name,
// with its lookup enabled) as the user's lookup key does: the focus moves to
// the field, the list opens as a message box of kind "lookup", and the
// answer line picks a row by its number (0 for none). Every other line goes
// to the form session unchanged. The lookup is refused with error 5 before
// anything changes when a message box is open, the form is not loaded or
// disabled, or the control is missing, no text box, hidden, disabled, locked
// or without a lookup; its answer is the change feed like any other line.
#pragma once

#include <string>
#include <string_view>

#include "platform/forms/form_session.h"

namespace orv::host {

class FormInput {
public:
    explicit FormInput(forms::FormSession& session) : session_(session) {}

    // Runs one input line; gives the line to answer with.
    std::string line(std::string_view text);
    // Whether any line, the session's or the lookup's, was refused.
    bool refusedAny() const noexcept { return refused_ || session_.refusedAny(); }

private:
    void lookup(const std::string& control);

    forms::FormSession& session_;
    bool refused_ = false;
};

}  // namespace orv::host
