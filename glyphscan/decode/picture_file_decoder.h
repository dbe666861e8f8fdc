#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "glyphscan/recognition/picture_decoder.h"

namespace glyphscan {

// Decodes the first image of a file of at most 2 GiB, as stored (no orientation tag is applied),
// when it holds at most 250 megapixels (common/picture_bounds.h): HEIC and AVIF with libheif,
// WebP (an animation's first frame) with libwebp, 24- and 32-bit BMP by hand, everything else
// with Leptonica. Transparency is composited onto white, or onto black
// when the visible pixels are light (light text on a clear background).
class PictureFileDecoder final : public PictureDecoder {
  public:
    PictureFileDecoder();

    std::optional<Picture> decodeFile(const std::string& path) override;
    std::optional<Picture> decodeBytes(std::span<const std::uint8_t> bytes);
};

}  // namespace glyphscan
