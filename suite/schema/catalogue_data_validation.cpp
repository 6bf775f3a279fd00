// The catalogue's tables of the validation objects (format as in catalogue_data.cpp).
#include <string_view>

namespace orv::schema::data {

extern const std::string_view kValidation;
constexpr std::string_view kValidation = R"(
)";

}  // namespace orv::schema::data
