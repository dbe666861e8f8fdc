#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "glyphscan/recognition/picture.h"

namespace glyphscan {

// Rows of interleaved 8-bit samples as a decoding library leaves them: red, green, blue and,
// with four channels, a fourth byte (alpha, not premultiplied, when `alpha` says so; else
// ignored). Rows are `stride` bytes apart, top to bottom.
struct InterleavedPixels {
    const std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;
    int channels = 3;
    bool alpha = false;
};

// The background to composite a picture with alpha onto: black under light ink, white under
// dark ink (and when nothing is visible), judged from the visible pixels' mean luminance
// weighted by their opacity. Light text on a clear background would vanish on white.
// `rgbaAt(row, column)` gives a pixel's red, green, blue and alpha.
enum class Background { black, white };

template <typename RgbaAt>
Background contrastingBackground(int width, int height, RgbaAt rgbaAt) {
    double weightedLuminance = 0;
    double weight = 0;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const std::array<std::uint8_t, 4> pixel = rgbaAt(row, column);
            const double alpha = pixel[3];
            if (alpha == 0) {
                continue;
            }
            const double luminance = 0.299 * pixel[0] + 0.587 * pixel[1] + 0.114 * pixel[2];
            weightedLuminance += alpha * luminance;
            weight += alpha;
        }
    }
    const bool lightInk = weight > 0 && weightedLuminance / weight > 127.5;
    return lightInk ? Background::black : Background::white;
}

// One sample composited over the background's value with the pixel's alpha, rounded as
// Leptonica's blend rounds, so that every reader flattens alike.
inline std::uint8_t composited(std::uint8_t sample, std::uint8_t alpha, std::uint8_t background) {
    const float fraction = static_cast<float>(alpha) / 255.;
    return static_cast<std::uint8_t>((1.0 - fraction) * background + fraction * sample);
}

// The pixels as an opaque RGB picture, composited onto the contrasting background where they
// have alpha.
Picture flattenInterleaved(const InterleavedPixels& pixels);

}  // namespace glyphscan
