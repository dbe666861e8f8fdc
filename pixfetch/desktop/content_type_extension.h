#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pixfetch {

// The file name extension (no dot) preferred for a picture's media type; nothing for a type
// outside the small table of picture formats people choose.
std::optional<std::string> preferredExtension(std::string_view mediaType);

}  // namespace pixfetch
