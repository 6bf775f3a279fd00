// clsBtCA_ANAGRAFICHE: the table object of CA_ANAGRAFICHE, the subjects, with
// the subjects' own save steps and public procedures (subjects_frame.h).
#pragma once

#include "framework/table/table_object.h"
#include "masterdata/tables/subjects_frame.h"

namespace orv::masterdata {

using namespace orv::framework;

inline constexpr TableMember kCaAnagrafiche{
    "clsBtCA_ANAGRAFICHE", "ORVBGAnag.clsBtCA_ANAGRAFICHE", "CA_ANAGRAFICHE", "ORVVAAnag.clsVaCA_ANAGRAFICHE",
    guid("{F8A25D8B-00CE-4978-A5FD-FC893786A20E}"), guid("{FB013B1E-6E95-45E5-83D6-F8BA80C087D2}")};

using clsBtCA_ANAGRAFICHE = TableObject<kCaAnagrafiche, SubjectsFrame>;

}  // namespace orv::masterdata
