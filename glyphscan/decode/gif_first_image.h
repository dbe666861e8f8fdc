#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace glyphscan {

// The first image of a GIF: its size and where its data ends. giflib's reader, which Leptonica
// uses, decodes every frame of a file into a raster of its own, and Leptonica reads the file
// twice (once for its header); 500 KB of 40 frames of 4000 x 4000 took 675 MB and 11 s. The
// decoder hands Leptonica the file up to the end of this image, then a trailer.
struct GifFirstImage {
    std::uint64_t screenWidth = 0;
    std::uint64_t screenHeight = 0;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::size_t end = 0;  // one past the image's last data sub-block
};

// std::nullopt when the blocks up to the end of the first image cannot all be read.
std::optional<GifFirstImage> gifFirstImage(std::span<const std::uint8_t> bytes);

}  // namespace glyphscan
