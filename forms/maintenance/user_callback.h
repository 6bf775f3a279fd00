// The suite's IUserCallback as its own object: what a form hands a program it
// starts as that program's caller. Its members are the interface's 21, in
// the interface's order, each taking the interface's number of arguments;
// a call reaches the form's member of the same name prefixed with
// "IUserCallback_", so the callback's `Salva` or `Inizializza` never meets the
// form's own member of that name.
#pragma once

#include "platform/com/dispatch.h"

namespace orv::maintenance {

inline constexpr std::string_view kUserCallbackPrefix = "IUserCallback_";

// A new callback over `form`; it holds a reference to the form.
Variant userCallback(IDispatch& form);

}  // namespace orv::maintenance
