#include "glyphscan/recognition/line_frame.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace glyphscan {
namespace {

TEST(FramedLine, EnlargesInsideABorderOfTheBackground) {
    // Dark mode: a dark background with one light letter pixel touching the top edge.
    const Picture crop{.width = 3,
                       .height = 2,
                       .layout = PixelLayout::gray8,
                       .pixels = {20, 250, 20, 20, 20, 30},
                       .pixelsPerInch = 0};
    const Picture framed = framedLine(crop, 2, 1);
    ASSERT_EQ(framed.width, 8);
    ASSERT_EQ(framed.height, 6);
    // The border is the edge's median, not a copy of the letter that touches the edge.
    for (int x = 0; x < framed.width; ++x) {
        EXPECT_EQ(framed.pixels[x], 20) << x;
    }
    EXPECT_EQ(framed.pixels[1 * 8 + 3], 250);  // the letter, two by two
    EXPECT_EQ(framed.pixels[2 * 8 + 4], 250);
    EXPECT_EQ(framed.pixels[4 * 8 + 6], 30);
}

TEST(FramedLine, KeepsColourAndCopesWithEmptyCrops) {
    const Picture red{.width = 1,
                      .height = 1,
                      .layout = PixelLayout::rgb24,
                      .pixels = {200, 10, 10},
                      .pixelsPerInch = 0};
    const Picture framed = framedLine(red, 1, 1);
    ASSERT_EQ(framed.pixels.size(), 27u);
    EXPECT_EQ(framed.pixels[0], 200);
    EXPECT_EQ(framed.pixels[1], 10);
    const Picture empty = framedLine(Picture{}, 3, 0);
    EXPECT_EQ(empty.width, 1);
    EXPECT_EQ(empty.pixels, std::vector<std::uint8_t>{255});
}

// Light ink on a dark ground is turned into dark ink on light paper; anything else is kept.
TEST(DarkInkOnLight, InvertsOnlyCropsOnADarkGround) {
    struct Case {
        const char* name;
        Picture crop;
        std::vector<std::uint8_t> expected;
    };
    // One row of pixels.
    const auto row = [](PixelLayout layout, std::vector<std::uint8_t> pixels) {
        const int width = static_cast<int>(pixels.size()) / bytesPerPixel(layout);
        return Picture{.width = width,
                       .height = 1,
                       .layout = layout,
                       .pixels = std::move(pixels),
                       .pixelsPerInch = 0};
    };
    const auto grey = [&](std::vector<std::uint8_t> pixels) {
        return row(PixelLayout::gray8, std::move(pixels));
    };
    const auto colour = [&](std::vector<std::uint8_t> pixels) {
        return row(PixelLayout::rgb24, std::move(pixels));
    };
    const std::vector<Case> cases = {
        {"dark mode", grey({20, 250, 20}), {235, 5, 235}},
        {"paper", grey({240, 10, 240}), {240, 10, 240}},
        {"just below mid-grey", grey({127, 255, 127}), {128, 0, 128}},
        {"mid-grey", grey({128, 0, 128}), {128, 0, 128}},
        // Lightness weighs green most: a saturated blue button is dark, a green one light.
        {"blue button", colour({30, 60, 200}), {225, 195, 55}},
        {"green button", colour({30, 200, 60}), {30, 200, 60}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(darkInkOnLight(c.crop).pixels, c.expected) << c.name;
    }
    EXPECT_TRUE(darkInkOnLight(Picture{}).pixels.empty());
}

// A 10 x 10 crop of `paper` with a stroke of `ink` in column `x` from row `top` down.
Picture cropWithStroke(std::uint8_t paper, std::uint8_t ink, int x, int top) {
    Picture crop{.width = 10,
                 .height = 10,
                 .layout = PixelLayout::gray8,
                 .pixels = std::vector<std::uint8_t>(100, paper),
                 .pixelsPerInch = 0};
    for (int y = top; y < 10; ++y) {
        crop.pixels[static_cast<std::size_t>(y) * 10 + x] = ink;
    }
    return crop;
}

TEST(BeforeRule, CutsBeforeARuleInTheRoomAtTheEnd) {
    // A rule over the whole height, light on dark as well as dark on light.
    for (const auto& [paper, ink] : {std::pair{255, 0}, std::pair{20, 230}}) {
        const Picture cut = beforeRule(cropWithStroke(paper, ink, 8, 0), 6);
        EXPECT_EQ(cut.width, 8);
        EXPECT_EQ(cut.height, 10);
        ASSERT_EQ(cut.pixels.size(), 80u);
        EXPECT_EQ(cut.pixels[7], paper);
    }
}

TEST(BeforeRule, KeepsAFullStopAndWhatLiesBeforeTheRoom) {
    // A full stop in the room: two rows of ink.
    EXPECT_EQ(beforeRule(cropWithStroke(255, 0, 8, 8), 6).width, 10);
    // A tall letter before the room is the line's own.
    EXPECT_EQ(beforeRule(cropWithStroke(255, 0, 4, 0), 6).width, 10);
}

}  // namespace
}  // namespace glyphscan
