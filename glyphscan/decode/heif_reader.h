#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "glyphscan/recognition/picture.h"

namespace glyphscan {

// HEIC and AVIF (a phone's photos), read with libheif.
bool looksLikeHeif(std::span<const std::uint8_t> bytes);

// The primary image as stored (rotation and mirroring properties are not applied, like an
// orientation tag elsewhere), RGB or RGBA. Refused, before any pixel is decoded, when the
// header claims more than `mostPixels`. std::nullopt when it cannot be read.
std::optional<Picture> readHeif(std::span<const std::uint8_t> bytes, std::uint64_t mostPixels);

}  // namespace glyphscan
