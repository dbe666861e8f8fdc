#include <gtest/gtest.h>

#include <vips/vips.h>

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

// Every tile of the grid is decoded ahead on our threads and handed to libheif, which pastes
// them into the same pixels as when it decodes each tile itself on the calling thread.
TEST_P(PixfetchHeifGridDecode, TilesDecodedAheadGiveTheSamePixels) {
    const std::vector<std::uint8_t> bytes =
        fakes::readBytes(std::string(PIXFETCH_PHONE_FIXTURES) + "/" + GetParam().fixture);
    EXPECT_EQ(heifGridTileStreams(bytes).size(), static_cast<std::size_t>(GetParam().tiles));

    HeifDecoding onThisThread = decodeHeifPrimary(bytes, {0, 0});
    ASSERT_EQ(onThisThread.outcome, HeifDecodeOutcome::decoded);
    EXPECT_EQ(onThisThread.tilesDecodedAhead, 0);
    for (int threads : {1, 3}) {
        HeifDecoding ahead = decodeHeifPrimary(bytes, {threads, 0});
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
