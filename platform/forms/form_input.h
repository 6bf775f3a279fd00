// Input from a front end, in the terms of the form's description: type a
// text, click, tick, choose a list item, select a tab page, move the focus,
// click or choose a toolbar tool, ask for the toolbar's customisation, close
// the window, answer the open message box. apply() checks the whole input
// first: a control that does not exist, a value the control refuses (a text
// longer than its maximum, an index out of range), a control that is
// disabled, hidden or locked, a disabled or unloaded form, or any input but
// the answer while a message box is open is refused with error 5 and a text
// saying why, and nothing has changed. A control that takes the focus first
// validates the one that loses it (error 380 when that one refuses).
#pragma once

#include <string>

#include "platform/com/variant.h"
#include "platform/forms/form.h"
#include "platform/forms/json.h"

namespace orv::forms {

struct Input {
    std::string op;       // text, click, tick, choose, tab, focus, tool, toolChoose, customize, close, answer
    std::string control;  // the control's name (the toolbar's for the tool operations)
    std::string band, tool;
    Variant value;        // text, tick value, list index, page, answer, a grid cell's value
    std::string column;   // a grid cell's column
    int32_t row = 0;      // a grid cell's row, from 1

    // {"input":"text","control":"txtNome","value":"Rossi"} and the like; error 5 for a line that is not one.
    static Input fromJson(const Json& j);
    Json toJson() const;
};

void apply(Form& form, const Input& in);

// The answer an "answer" input gives to the open message box; error 5 when
// none is open or the value is not one of its buttons.
Variant answerOf(const Input& in);

}  // namespace orv::forms
