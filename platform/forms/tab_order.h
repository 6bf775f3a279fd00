// The tab order a form's design gives its controls: each control's TabIndex
// in the order a reader sees them drawn. The controls of one container go top
// to bottom and, on one row, left to right; the controls a frame or a tab
// page holds come right after the frame or the tab control that holds them,
// a tab control's pages in their order. A front end's Tab key visits, in
// TabIndex order, the controls that are tab stops and can take the focus.
#pragma once

#include "platform/forms/form.h"

namespace orv::forms {

// Numbers every control of `form` from 0 in drawn order.
void setDrawnTabOrder(Form& form);

}  // namespace orv::forms
