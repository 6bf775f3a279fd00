// The build tree the tests were built in and the source tree they came from.
// Only paths.cpp is compiled with the two folders, so that every other test
// source compiles alike in any checkout and a compiler cache serves it there.
#pragma once

#include <filesystem>

namespace orv::test {

std::filesystem::path buildDir();
std::filesystem::path sourceDir();

}  // namespace orv::test
