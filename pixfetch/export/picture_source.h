#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pixfetch {

// One chosen picture on its way to export: the file's bytes as loaded and a proposed file name.
struct PictureSource {
    std::vector<std::uint8_t> data;
    std::string suggestedName;
};

}  // namespace pixfetch
