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
// A grid cell, {"input":"cell","control":"cvdetMultiAzi","row":1,
// "column":"flg_flag","value":"0"}, is edited as the user edits it: the row
// becomes the grid's current row, the column takes the value and the grid
// raises its column event; refused the same way, and for a control that is
// no grid, a row or column the grid lacks, or a row the grid shows for
// reading only (its second recordset, before it has a data source).
#pragma once

#include <string>
#include <string_view>

#include "platform/forms/form_input.h"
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
    void cell(const forms::Input& in);

    forms::FormSession& session_;
    bool refused_ = false;
};

}  // namespace orv::host
