// One row of a form's field table: a control as the window shows it (its
// kind, its container and page, its place, its caption) and, for a field,
// what its wrapper is given (short name, hint, key or column, value list,
// text kind, length, lookup). Every form of the deliverables declares its
// controls as such rows; forms/fields/builder.h makes the controls and the
// wrappers from them. A row with an empty geometry is placed by the form's
// own layout (the maintenance framework lays such fields out in rows).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/forms/control.h"
#include "platform/forms/field_wrapper.h"
#include "suite/interfaces/control_key.h"

namespace orv::fields {

// What the control is.
enum class Kind : uint8_t { Label, Text, Check, Combo, Frame, Button, Grid };

// What a text field holds: it decides the data type, digits and format flags its wrapper is given.
// Code: a code with zero fill; Description: the read-only name decoded beside a code.
enum class Text : uint8_t { None, Plain, Code, Year, Date, Percent, Amount, Description };

// The page of a field that stands in the form's header frame, shown whatever page is chosen.
inline constexpr int8_t kHeader = -1;
// NumeroTab as the row's own page.
inline constexpr int8_t kOwnPage = INT8_MIN;

// The table a code looks up and the column it returns and filters on.
struct Lookup {
    std::string_view table, column;
    bool empty() const noexcept { return table.empty() && column.empty(); }
};

struct Field {
    std::string_view control;  // "txtcod_iva": its wrapper is "cv" + control
    Kind kind;
    int8_t page = 0;                   // tab page; kHeader: the header frame above the tab control
    std::string_view container = {};   // the frame that holds it; empty: the page
    forms::Geometry at = {};           // twips inside its container; empty: placed by the form's layout
    std::string_view caption = {};     // what the window shows: a label's, check box's, frame's or button's text
    bool border = true;                // a frame's border
    std::string_view label = {};       // the wrapper's short name (Etichetta, DescrizioneCampo)
    std::string_view hint = {};        // the wrapper's tool tip
    std::string_view key = {};         // the parameter key or bound column it is registered under; empty: not registered
    std::string_view column = {};      // NomeCampo of a row not registered under it (a description box)
    int32_t list = 0;                  // a combo's indicator list
    Text text = Text::None;
    int16_t length = 0;                // a text field's length; 0 not set
    Lookup lookup = {};
    std::string_view zeroFill = {};    // the domain of a code's zero fill
    bool related = false;              // the code opens its related program
    bool listOption = false;           // a combo's OpzioneLista
    int8_t numeroTab = kOwnPage;       // the page its wrapper reports as its own
    std::string_view captionOf = {};   // a label wrapper: the field it captions
    bool associated = false;           // a label wrapper: CampoAssociato is that field
    bool enabled = true, visible = true;  // as the set-up leaves it
    std::string_view modules = {};     // "" never gated; "A|B" offered when one is active
    // Position in the form's wrapper creation order when it is not the table's; a table gives it on
    // every wrapped row or on none.
    int8_t order = -1;

    constexpr bool registered() const noexcept { return !key.empty(); }
    constexpr std::string_view nomeCampo() const noexcept { return key.empty() ? column : key; }
    constexpr int16_t tab() const noexcept { return numeroTab == kOwnPage ? page : numeroTab; }
    // Every text, check and combo box has a wrapper; a label only when it captions a field.
    constexpr bool hasWrapper() const noexcept {
        return kind == Kind::Text || kind == Kind::Check || kind == Kind::Combo || (kind == Kind::Label && !captionOf.empty());
    }
    constexpr bool placed() const noexcept { return at.width != 0 || at.height != 0; }
};

// The wrapper class of a control kind (a label's for any control without one).
constexpr forms::WrapperKind wrapperKind(Kind k) {
    switch (k) {
    case Kind::Text: return forms::WrapperKind::Edit;
    case Kind::Check: return forms::WrapperKind::Check;
    case Kind::Combo: return forms::WrapperKind::Combo;
    default: return forms::WrapperKind::Label;
    }
}

// Whether the registered rows, in wrapper creation order, carry the keys of a job's controls bag in its order.
constexpr bool registersInOrder(std::span<const Field> rows, std::span<const ControlKey> keys) {
    size_t n = 0;
    for (const Field& f : rows) n += f.registered() ? 1 : 0;
    if (n != keys.size()) return false;
    for (const Field& f : rows) {
        if (!f.registered()) continue;
        size_t slot = 0;
        for (const Field& g : rows)
            if (g.registered() && (g.order < f.order || (g.order == f.order && &g < &f))) ++slot;
        if (keys[slot].key != f.key) return false;
    }
    return true;
}

// The row of a control; nullptr when the table has none.
constexpr const Field* find(std::span<const Field> rows, std::string_view control) {
    for (const Field& f : rows)
        if (f.control == control) return &f;
    return nullptr;
}

}  // namespace orv::fields
