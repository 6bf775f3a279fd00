// The page's files (page/), built into the binary by embed.cmake so that the
// server needs nothing beside it and fetches nothing from outside.
#pragma once

#include <string_view>

namespace orv::display {

struct Asset {
    std::string_view path;  // "/", "/app.js", …
    std::string_view type;  // its Content-Type
    std::string_view body;
};

// nullptr when the page has no such file.
const Asset* findAsset(std::string_view path) noexcept;

}  // namespace orv::display
