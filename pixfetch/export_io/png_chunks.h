#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace pixfetch {

// Removes every chunk of the given four-letter type from a PNG file in place. Other chunks,
// their order and their checksums are untouched (each chunk's CRC covers only itself). Bytes
// that do not parse as a PNG chunk sequence are left as they are.
void removePngChunks(std::vector<std::uint8_t>& png, std::string_view type);

}  // namespace pixfetch
