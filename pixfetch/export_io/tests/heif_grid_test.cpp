#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pixfetch/export_io/heif_grid.h"
#include "pixfetch/export_io/tests/decoded_picture.h"

namespace {

using namespace pixfetch;
using Kind = HeifGridTransform::Kind;

struct LayoutCase {
    const char* name;
    std::string path;
    bool tileByTile;
    std::vector<std::pair<Kind, int>> transforms = {};
};

void PrintTo(const LayoutCase& layout, std::ostream* stream) {
    *stream << layout.name;
}

const std::string phone = std::string(PIXFETCH_PHONE_FIXTURES) + "/";

class PixfetchHeifGridLayout : public ::testing::TestWithParam<LayoutCase> {};

// Which grids are decoded one tile at a time, and how, from the item boxes alone.
TEST_P(PixfetchHeifGridLayout, ReadFromTheItemBoxes) {
    const std::optional<HeifGridLayout> layout = heifGridLayout(fakes::readBytes(GetParam().path));
    ASSERT_EQ(layout.has_value(), GetParam().tileByTile);
    if (!layout) return;
    // The fixtures' grids: 2 x 2 tiles of 64 x 64 cropped to 120 x 100.
    EXPECT_EQ(layout->width, 120);
    EXPECT_EQ(layout->height, 100);
    EXPECT_EQ(layout->columns, 2);
    EXPECT_EQ(layout->rows, 2);
    EXPECT_EQ(layout->tileWidth, 64);
    EXPECT_EQ(layout->tileHeight, 64);
    EXPECT_EQ(layout->tiles.size(), 4u);
    std::vector<std::pair<Kind, int>> transforms;
    for (const HeifGridTransform& transform : layout->transforms) {
        transforms.emplace_back(transform.kind, transform.value);
    }
    EXPECT_EQ(transforms, GetParam().transforms);
    // Each tile becomes a file of its own, which names it by its one item.
    for (std::uint32_t tile : layout->tiles) {
        EXPECT_TRUE(heifTileFile(fakes::readBytes(GetParam().path), tile).has_value()) << tile;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, PixfetchHeifGridLayout,
    ::testing::Values(LayoutCase{"grid", phone + "grid_plain.heic", true},
                      LayoutCase{"turned_then_mirrored",
                                 phone + "grid_turned_mirrored.heic",
                                 true,
                                 {{Kind::rotate, 1}, {Kind::mirror, 0}}},
                      LayoutCase{"mirrored_then_turned",
                                 phone + "grid_mirrored_turned.heic",
                                 true,
                                 {{Kind::mirror, 1}, {Kind::rotate, 3}}},
                      // libheif joins the alpha image to the whole grid: left to it.
                      LayoutCase{"grid_with_alpha", phone + "grid_p3_alpha_aux.heic", false},
                      LayoutCase{"coded_whole", phone + "coded_yuv444.heic", false},
                      LayoutCase{"jpeg", phone + "motion_photo.jpg", false}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

}  // namespace
