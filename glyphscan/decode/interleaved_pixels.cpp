/*
 * Turns a decoder's interleaved rows into a tightly packed RGB picture. With alpha it makes two
 * passes: one over the whole picture to choose a single background, then one to composite each
 * pixel onto it.
 */
#include "glyphscan/decode/interleaved_pixels.h"

namespace glyphscan {

Picture flattenInterleaved(const InterleavedPixels& pixels) {
    // A fourth byte is read only when `alpha` is set, as three-channel rows have none.
    const auto at = [&](int row, int column) {
        const std::uint8_t* in = pixels.data + static_cast<std::size_t>(row) * pixels.stride +
                                 static_cast<std::size_t>(column) * pixels.channels;
        return std::array<std::uint8_t, 4>{in[0], in[1], in[2],
                                           pixels.alpha ? in[3] : std::uint8_t{255}};
    };
    // Opaque ink of gray 200 on clear pixels averages 200, above 127.5, so the background is 0 and
    // the clear pixels come out black.
    std::uint8_t background = 255;
    if (pixels.alpha) {
        background =
            contrastingBackground(pixels.width, pixels.height, at) == Background::black ? 0 : 255;
    }
    Picture picture;
    picture.width = pixels.width;
    picture.height = pixels.height;
    picture.layout = PixelLayout::rgb24;
    picture.pixels.resize(static_cast<std::size_t>(pixels.width) *
                          static_cast<std::size_t>(pixels.height) * 3);
    std::uint8_t* out = picture.pixels.data();
    for (int row = 0; row < pixels.height; ++row) {
        for (int column = 0; column < pixels.width; ++column) {
            const std::array<std::uint8_t, 4> pixel = at(row, column);
            for (std::size_t channel = 0; channel < 3; ++channel) {
                *out++ = pixels.alpha ? composited(pixel[channel], pixel[3], background)
                                      : pixel[channel];
            }
        }
    }
    return picture;
}

}  // namespace glyphscan
