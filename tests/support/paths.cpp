#include "tests/support/paths.h"

namespace orv::test {

std::filesystem::path buildDir() { return ORV_BUILD_DIR; }
std::filesystem::path sourceDir() { return ORV_SOURCE_DIR; }

}  // namespace orv::test
