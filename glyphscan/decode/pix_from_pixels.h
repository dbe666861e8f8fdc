#pragma once

#include <cstddef>
#include <cstdint>

#include "glyphscan/decode/pix_handle.h"

namespace glyphscan {

// Copies interleaved 8-bit RGB (channels 3) or RGBA (channels 4, not premultiplied) rows into a
// 32-bit Leptonica picture; with alpha the picture has four samples per pixel. Rows are
// `stride` bytes apart, top to bottom. nullptr when Leptonica cannot allocate it.
PixHandle pixFromInterleaved(const std::uint8_t* pixels, int width, int height, std::size_t stride,
                             int channels);

}  // namespace glyphscan
