// The event interface __clsVBIva of the VAT-code macro binding, as data: the
// 62 events (the 34 control events, generated from the 17 kinds, and the 28
// form-level events) with their DISPIDs and parameters, and the relay table
// that maps each wrapper event (wrapper kind, wrapper event number) to its
// macro event. Everything the binding object raises is read from here.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/forms/field_wrapper.h"

namespace orv::vatcodes {

struct MacroParam {
    std::string name;
    bool byRef = false;
};

struct MacroEventInfo {
    DispId id = 0;
    std::string name;
    std::vector<MacroParam> params;
    int cancel = -1;        // the position of the cancel flag; -1 for none
    bool veto = false;      // a macro that raises cancels the step (the steps that write or print)
    DispId raiserId = kDispIdUnknown;  // the raiser's DISPID on _clsVBIva, where the type library fixes one
};

// The 62 events in DISPID order (element i has DISPID i + 1).
const std::vector<MacroEventInfo>& macroEvents();
const MacroEventInfo& macroEvent(DispId id);
// The member table of __clsVBIva, for the event source.
const ClassInfo& macroEventInfo();

// The relay of one wrapper event: the macro event it becomes and how many of
// its leading arguments go by value (copied; the others are the wrapper's own variables).
struct Relay {
    DispId macroId = 0;
    int byValue = 0;
};
// nullptr for a wrapper event that is not a macro event (the wrapper's ordinary events).
const Relay* relayOf(forms::WrapperKind kind, DispId wrapperEvent);

// A field of the form the binding knows: control name and kind from the
// form's field catalogue, and its macro name.
struct MacroField {
    std::string_view control, macroName;
    forms::WrapperKind kind;
};
inline constexpr size_t kMacroFieldCount = 46;
extern const std::array<MacroField, kMacroFieldCount> kMacroFields;

}  // namespace orv::vatcodes
