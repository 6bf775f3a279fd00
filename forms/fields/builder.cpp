/*
 * Turns the rows of a field table into controls on a form and into wrappers bound to those
 * controls. The two stages meet only through the control's name: addControls creates and places
 * the controls, and prepareWrapper later finds each one with form.control, so the controls have to
 * exist first. wrapperOrder gives the sequence in which a form should make its wrappers, which can
 * differ from the table's. For each row makeWrapper picks the class, hands over the services and
 * binds, and a form can also take those steps separately.
 */
#include "forms/fields/builder.h"

#include <algorithm>

#include "platform/com/dispatch.h"

namespace orv::fields {

using namespace orv::forms;

// Creates the control by kind, then applies what the kinds share. A caption is used for labels,
// check boxes, frames and buttons; on a text or combo row it has no effect here.
Control& addControl(Form& form, Control* in, int page, const Field& row, const MakeOther& other) {
    const std::string name(row.control), caption(row.caption);
    Control* c = nullptr;
    switch (row.kind) {
    case Kind::Label: c = &form.addIn<Label>(in, page, name, caption); break;
    case Kind::Text: c = &form.addIn<TextBox>(in, page, name); break;
    case Kind::Check: c = &form.addIn<CheckBox>(in, page, name, caption); break;
    case Kind::Combo: c = &form.addIn<ComboBox>(in, page, name); break;
    case Kind::Frame: {
        auto& frame = form.addIn<Frame>(in, page, name, caption);
        // Only the absence of a border is applied; a row with one leaves the frame as it was
        // created.
        if (!row.border) frame.setBorder(false);
        c = &frame;
        break;
    }
    case Kind::Button: c = &form.addIn<CommandButton>(in, page, name, caption); break;
    case Kind::Grid:
        // Tested before the call so that a table with a grid and no maker fails with a message
        // naming the control, instead of the bare exception an empty std::function throws.
        if (!other) throw vbError(vberr::InvalidCall, "nessun costruttore per il controllo " + name);
        c = &other(in, page, row);
        break;
    }
    // A row counts as placed when its width or height is not zero, so a position without a size is
    // ignored and the control is left to the form's layout. A grid made by other gets its geometry
    // here too.
    if (row.placed()) c->setGeometry(row.at);
    // A button's hint is its own tool tip; a field's goes to its wrapper.
    if (row.kind == Kind::Button && !row.hint.empty()) c->setToolTipText(std::string(row.hint));
    return *c;
}

// Walks the table once, from first to last, so a frame's row has to come before the rows it
// contains, unless the form already has that frame.
void addControls(Form& form, Control& tab, std::span<const Field> rows, const MakeOther& other) {
    for (const Field& row : rows) {
        // The page matters only for a control put directly on the tab control. One inside a
        // container is passed -1, so the row's own page plays no part in placing it.
        if (row.container.empty()) addControl(form, &tab, row.page, row, other);
        else addControl(form, &form.control(row.container), -1, row, other);
    }
}

// Returns a wrapper with no services and no control yet. Labels leave the switch and reach the
// last return, as would frames, buttons and grids, since wrapperKind reports those as labels.
Ref<FieldWrapper> newWrapper(const Field& row) {
    switch (wrapperKind(row.kind)) {
    case WrapperKind::Edit: return make<clsEdit>();
    case WrapperKind::Check: return make<clsCheck>();
    case WrapperKind::Combo: return make<clsCombo>();
    case WrapperKind::Label: break;
    }
    return make<clsLabel>();
}

// Sets up a wrapper the caller already holds, so it survives if a step here throws. The branch
// follows the wrapper's own kind, not the row's, so it should come from newWrapper for the same
// row. The control has to be on the form already.
void prepareWrapper(Form& form, const Field& row, FieldWrapper& wrapper, const WrapperServices* s) {
    Control& control = form.control(row.control);
    FieldWrapper* w = &wrapper;
    if (!s) {
        w->bind(control);
        return;
    }
    // The properties below are set by name, which goes through the wrapper's dispatch interface;
    // the state manager and the binding use direct calls.
    Variant o(query<IDispatch>(w));
    switch (w->kind()) {
    case WrapperKind::Edit:
        // parametro is called anew for each text or combo box, and info twice for each text box.
        // Both functions have to be set when such rows are prepared, because calling an empty one
        // throws.
        letProperty(o, "ParametroApplicativo", s->parametro());
        letProperty(o, "CodiceAzienda", s->info("CodAzienda"));
        letProperty(o, "ParametroSessione", s->info("ParametroSessione"));
        w->setGestoreStato(s->stato);
        // An object is assigned with setProperty, as VB's Set does, while the plain values above
        // go through letProperty.
        setProperty(o, "Librerie", s->librerie);
        w->bind(control);
        break;
    case WrapperKind::Combo:
        letProperty(o, "ParametroApplicativo", s->parametro());
        w->setGestoreStato(s->stato);
        w->bind(control);
        break;
    case WrapperKind::Check:
        // A check box is bound before it gets the state manager, the reverse of text and combo
        // boxes. Keep each class's order when changing this switch.
        w->bind(control);
        w->setGestoreStato(s->stato);
        break;
    case WrapperKind::Label:
        setProperty(o, "Transazione", s->transazione);
        w->bind(control);
        break;
    }
}

// If the set-up throws, the caller receives no wrapper. A form that wants to keep it calls
// newWrapper and prepareWrapper itself.
Ref<FieldWrapper> makeWrapper(Form& form, const Field& row, const WrapperServices* services) {
    Ref<FieldWrapper> w = newWrapper(row);
    prepareWrapper(form, row, *w, services);
    return w;
}

// The result points into rows, so the table has to outlive it.
std::vector<const Field*> wrapperOrder(std::span<const Field> rows) {
    std::vector<const Field*> out;
    for (const Field& f : rows)
        if (f.hasWrapper()) out.push_back(&f);
    // Stability matters because rows without a position all carry -1: a table that gives none
    // keeps its own order. registersInOrder breaks ties the same way, by place in the table.
    std::stable_sort(out.begin(), out.end(), [](const Field* a, const Field* b) { return a->order < b->order; });
    return out;
}

}  // namespace orv::fields
