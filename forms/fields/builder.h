// Makes a form's controls and their wrappers from its field table
// (forms/fields/field.h): the controls in table order, each in its container
// and at its place; the wrappers in their creation order, each prepared by the
// protocol of its class and bound to its control.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "forms/fields/field.h"
#include "platform/forms/field_wrapper.h"
#include "platform/forms/form.h"
#include "platform/forms/gest_stato.h"

namespace orv::fields {

// Creates one row's control in `in` (on `page` of a tab control) with its
// caption and, when the row has one, its place. A kind the builder does not
// make itself (a grid) goes to `other`.
using MakeOther = std::function<forms::Control&(forms::Control* in, int page, const Field& row)>;
forms::Control& addControl(forms::Form& form, forms::Control* in, int page, const Field& row, const MakeOther& other = {});

// Every row's control in table order: a row without a container on its page
// of `tab`, any other in the control its container names (created before it).
void addControls(forms::Form& form, forms::Control& tab, std::span<const Field> rows, const MakeOther& other = {});

// What the wrappers of a form take before they are bound: the state manager,
// the application parameter of text and combo boxes (asked once for each), the
// company and session of text boxes, the libraries of text boxes and the
// transaction of labels.
struct WrapperServices {
    Ref<forms::clsGestStato> stato;
    std::function<Variant()> parametro;
    std::function<Variant(const char* name)> info;
    Variant librerie = Variant::nothing(), transazione = Variant::nothing();
};

// A row's wrapper, bound to its control; without services it is only bound.
Ref<forms::FieldWrapper> makeWrapper(forms::Form& form, const Field& row, const WrapperServices* services = nullptr);
// The two steps of makeWrapper, for a form that keeps a wrapper whose set-up failed: a new
// wrapper of the row's class, then its services and its control.
Ref<forms::FieldWrapper> newWrapper(const Field& row);
void prepareWrapper(forms::Form& form, const Field& row, forms::FieldWrapper& wrapper, const WrapperServices* services);

// The rows that have a wrapper, in their creation order.
std::vector<const Field*> wrapperOrder(std::span<const Field> rows);

}  // namespace orv::fields
