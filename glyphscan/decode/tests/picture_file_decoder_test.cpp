/*
 * Runs PictureFileDecoder on byte arrays and fixture files and checks the result: no picture for
 * input that is not one, dark ink on a clear background laid onto white, and the stored sizes and
 * layout kept. A refusal is an empty optional, so the tests assert has_value before they look at a
 * picture.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "glyphscan/decode/picture_file_decoder.h"

namespace glyphscan {
namespace {

const std::string kFixtures = GLYPHSCAN_FIXTURES;

// Rows follow each other without padding, so at three bytes a pixel, column 2 of row 2 in a
// picture 420 wide starts at byte (2 * 420 + 2) * 3 = 2526. A place beyond the buffer makes at()
// throw, which fails the test.
std::uint8_t sample(const Picture& picture, int column, int row, int channel = 0) {
    const int stride = bytesPerPixel(picture.layout);
    return picture.pixels.at((static_cast<std::size_t>(row) * picture.width + column) * stride +
                             channel);
}

TEST(PictureFileDecoder, RejectsWhatIsNotAPicture) {
    PictureFileDecoder decoder;
    // A valid signature and chunk length, cut off inside the name of the first chunk: recognising
    // the format must not be enough.
    const std::uint8_t pngSignatureOnly[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A,
                                             '\n', 0,   0,   0,   13,   'I',  'H'};
    const std::uint8_t text[] = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'};
    EXPECT_FALSE(decoder.decodeBytes({}).has_value());
    EXPECT_FALSE(decoder.decodeBytes(pngSignatureOnly).has_value());
    EXPECT_FALSE(decoder.decodeBytes(text).has_value());
    // The fixture folder itself: a path that exists but is not a file.
    EXPECT_FALSE(decoder.decodeFile(kFixtures).has_value());
    EXPECT_FALSE(decoder.decodeFile(kFixtures + "/missing.png").has_value());
    EXPECT_FALSE(decoder.decodeFile(kFixtures + "/not_a_picture.png").has_value());
}

TEST(PictureFileDecoder, CompositesTransparencyOntoWhite) {
    PictureFileDecoder decoder;
    for (const char* name :
         {"transparent_rgba.png", "transparent_gray_alpha.png", "transparent_palette.png"}) {
        const auto picture = decoder.decodeFile(kFixtures + "/" + name);
        ASSERT_TRUE(picture.has_value()) << name;
        EXPECT_EQ(picture->width, 420) << name;
        EXPECT_EQ(picture->height, 90) << name;
        // The hidden colour under the clear background is black; the ink stays black.
        EXPECT_EQ(sample(*picture, 2, 2), 255) << name;
        // Row 45 is halfway down the 90 rows and crosses the ink. The count shows that the picture
        // did not simply turn white.
        int inkPixels = 0;
        for (int column = 0; column < picture->width; ++column) {
            inkPixels += sample(*picture, column, 45) < 64;
        }
        EXPECT_GT(inkPixels, 10) << name;
    }
}

TEST(PictureFileDecoder, KeepsTheStoredGridAndLayout) {
    PictureFileDecoder decoder;
    struct Case {
        const char* name;
        int width;
        int height;
        PixelLayout layout;
    };
    const Case cases[] = {
        // The orientation tag asks for a quarter turn; the stored grid is kept.
        {"oriented_6.jpg", 460, 90, PixelLayout::rgb24},
        {"two_lines.png", 520, 200, PixelLayout::gray8},
        {"two_pages.tif", 420, 90, PixelLayout::gray8},
    };
    for (const Case& testCase : cases) {
        const auto picture = decoder.decodeFile(kFixtures + "/" + testCase.name);
        ASSERT_TRUE(picture.has_value()) << testCase.name;
        EXPECT_EQ(picture->width, testCase.width) << testCase.name;
        EXPECT_EQ(picture->height, testCase.height) << testCase.name;
        EXPECT_EQ(picture->layout, testCase.layout) << testCase.name;
        // The exact size rules out row padding: 460 x 90 in rgb24 must be 124,200 bytes.
        EXPECT_EQ(picture->pixels.size(),
                  static_cast<std::size_t>(testCase.width * testCase.height *
                                           bytesPerPixel(testCase.layout)));
    }
}

}  // namespace
}  // namespace glyphscan
