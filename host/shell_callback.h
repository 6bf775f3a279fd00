// The shell's side of a maintenance form it opened: the IUserCallback that
// `orvhost form` and `orvhost serve` hand a user component's entry class. The
// shell's current row is the record the form was opened on or last moved to,
// kept as the form's bookmark (the row's key values); the navigation calls
// move it over the records of the sub-item's table (SY_SUBVOCE.cod_bs_tab) in
// key order and write the new row's keys into the keys they are handed: Primo
// and Ultimo the first and last record, Successivo and Precedente the record
// after and before the bookmark's (the row stays where it is at either end, and
// where the sub-item names no table). A save makes the saved record the current
// row; a delete moves to the record after the deleted one, else the one before,
// and hands an empty key when none is left, so that the form begins a new record.
// The other members are taken and do nothing.
#pragma once

#include <string>

#include "platform/com/variant.h"

namespace orv::host {

// A new callback for the forms of the menu sub-item `subVoce`.
Variant shellCallback(const std::string& subVoce);

}  // namespace orv::host
