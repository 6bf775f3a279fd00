// What makes one maintenance form: its names (form, caption, component,
// business correlation, validation class, master table), its header frame
// and tab pages, its fields in form order (each a control with its wrapper, bound or not to a
// column of the master table), its key field and the field that takes the
// focus when the key closes, and the application modules that hide fields or
// pages when the company lacks them. The framework reads nothing else.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "forms/fields/field.h"

namespace orv::maintenance {

// Controls (fields or "page:<n>") hidden when none of the modules is active.
struct ModuleRule {
    std::string_view modules;  // "REGIVA" or "A|B|C"
    std::span<const std::string_view> hides;
};

struct MaintenanceDescriptor {
    std::string_view formName;       // "frmURIva"
    std::string_view caption;        // " Codici IVA"
    std::string_view component;      // "ORVURIva.clsUrIva": NomeComponente, error sources
    std::string_view macroFormName;  // "ORVURIva.frmUrIva"
    std::string_view correlation;    // "ORVBGIva.clsCrIva"
    std::string_view validator;      // "ORVVAIva.clsVcIva"
    std::string_view table;          // "CA_IVA"
    std::string_view headerFrame;    // "fraGestione": the frame above the tab control that holds the header fields
    std::string_view tabControl;     // "tabCodiciIVA"
    std::span<const std::string_view> pages;
    std::span<const fields::Field> fields;  // in form order; their rows carry no places: the framework lays them out
    std::string_view keyField;    // "txtcod_iva"
    std::string_view focusField;  // "txtdes_iva"
    std::span<const ModuleRule> modules;
};

}  // namespace orv::maintenance
