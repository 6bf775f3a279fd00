// The macro activator ORVVBAIdeManager.clsVBA_Activator and the two objects
// the shell hands the forms for macros: the macro system ORVSystem.clsVbaSystem
// (its IDE-mode flag and EditorConsentito, whether it allows the macro
// editor) and the macro descriptor ORVSystem.clsVbaGest (the
// project's name, the form and macro class it is attached to, a
// personalisation code, the component, and Libreria: the absolute path of the
// project's shared library). The activator attaches a project to a binding
// object: it loads the library (dlopen, once per process; never unloaded, as
// objects of the project may outlive it), checks the versioned entry point
// (macro_project.h), connects the project to the binding object's events and
// sets the binding object's Connected and Macros. A library that does not
// load, lacks its entry point or has another version is reported through the
// answer source and leaves Connected False. The editor, the debug attach and
// the macro list have no counterpart here: the activator records those calls
// (Chiamate) and does nothing else.
#pragma once

#include <vector>

#include "platform/com/module.h"

namespace orv::macro {

std::vector<ClassEntry> classEntries();

}  // namespace orv::macro
