#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pixfetch/export/picture_codec.h"

namespace pixfetch {

inline constexpr int longestExportedSide = 4096;
inline constexpr std::size_t exportedByteCeiling = 12'000'000;
inline constexpr int jpegQualities[] = {92, 82, 72, 60};

// One converted picture, ready to be written.
struct BoundedImage {
    std::vector<std::uint8_t> data;
    std::string mimeType;  // "image/png" or "image/jpeg"
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// How the encodings of one picture are made. Both choose the same encoding; the second encodes
// the first JPEG rung on a thread of its own while the PNG is tried, when the allowance has room
// for that thread and the encoding's own at that moment, and drops it when the PNG fits.
enum class LadderPace { oneAfterAnother, pngBesideFirstJpeg };

// Scales the picture into the 4096 box and encodes it as PNG, else as JPEG at the first
// quality that fits in 12,000,000 bytes. Nothing when it cannot be read or never fits.
// Every thread the scaling and the encodings start is taken from `threads` first; each
// encoding waits for its own. `scaled` is called once the picture is decoded, before its first
// encoding.
std::optional<BoundedImage> boundedImageData(std::span<const std::uint8_t> data,
                                             PictureCodec& codec, ThreadAllowance& threads,
                                             LadderPace pace = LadderPace::oneAfterAnother,
                                             const std::function<void()>& scaled = {});

}  // namespace pixfetch
