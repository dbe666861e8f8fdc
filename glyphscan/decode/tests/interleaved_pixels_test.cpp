/*
 * Checks how pixels with an alpha channel lose it, in two steps. The first test runs composited
 * over each pair of value and alpha and compares it with pixAlphaBlendUniform, so the two must
 * agree to the byte on both backgrounds. The second hands two-pixel pictures to flattenInterleaved
 * and reads the chosen background back from a pixel that is fully clear.
 */
#include "glyphscan/decode/interleaved_pixels.h"

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <cstdint>
#include <vector>

#include "glyphscan/decode/pix_handle.h"

namespace glyphscan {
namespace {

// Every value of every channel under every alpha, one pixel each: x is the value, y the alpha.
std::vector<std::uint8_t> everyValueUnderEveryAlpha() {
    std::vector<std::uint8_t> rgba;
    for (int alpha = 0; alpha < 256; ++alpha) {
        for (int value = 0; value < 256; ++value) {
            // The three colour channels run through the values in different orders, so swapped
            // channels show up as differences: value 100 gives 100, 155 and 188. As 7 is odd,
            // value * 7 modulo 256 still meets each of the 256 values once.
            rgba.insert(
                rgba.end(),
                {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(255 - value),
                 static_cast<std::uint8_t>((value * 7) & 0xff), static_cast<std::uint8_t>(alpha)});
        }
    }
    return rgba;
}

// Pictures that Leptonica decodes (PNG, TIFF, GIF) and those the other readers decode (HEIF,
// WebP, BMP) are composited alike: exactly as Leptonica's own blend onto a uniform colour.
TEST(InterleavedPixels, CompositeAsLeptonicaBlendsOntoBlackAndWhite) {
    const std::vector<std::uint8_t> rgba = everyValueUnderEveryAlpha();
    PixHandle pix(pixCreate(256, 256, 32));
    ASSERT_TRUE(pix);
    // A new 32-bit pix counts as three samples a pixel. Without this the blend would take the
    // picture as having no alpha.
    pixSetSpp(pix.get(), 4);
    for (int row = 0; row < 256; ++row) {
        for (int column = 0; column < 256; ++column) {
            const std::uint8_t* in = &rgba[(static_cast<std::size_t>(row) * 256 + column) * 4];
            pixSetPixel(pix.get(), column, row,
                        (l_uint32{in[0]} << L_RED_SHIFT) | (l_uint32{in[1]} << L_GREEN_SHIFT) |
                            (l_uint32{in[2]} << L_BLUE_SHIFT) | (l_uint32{in[3]} << L_ALPHA_SHIFT));
        }
    }
    for (const std::uint8_t background : {std::uint8_t{0}, std::uint8_t{255}}) {
        // Leptonica packs a colour as red, green, blue, alpha from the top byte down, so white is
        // 0xffffff00.
        const l_uint32 colour = background == 0 ? 0x00000000 : 0xffffff00;
        const PixHandle blended(pixAlphaBlendUniform(pix.get(), colour));
        ASSERT_TRUE(blended);
        int differing = 0;
        for (int row = 0; row < 256; ++row) {
            for (int column = 0; column < 256; ++column) {
                const std::uint8_t* in = &rgba[(static_cast<std::size_t>(row) * 256 + column) * 4];
                l_uint32 word = 0;
                pixGetPixel(blended.get(), column, row, &word);
                const int shifts[] = {L_RED_SHIFT, L_GREEN_SHIFT, L_BLUE_SHIFT};
                for (int channel = 0; channel < 3; ++channel) {
                    const auto expected = static_cast<std::uint8_t>(word >> shifts[channel]);
                    // Mismatches are counted, not expected one by one, as a wrong formula could
                    // fail for up to 196,608 samples. The cast above keeps only the low byte,
                    // which drops the channels left over by the shift.
                    differing += composited(in[channel], in[3], background) != expected;
                }
            }
        }
        EXPECT_EQ(differing, 0) << "background " << int{background};
    }
}

// Light ink on a clear background goes onto black; dark ink, or nothing visible, onto white.
TEST(InterleavedPixels, FlattenOntoTheBackgroundThatContrastsWithTheInk) {
    struct Case {
        std::vector<std::uint8_t> rgba;  // two pixels
        std::uint8_t background;
    };
    // In the first two cases the colour under the clear pixel, 9 or 250, is close to the expected
    // background but not equal to it, so hidden colour that leaks through fails the test.
    const Case cases[] = {
        {{255, 255, 255, 255, 9, 9, 9, 0}, 0},
        {{0, 0, 0, 255, 250, 250, 250, 0}, 255},
        {{255, 255, 255, 0, 255, 255, 255, 0}, 255},
    };
    for (const Case& testCase : cases) {
        const Picture picture = flattenInterleaved(InterleavedPixels{.data = testCase.rgba.data(),
                                                                     .width = 2,
                                                                     .height = 1,
                                                                     .stride = 8,
                                                                     .channels = 4,
                                                                     .alpha = true});
        // Two pixels of three bytes, the alpha dropped. The assertion also guards the index 3
        // below.
        ASSERT_EQ(picture.pixels.size(), 6u);
        EXPECT_EQ(picture.layout, PixelLayout::rgb24);
        // Byte 3 is the first sample of the second pixel, whose alpha is 0.
        EXPECT_EQ(picture.pixels[3], testCase.background);
    }
}

}  // namespace
}  // namespace glyphscan
