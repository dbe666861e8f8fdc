#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace lumetra {

// The largest picture, in pixels, that the coded streams of a HEIF file (HEIC or AVIF) state
// in their own headers: every AV1 sequence header and HEVC sequence parameter set found in the
// codec configuration properties (av1C, hvcC) and in the data of the coded items (av01, hvc1).
// libheif checks only the container's image size property and decodes a stream at the size the
// stream states, so a file can claim 100 x 100 and decode 16384 x 16384. std::nullopt when no
// such header can be read (libheif then judges the file).
std::optional<std::uint64_t> largestCodedPixels(std::span<const std::uint8_t> file);

}  // namespace lumetra
