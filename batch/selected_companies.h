// The companies a multi-company run covers, from its controls bag: the codes
// the run was launched for, which the bag carries as text ("|" between
// codes) so that they survive a run queued for the job server, whose bag
// keeps no objects; else the ticked rows ("flg_flag" = "1") of the company
// list "detMultiAzi"; else, when the bag holds no list or an empty one, the
// first subject of the range.
#pragma once

#include <string>
#include <vector>

#include "suite/interfaces/parameter_bag.h"

namespace orv::batch {

std::vector<std::string> aziendeSelezionate(IclsParametriManager& controlli);

// Puts the codes of the rows of `aziende` (the selected companies a launch
// hands its multi-company object) into the bag as text; without a recordset
// the bag's text of an earlier launch is dropped.
void conAziendeSelezionate(IclsParametriManager& controlli, const Variant& aziende);

}  // namespace orv::batch
