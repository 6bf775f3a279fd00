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

#include "platform/forms/field_wrapper.h"

namespace orv::maintenance {

// The page of a field that sits in the form's header frame, shown whatever page is chosen.
inline constexpr int kHeader = -1;

struct FieldSpec {
    forms::WrapperKind kind;
    std::string_view control;  // "txtcod_iva": its wrapper is "cv" + control
    std::string_view column;   // the bound column of the master table; empty for a field not bound
    std::string_view caption;  // the label beside it
    int32_t maxLength = 0;     // text fields
    int page = 0;              // tab page; kHeader: the header frame above the tab control
    // A lookup field: the column of the record a called program returns that fills it.
    std::string_view lookupColumn = {};
    // A captioned frame inside the page that holds the field; the first field naming it creates it.
    std::string_view frame = {};
};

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
    std::span<const FieldSpec> fields;
    std::string_view keyField;    // "txtcod_iva"
    std::string_view focusField;  // "txtdes_iva"
    std::span<const ModuleRule> modules;
};

}  // namespace orv::maintenance
