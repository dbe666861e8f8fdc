// The formats and colour models users pick from phones and other programs, read through the
// real libraries. Fixtures: glyphscan/tests/fixtures/make_format_fixtures.py.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "glyphscan/decode/bmp_reader.h"
#include "glyphscan/decode/gif_transparency.h"
#include "glyphscan/decode/heif_reader.h"
#include "glyphscan/decode/picture_file_decoder.h"
#include "glyphscan/decode/webp_reader.h"

namespace glyphscan {
namespace {

const std::string kFixtures = GLYPHSCAN_FIXTURES;

// A file that cannot be opened gives an empty vector and no error, which is why PixelBound asserts
// that it has bytes before it reads them.
std::vector<std::uint8_t> fileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // istreambuf_iterator passes on each byte as it is, white space included; the empty braces are
    // the end-of-stream iterator.
    return {std::istreambuf_iterator<char>(file), {}};
}

std::vector<std::uint8_t> fixtureBytes(const std::string& name) {
    return fileBytes(kFixtures + "/" + name);
}

// The shared HEIF size parser's fixtures.
std::vector<std::uint8_t> commonFixtureBytes(const std::string& name) {
    return fileBytes(std::string(LUMETRA_COMMON_FIXTURES) + "/" + name);
}

std::uint8_t sample(const Picture& picture, int column, int row) {
    return picture.pixels.at((static_cast<std::size_t>(row) * picture.width + column) *
                             bytesPerPixel(picture.layout));
}

// One reader with a fixture it can read. The second argument of `read` is the largest number of
// pixels it may accept.
struct BoundCase {
    const char* name;
    const char* fixture;
    std::function<std::optional<Picture>(std::span<const std::uint8_t>, std::uint64_t)> read;
};

// GoogleTest finds this through the argument's namespace and prints the name in place of the
// struct's raw bytes.
void PrintTo(const BoundCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class PixelBound : public ::testing::TestWithParam<BoundCase> {};

// Every fixture is 440 x 90: read at exactly that bound, refused one pixel below it.
TEST_P(PixelBound, AppliesToTheHeaderSizes) {
    const auto bytes = fixtureBytes(GetParam().fixture);
    ASSERT_FALSE(bytes.empty());
    // The bound is inclusive: 39,600 pixels pass a bound of 39,600 and fail one of 39,599. A
    // reader that refused at equality would fail here, one that ignored the bound at the last
    // expectation.
    const std::optional<Picture> atBound = GetParam().read(bytes, 440 * 90);
    ASSERT_TRUE(atBound);
    EXPECT_EQ(atBound->width, 440);
    EXPECT_EQ(atBound->height, 90);
    EXPECT_FALSE(GetParam().read(bytes, 440 * 90 - 1));
}

// The lambda turns each case's name into part of the test's name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Readers, PixelBound,
    ::testing::Values(BoundCase{"heic", "photo.heic", readHeif},
                      BoundCase{"avif_with_alpha", "light_ink_transparent.avif", readHeif},
                      BoundCase{"animated_webp", "animated.webp", readWebp},
                      BoundCase{"bmp_v5", "bitmap_v5_32.bmp", readDirectColourBmp}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike in PixelBound, decodeFile is given no bound here and has to refuse by itself.
TEST(PictureFormats, ClaimedSizesOverTheBoundAreRefused) {
    PictureFileDecoder decoder;
    for (const char* name : {"claims_400_megapixels.heic", "claims_400_megapixels.webp",
                             "claims_400_megapixels.bmp"}) {
        EXPECT_FALSE(decoder.decodeFile(kFixtures + "/" + name).has_value()) << name;
    }
    // The BMP also holds far fewer bytes than its rows: refused even under a larger bound.
    EXPECT_FALSE(readDirectColourBmp(fixtureBytes("claims_400_megapixels.bmp"), 1ULL << 40));
}

// A stream larger than its container claims is refused before it is decoded.
TEST(PictureFormats, HeifStreamsLargerThanTheirClaimAreRefused) {
    // The bound lies between the two sizes in the fixture's name, 100 and 268 megapixels, so a
    // check of the claimed size alone would let the file through.
    EXPECT_FALSE(
        readHeif(commonFixtureBytes("stream_268_megapixels_claims_100.avif"), 250'000'000));
}

TEST(PictureFormats, BitmapsOfEveryHeaderGiveTheSamePixels) {
    PictureFileDecoder decoder;
    // The expected pixels come from a PNG read by the same decoder. Comparing the vectors covers
    // their length as well as every sample.
    const auto reference = decoder.decodeFile(kFixtures + "/bitmap_reference.png");
    ASSERT_TRUE(reference.has_value());
    for (const char* name : {"bitmap_v4_32.bmp", "bitmap_v5_32.bmp"}) {
        const auto picture = decoder.decodeFile(kFixtures + "/" + name);
        ASSERT_TRUE(picture.has_value()) << name;
        EXPECT_EQ(picture->layout, PixelLayout::rgb24) << name;
        EXPECT_EQ(picture->pixels, reference->pixels) << name;
    }
}

TEST(PictureFormats, GifTransparentIndexIsFound) {
    // Index 0 is a real answer, so it must stay distinct from nullopt, which stands for no
    // transparent index.
    EXPECT_EQ(gifTransparentIndex(fixtureBytes("transparent.gif")), 0);
    EXPECT_EQ(gifTransparentIndex(fixtureBytes("two_lines.png")), std::nullopt);
    // The flag byte 0x80 announces a table of two colours, 6 bytes, but only 2 follow: the search
    // has to stop where the input ends.
    const std::uint8_t cut[] = {'G', 'I', 'F', '8', '9', 'a', 10, 0, 10, 0, 0x80, 0, 0, 0, 0};
    EXPECT_EQ(gifTransparentIndex(cut), std::nullopt);
}

TEST(PictureFormats, LightInkIsCompositedOntoBlack) {
    PictureFileDecoder decoder;
    for (const char* name : {"light_ink_transparent.png", "light_ink_transparent_gray.png",
                             "light_ink_transparent.gif", "light_ink_transparent.avif"}) {
        const auto picture = decoder.decodeFile(kFixtures + "/" + name);
        ASSERT_TRUE(picture.has_value()) << name;
        // Limits are used here and for the ink, not exact values, since lossy coding can shift
        // samples a little and smoothed letter edges lie between ink and background.
        EXPECT_LT(sample(*picture, 2, 2), 16) << name;
        int inkPixels = 0;
        for (int column = 0; column < picture->width; ++column) {
            inkPixels += sample(*picture, column, 45) > 192;
        }
        EXPECT_GT(inkPixels, 10) << name;
    }
}

}  // namespace
}  // namespace glyphscan
