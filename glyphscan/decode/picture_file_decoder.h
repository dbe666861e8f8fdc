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
//
// While a decoder runs, standard error points at /dev/null (QuietStandardError): libraries
// under Leptonica write to it directly. A fuzz target keeps it, so that a sanitizer's or
// libFuzzer's report raised inside a decoder is written.
class PictureFileDecoder final : public PictureDecoder {
  public:
    enum class DecoderMessages { quieted, kept };

    explicit PictureFileDecoder(DecoderMessages messages = DecoderMessages::quieted);

    std::optional<Picture> decodeFile(const std::string& path) override;
    std::optional<Picture> decodeBytes(std::span<const std::uint8_t> bytes);

  private:
    DecoderMessages messages_;
};

}  // namespace glyphscan
