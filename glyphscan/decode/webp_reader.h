#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "glyphscan/recognition/picture.h"

namespace glyphscan {

// WebP, still or animated, read with libwebp.
bool looksLikeWebp(std::span<const std::uint8_t> bytes);

// A still picture, or the first frame of an animation drawn on its canvas, as RGBA. Refused,
// before any pixel is decoded, when the header claims more than `mostPixels`.
std::optional<Picture> readWebp(std::span<const std::uint8_t> bytes, std::uint64_t mostPixels);

}  // namespace glyphscan
