#include <gtest/gtest.h>

#include <vips/vips.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "pixfetch/export_io/heif_decode.h"
#include "pixfetch/export_io/heif_primary_item.h"
#include "pixfetch/export_io/hevc_decoder.h"
#include "pixfetch/export_io/tests/decoded_picture.h"
#include "pixfetch/export_io/vips_codec.h"

namespace {

using namespace pixfetch;

std::vector<std::uint8_t> rowsOf(VipsImage* image) {
    std::size_t size = 0;
    void* memory = vips_image_write_to_memory(image, &size);
    std::vector<std::uint8_t> rows(static_cast<std::uint8_t*>(memory),
                                   static_cast<std::uint8_t*>(memory) + size);
    g_free(memory);
    return rows;
}

struct GridCase {
    const char* name;
    const char* fixture;
    int tiles;  // in the grid
};

void PrintTo(const GridCase& grid, std::ostream* stream) {
    *stream << grid.name;
}

class PixfetchHeifGridDecode : public ::testing::TestWithParam<GridCase> {
  protected:
    void SetUp() override {
        VipsCodec codec;
        codec.setThreadsPerPicture({1, 0});  // sets libvips and our decoder up
        ASSERT_TRUE(installHevcDecoder());
    }
};

// Left to libheif whole, every tile of the grid is decoded ahead on our threads and handed to
// libheif, which pastes them into the same pixels as when it decodes each tile itself on the
// calling thread.
TEST_P(PixfetchHeifGridDecode, TilesDecodedAheadGiveTheSamePixels) {
    const std::vector<std::uint8_t> bytes =
        fakes::readBytes(std::string(PIXFETCH_PHONE_FIXTURES) + "/" + GetParam().fixture);
    EXPECT_EQ(heifGridTileStreams(bytes).size(), static_cast<std::size_t>(GetParam().tiles));

    HeifDecoding onThisThread = decodeHeifPrimary(bytes, {0, 0}, HeifGridPath::libheifWhole);
    ASSERT_EQ(onThisThread.outcome, HeifDecodeOutcome::decoded);
    EXPECT_EQ(onThisThread.tilesDecodedAhead, 0);
    EXPECT_FALSE(onThisThread.tileByTile);
    for (int threads : {1, 3}) {
        HeifDecoding ahead = decodeHeifPrimary(bytes, {threads, 0}, HeifGridPath::libheifWhole);
        ASSERT_EQ(ahead.outcome, HeifDecodeOutcome::decoded) << threads;
        EXPECT_EQ(ahead.tilesDecodedAhead, GetParam().tiles) << threads;
        EXPECT_EQ(rowsOf(ahead.image.get()), rowsOf(onThisThread.image.get())) << threads;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, PixfetchHeifGridDecode,
    ::testing::Values(GridCase{"grid", "grid_plain.heic", 4},
                      GridCase{"turned_mirrored", "grid_turned_mirrored.heic", 4},
                      // Its alpha image is no tile of the grid and is decoded as usual.
                      GridCase{"with_alpha", "grid_p3_alpha_aux.heic", 4}),
    [](const ::testing::TestParamInfo<GridCase>& info) { return info.param.name; });

// The file with every irot and imir box set to the values given (-1: left as it is), and the
// grid's output size (in its data and its ispe) changed from 120 x 100 when a size is given.
std::vector<std::uint8_t> changed(std::vector<std::uint8_t> bytes, int turn, int mirror,
                                  int width = 0, int height = 0) {
    const auto set = [&](const std::string& pattern, const std::string& value) {
        const std::string text(bytes.begin(), bytes.end());
        for (std::size_t at = text.find(pattern); at != std::string::npos;
             at = text.find(pattern, at + 1)) {
            std::copy(value.begin(), value.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        }
    };
    if (turn >= 0) set("irot", std::string("irot") + static_cast<char>(turn));
    if (mirror >= 0) set("imir", std::string("imir") + static_cast<char>(mirror));
    if (width > 0) {
        const auto size16 = [](int value) {
            return std::string{static_cast<char>(value >> 8), static_cast<char>(value & 255)};
        };
        const auto size32 = [&](int value) { return std::string(2, '\0') + size16(value); };
        // The grid's data: version, flags, rows and columns less one, then the size.
        set(std::string("\0\0\1\1", 4) + size16(120) + size16(100),
            std::string("\0\0\1\1", 4) + size16(width) + size16(height));
        set(std::string("ispe\0\0\0\0", 8) + size32(120) + size32(100),
            std::string("ispe\0\0\0\0", 8) + size32(width) + size32(height));
    }
    return bytes;
}

struct TileByTileCase {
    const char* name;
    const char* fixture;
    int turn = -1;  // irot's quarter turns; -1: the fixture's own
    int mirror = -1;
    int width = 0;  // the grid's output size; 0: the fixture's 120 x 100
    int height = 0;
};

void PrintTo(const TileByTileCase& grid, std::ostream* stream) {
    *stream << grid.name;
}

class PixfetchHeifGridByTiles : public ::testing::TestWithParam<TileByTileCase> {
  protected:
    void SetUp() override {
        VipsCodec codec;
        codec.setThreadsPerPicture({1, 0});
        ASSERT_TRUE(installHevcDecoder());
    }
};

// Decoded one tile at a time, on the calling thread or shared among threads, the grid comes
// out byte for byte as libheif decodes it whole: each tile's own RGB, the last tiles cropped to
// the output size, turned and mirrored in the grid's order.
TEST_P(PixfetchHeifGridByTiles, GivesLibheifsBytes) {
    const TileByTileCase& grid = GetParam();
    const std::vector<std::uint8_t> bytes =
        changed(fakes::readBytes(std::string(PIXFETCH_PHONE_FIXTURES) + "/" + grid.fixture),
                grid.turn, grid.mirror, grid.width, grid.height);
    // libheif's pixels last, so that no buffer of them is reused for ours.
    std::vector<std::vector<std::uint8_t>> byTiles;
    int width = 0;
    int height = 0;
    for (int threads : {0, 1, 3}) {
        const HeifDecoding tiles = decodeHeifPrimary(bytes, {threads, 0});
        ASSERT_EQ(tiles.outcome, HeifDecodeOutcome::decoded) << threads;
        EXPECT_TRUE(tiles.tileByTile) << threads;
        EXPECT_EQ(tiles.tilesDecodedAhead, 0) << threads;
        width = vips_image_get_width(tiles.image.get());
        height = vips_image_get_height(tiles.image.get());
        byTiles.push_back(rowsOf(tiles.image.get()));
    }
    const HeifDecoding whole = decodeHeifPrimary(bytes, {0, 0}, HeifGridPath::libheifWhole);
    ASSERT_EQ(whole.outcome, HeifDecodeOutcome::decoded);
    EXPECT_EQ(width, vips_image_get_width(whole.image.get()));
    EXPECT_EQ(height, vips_image_get_height(whole.image.get()));
    const std::vector<std::uint8_t> expected = rowsOf(whole.image.get());
    for (const std::vector<std::uint8_t>& rows : byTiles) EXPECT_EQ(rows, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, PixfetchHeifGridByTiles,
    ::testing::Values(
        // 2 x 2 tiles of 64 x 64, the right and bottom ones cropped to 120 x 100.
        TileByTileCase{"cropped", "grid_plain.heic"},
        TileByTileCase{"cropped_to_an_odd_size", "grid_plain.heic", -1, -1, 117, 99},
        // irot then imir, every turn with both axes.
        TileByTileCase{"unturned_then_mirrored_0", "grid_turned_mirrored.heic", 0, 0},
        TileByTileCase{"unturned_then_mirrored_1", "grid_turned_mirrored.heic", 0, 1},
        TileByTileCase{"turned_1_then_mirrored_0", "grid_turned_mirrored.heic", 1, 0},
        TileByTileCase{"turned_1_then_mirrored_1", "grid_turned_mirrored.heic", 1, 1},
        TileByTileCase{"turned_2_then_mirrored_0", "grid_turned_mirrored.heic", 2, 0},
        TileByTileCase{"turned_2_then_mirrored_1", "grid_turned_mirrored.heic", 2, 1},
        TileByTileCase{"turned_3_then_mirrored_0", "grid_turned_mirrored.heic", 3, 0},
        TileByTileCase{"turned_3_then_mirrored_1", "grid_turned_mirrored.heic", 3, 1},
        // imir then irot.
        TileByTileCase{"mirrored_1_then_turned_3", "grid_mirrored_turned.heic"},
        TileByTileCase{"mirrored_0_then_turned_1", "grid_mirrored_turned.heic", 1, 0},
        TileByTileCase{"turned_odd_size", "grid_mirrored_turned.heic", 1, 1, 121, 97}),
    [](const ::testing::TestParamInfo<TileByTileCase>& info) { return info.param.name; });

// A grid with alpha is left to libheif whole, which joins the alpha image to it.
TEST(PixfetchHeifGridByTiles, GridWithAlphaIsLeftToLibheif) {
    const std::vector<std::uint8_t> bytes =
        fakes::readBytes(std::string(PIXFETCH_PHONE_FIXTURES) + "/grid_p3_alpha_aux.heic");
    const HeifDecoding decoded = decodeHeifPrimary(bytes, {2, 0});
    ASSERT_EQ(decoded.outcome, HeifDecodeOutcome::decoded);
    EXPECT_FALSE(decoded.tileByTile);
    EXPECT_EQ(vips_image_get_bands(decoded.image.get()), 4);
}

TEST(PixfetchHeifGridDecode, NoTileStreamsForAnImageCodedWhole) {
    EXPECT_TRUE(heifGridTileStreams(
                    fakes::readBytes(std::string(PIXFETCH_PHONE_FIXTURES) + "/coded_yuv444.heic"))
                    .empty());
}

// A tile whose data is damaged fails as it does without decoding ahead: libheif's error.
TEST(PixfetchHeifGridDecode, DamagedTileFailsAsWithoutDecodingAhead) {
    std::vector<std::uint8_t> bytes =
        fakes::readBytes(std::string(PIXFETCH_PHONE_FIXTURES) + "/grid_plain.heic");
    // The mdat's first tile data: its first NAL unit's length made to run past the file.
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t mdat = text.find("mdat");
    ASSERT_NE(mdat, std::string::npos);
    for (std::size_t at = mdat + 4; at < mdat + 8; ++at) bytes[at] = 0xFF;
    const HeifDecoding plain = decodeHeifPrimary(bytes, {0, 0});
    const HeifDecoding ahead = decodeHeifPrimary(bytes, {2, 0});
    EXPECT_EQ(ahead.outcome, plain.outcome);
    EXPECT_EQ(ahead.outcome, HeifDecodeOutcome::failed);
}

}  // namespace
