// The interface of a macro project: a shared library, built on its own, that
// the macro activator loads with dlopen and attaches to a form's macro binding
// object. The library exports one C function, orv_macro_entry, which returns
// the entry below; the activator refuses an entry of another version. The
// project then receives every macro event of the form, synchronously, with
// the event's arguments as the form raised them: a by-reference argument is
// a slot of the raiser's own variable (assign through Variant::assign, or
// deref() to read), so a Pre event's cancel flag set to True vetoes the step.
// An exception a project lets out of Event is reported through the form's
// message source; it never reaches the form.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/dispatch.h"

namespace orv::macro {

inline constexpr uint32_t kMacroApiVersion = 1;
inline constexpr const char* kMacroEntryName = "orv_macro_entry";

// One raised event: its DISPID and name on the binding object's event
// interface, and its arguments in declaration order.
struct MacroEvent {
    DispId dispId;
    std::string_view name;
    std::span<Variant> args;
};

class MacroProject {
public:
    virtual ~MacroProject() = default;
    // The names of the macros the project offers (the binding object's Macros).
    virtual std::vector<std::string> Macros() const = 0;
    // The binding object, for the project's calls back (fields, services); it
    // outlives the project, which must not keep a counted reference to it.
    virtual void Attach(IDispatch& host) { (void)host; }
    virtual void Event(const MacroEvent& e) = 0;
    // The form closes: no further event comes.
    virtual void Detach() {}
};

struct MacroEntry {
    uint32_t version;  // kMacroApiVersion
    std::unique_ptr<MacroProject> (*create)();
};

using MacroEntryFn = const MacroEntry* (*)();

}  // namespace orv::macro
