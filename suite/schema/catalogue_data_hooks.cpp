// The catalogue's tables of the plug-in manager and the workflow-event manager
// (format as in catalogue_data.cpp).
#include <string_view>

namespace orv::schema::data {

extern const std::string_view kHooks;
constexpr std::string_view kHooks = R"(
)";

}  // namespace orv::schema::data
