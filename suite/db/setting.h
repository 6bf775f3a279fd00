// The form of a database setting, checked before anything is opened.
#pragma once

#include <string>
#include <string_view>

namespace orv::db {

// Why a setting names no database in either form ("" when its form is good):
// no engine prefix ("sqlite:" or "postgresql:"/"postgres:"), or "sqlite:"
// without a file. Nothing is opened; whether the database is there is for the
// connection to find.
std::string settingProblem(std::string_view setting);

}  // namespace orv::db
