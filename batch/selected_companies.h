// The companies a multi-company run covers, from its controls bag: the
// ticked rows ("flg_flag" = "1") of the company list "detMultiAzi", or, when
// the bag holds no list or an empty one, the first subject of the range.
#pragma once

#include <string>
#include <vector>

#include "suite/params/parameter_bag.h"

namespace orv::batch {

std::vector<std::string> aziendeSelezionate(IclsParametriManager& controlli);

}  // namespace orv::batch
