/*
 * Packs each pixel's bytes into one 32-bit Leptonica word, row by row, into a picture the caller
 * then owns.
 */
#include "glyphscan/decode/pix_from_pixels.h"

namespace glyphscan {

PixHandle pixFromInterleaved(const std::uint8_t* pixels, int width, int height, std::size_t stride,
                             int channels) {
    PixHandle pix(pixCreate(width, height, 32));
    if (!pix) {
        return nullptr;
    }
    // The sample count is what tells later code whether the alpha byte means anything.
    pixSetSpp(pix.get(), channels == 4 ? 4 : 3);
    l_uint32* data = pixGetData(pix.get());
    const int wordsPerLine = pixGetWpl(pix.get());
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* in = pixels + static_cast<std::size_t>(row) * stride;
        // Counted in 32-bit words, unlike the input's stride in bytes.
        l_uint32* out = data + static_cast<std::ptrdiff_t>(row) * wordsPerLine;
        for (int column = 0; column < width; ++column, in += channels) {
            const l_uint32 alpha = channels == 4 ? in[3] : 255;
            // Opaque red (255, 0, 0) becomes 0xFF0000FF.
            out[column] = (static_cast<l_uint32>(in[0]) << L_RED_SHIFT) |
                          (static_cast<l_uint32>(in[1]) << L_GREEN_SHIFT) |
                          (static_cast<l_uint32>(in[2]) << L_BLUE_SHIFT) | (alpha << L_ALPHA_SHIFT);
        }
    }
    return pix;
}

}  // namespace glyphscan
