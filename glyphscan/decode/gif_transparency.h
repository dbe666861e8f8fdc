#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace glyphscan {

bool looksLikeGif(std::span<const std::uint8_t> bytes);

// The colour index that the first image's graphic control block marks as transparent, if any.
// Leptonica's GIF reader ignores it (its colour map comes out opaque), so the decoder applies it.
std::optional<int> gifTransparentIndex(std::span<const std::uint8_t> bytes);

}  // namespace glyphscan
