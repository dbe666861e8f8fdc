#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "glyphscan/recognition/picture.h"

namespace glyphscan {

// Uncompressed 24-bit and 32-bit BMP with any of the info headers (40-byte up to the V5
// header of 124 bytes), bottom-up or top-down, plain or with bit-field masks. Leptonica reads
// only bottom-up files whose 32-bit pixels are plain, so these are read here; palette files
// stay with Leptonica.
bool isDirectColourBmp(std::span<const std::uint8_t> bytes);

// RGB, or RGBA when an alpha mask is given and some pixel is not fully transparent (many
// writers leave the alpha byte at zero). Refused, before any pixel is decoded, when the header
// claims more than `mostPixels`, and when the file is shorter than its pixel rows.
std::optional<Picture> readDirectColourBmp(std::span<const std::uint8_t> bytes,
                                           std::uint64_t mostPixels);

}  // namespace glyphscan
