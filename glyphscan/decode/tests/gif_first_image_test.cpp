#include "glyphscan/decode/gif_first_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace glyphscan {
namespace {

// A screen of 300 x 200 with a two-colour table and a graphic control block.
const std::vector<std::uint8_t> kHead = {'G', 'I',  'F',  '8', '9', 'a', 44, 1,   200,
                                         0,   0x80, 0,    0,   0,   0,   0,  255, 255,
                                         255, 0x21, 0xF9, 4,   1,   0,   0,  0,   0};

// An image of width x height at the origin, its flags, and one sub-block of LZW data.
std::vector<std::uint8_t> image(std::uint8_t width, std::uint8_t height, std::uint8_t flags) {
    std::vector<std::uint8_t> bytes = {0x2C, 0, 0, 0, 0, width, 0, height, 0, flags};
    bytes.resize(bytes.size() + ((flags & 0x80) != 0 ? 3u << ((flags & 7) + 1) : 0));
    bytes.insert(bytes.end(), {2, 2, 0x4C, 0x01, 0});
    return bytes;
}

std::vector<std::uint8_t> joined(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> bytes;
    for (const auto& part : parts) {
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return bytes;
}

TEST(GifFirstImage, EndsAfterTheFirstImagesDataWhateverFollows) {
    const std::vector<std::uint8_t> first = image(3, 2, 0);
    const auto found = gifFirstImage(joined({kHead, first, image(200, 100, 0), {0x3B}}));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->screenWidth, 300u);
    EXPECT_EQ(found->screenHeight, 200u);
    EXPECT_EQ(found->width, 3u);
    EXPECT_EQ(found->height, 2u);
    EXPECT_EQ(found->end, kHead.size() + first.size());
}

TEST(GifFirstImage, SkipsALocalColourTable) {
    const std::vector<std::uint8_t> first = image(5, 4, 0x81);  // four colours
    const auto found = gifFirstImage(joined({kHead, first, {0x3B}}));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->width, 5u);
    EXPECT_EQ(found->end, kHead.size() + first.size());
}

TEST(GifFirstImage, IsNoneWhenTheFirstImageIsCutOrMissing) {
    std::vector<std::uint8_t> cut = joined({kHead, image(3, 2, 0)});
    cut.pop_back();  // the empty sub-block that ends the image's data
    EXPECT_FALSE(gifFirstImage(cut).has_value());
    EXPECT_FALSE(gifFirstImage(joined({kHead, {0x3B}})).has_value());
    EXPECT_FALSE(gifFirstImage(std::vector<std::uint8_t>{'G', 'I', 'F'}).has_value());
}

}  // namespace
}  // namespace glyphscan
