// Test helper: registers every component library of the build (the lib*.so
// files of the build's lib folder) into the current registry file, so that tests
// can create the components by ProgID as a caller would. The entries an empty
// registry file gets are saved under the build tree (test-cache/) the first
// time, keyed by the libraries' files, and copied in by every later process.
#pragma once

#include <filesystem>
#include <vector>

namespace orv::test {

// The libraries registered; raises ComError when a registration fails.
std::vector<std::filesystem::path> registerBuiltComponents();

// The build's lib folder and its bin/orvhost.
std::filesystem::path buildLibDir();
std::filesystem::path orvhostPath();

}  // namespace orv::test
