#include "common/heif_coded_size.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace lumetra {
namespace {

std::vector<std::uint8_t> fileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

struct CodedSizeCase {
    const char* name;
    std::string path;
    std::optional<std::uint64_t> pixels;
};

void PrintTo(const CodedSizeCase& testCase, std::ostream* stream) {
    *stream << testCase.name;
}

class HeifCodedSize : public ::testing::TestWithParam<CodedSizeCase> {};

// The pixels the largest item of a HEIF takes to decode: the sizes its coded streams state in
// their own headers and its derived images' output and inputs, beside the container's claims.
TEST_P(HeifCodedSize, IsTheLargestItemsDecodedSize) {
    const std::vector<std::uint8_t> bytes = fileBytes(GetParam().path);
    ASSERT_FALSE(bytes.empty()) << GetParam().path;
    EXPECT_EQ(largestDecodedPixels(bytes), GetParam().pixels);
}

const std::string kCommon = LUMETRA_COMMON_FIXTURES;
const std::string kGlyphscan = GLYPHSCAN_FIXTURES;
const std::string kPixfetch = PIXFETCH_EXPORT_FIXTURES;

INSTANTIATE_TEST_SUITE_P(
    Files, HeifCodedSize,
    ::testing::Values(
        CodedSizeCase{"heic", kPixfetch + "/heic_exif_orientation6.heic", 300u * 200u},
        // HEVC codes 440 x 96 and shows 440 x 90 through its conformance window.
        CodedSizeCase{"heic_conformance_window", kGlyphscan + "/photo.heic", 440u * 90u},
        CodedSizeCase{"avif", kGlyphscan + "/photo.avif", 440u * 90u},
        // The alpha plane is a coded item of its own.
        CodedSizeCase{"avif_with_alpha", kGlyphscan + "/light_ink_transparent.avif", 440u * 90u},
        // The container claims 100 x 100; the stream says otherwise.
        CodedSizeCase{"avif_stream_larger_than_its_claim",
                      kCommon + "/stream_268_megapixels_claims_100.avif", 16384u * 16384u},
        // Derived images: the output size in the item's own data, and its inputs decoded
        // whole. The grid's output equals its ispe and its four tiles' sum.
        CodedSizeCase{"grid", kCommon + "/grid_2x2_tiles_256.heic", 512u * 512u},
        // iloc names more of idat than it holds: read as far as idat goes, as libheif does.
        CodedSizeCase{"grid_extent_past_idat", kCommon + "/grid_extent_past_idat_16000_square.heic",
                      16000u * 16000u},
        // Four tiles naming one tile's data: read once, each counted.
        CodedSizeCase{"grid_tiles_sharing_one_data",
                      kCommon + "/grid_of_one_tile_data_named_four_times.heic", 512u * 512u},
        // Extents naming more bytes than the file holds: refused before they are read.
        CodedSizeCase{"tile_data_named_past_the_file",
                      kCommon + "/tile_naming_its_data_32_times.heic",
                      std::numeric_limits<std::uint64_t>::max()},
        // The same tiles under output fields of 16000 x 16000; the ispe says 512 x 512.
        CodedSizeCase{"grid_output_larger_than_its_claim",
                      kCommon + "/grid_output_16000_square_claims_512.heic", 16000u * 16000u},
        CodedSizeCase{"overlay_canvas_larger_than_its_claim",
                      kCommon + "/overlay_canvas_25444x29594_claims_300x200.heic",
                      25444ull * 29594ull},
        // libheif 1.15 reads outside an input placed at a negative offset; past the right and
        // bottom edges it clips, and the overlay counts its canvas and its input.
        CodedSizeCase{"overlay_input_at_a_negative_offset",
                      kCommon + "/overlay_input_at_a_negative_offset.heic",
                      std::numeric_limits<std::uint64_t>::max()},
        CodedSizeCase{"overlay_input_past_the_right_and_bottom_edges",
                      kCommon + "/overlay_input_past_the_right_and_bottom_edges.heic", 350u * 220u},
        // The primary item is an identity of that overlay and claims 300 x 200.
        CodedSizeCase{"identity_of_a_large_overlay",
                      kCommon + "/identity_of_overlay_canvas_25444x29594.heic",
                      25444ull * 29594ull},
        // Output 512 x 512, sixteen references to one tile of 4096 x 4096, each decoded.
        CodedSizeCase{"grid_tiles_larger_than_its_output",
                      kCommon + "/grid_of_16_tiles_4096_square_output_512.heic",
                      16ull * 4096u * 4096u},
        CodedSizeCase{"grid_naming_itself", kCommon + "/grid_naming_itself.heic",
                      std::numeric_limits<std::uint64_t>::max()},
        // libheif 1.15 aborts on a derived image whose input is no image.
        CodedSizeCase{"identity_of_no_image", kCommon + "/identity_of_no_image.heic",
                      std::numeric_limits<std::uint64_t>::max()},
        CodedSizeCase{"identity_of_a_jpeg_item", kCommon + "/identity_of_a_jpeg_item.heic",
                      std::numeric_limits<std::uint64_t>::max()},
        // Nothing to read: the decoder judges the file.
        CodedSizeCase{"png", kGlyphscan + "/two_lines.png", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A file cut short states what its remaining boxes state, never more than the whole file, or
// is unbounded: a derived image whose fields or inputs were cut cannot be vouched for.
TEST(HeifCodedSizeCut, AFileCutShortStatesNoMoreThanTheWholeFileOrIsUnbounded) {
    for (const std::string& path :
         {kPixfetch + "/heic_exif_orientation6.heic", kGlyphscan + "/photo.avif",
          kCommon + "/grid_2x2_tiles_256.heic"}) {
        const std::vector<std::uint8_t> whole = fileBytes(path);
        const auto wholePixels = largestDecodedPixels(whole);
        ASSERT_TRUE(wholePixels.has_value()) << path;
        for (const std::size_t size : {whole.size() / 3, whole.size() / 10, std::size_t{40}}) {
            const std::vector<std::uint8_t> cut(whole.begin(),
                                                whole.begin() + static_cast<std::ptrdiff_t>(size));
            const std::uint64_t pixels = largestDecodedPixels(cut).value_or(0);
            EXPECT_TRUE(pixels <= *wholePixels ||
                        pixels == std::numeric_limits<std::uint64_t>::max())
                << path << " " << size << ": " << pixels;
        }
    }
}

}  // namespace
}  // namespace lumetra
