// The income utility of the transfer to the external tax product.
//   ORVUtilRedditi.clsUtilRedditi   TornaFlagChiamante (caller name, Boolean): the name of
//                                   the controls-bag entry that tells the job who started
//                                   the transfer: "flg_chiamante_" and the caller name in
//                                   lower case, each character other than a letter or digit
//                                   as "_"; "flg_chiamante" for an empty name
#pragma once

#include <string>
#include <vector>

#include "platform/com/module.h"

namespace orv::incomeutils {

std::string flagChiamante(const std::string& chiamante);

std::vector<ClassEntry> classEntries();

}  // namespace orv::incomeutils
