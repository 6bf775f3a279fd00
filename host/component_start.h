// Opening a component's form as the suite's shell does. A form's ProgID gives
// the form itself; a user component's entry class (IUserObject) is started
// over the company database with the session's services: on the keys given,
// else on a new record, for the menu sub-item given, else for the sub-item of
// SY_SUBVOCE that opens that component, with the macro project of
// ORV_MACRO_LIBRARY attached when that names one, the processing kind of the
// sub-item's SY_SUBVOCE row, and the shell as its caller (shell_callback.h).
// A print/processing entry (IUserStampaElabBKG) is started with the run
// options of its sub-item.
#pragma once

#include <span>
#include <string>

#include "platform/com/variant.h"
#include "platform/forms/form.h"

namespace orv::host {

// True when `object` is a user component's entry class (a maintenance entry
// with its UserForm, or a print/processing entry).
bool isUserComponent(const Variant& object);

// True when `object` is a print/processing entry, which opens on no record's keys.
bool isPrintEntry(const Variant& object);

// Starts the entry class `entry` of `progId` and gives its form; `libraries`
// receives the services it was started with, which live as long as the form.
// A print/processing entry ignores `keys`.
Ref<forms::Form> startUserComponent(Variant& entry, const std::string& progId, std::string subVoce,
                                    std::span<const std::string> keys, Variant& libraries);

}  // namespace orv::host
