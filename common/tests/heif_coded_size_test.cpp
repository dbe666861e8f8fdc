#include "common/heif_coded_size.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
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

// The sizes the coded streams of a HEIF state in their own headers, beside the container's.
TEST_P(HeifCodedSize, IsTheLargestStreamsOwnSize) {
    const std::vector<std::uint8_t> bytes = fileBytes(GetParam().path);
    ASSERT_FALSE(bytes.empty()) << GetParam().path;
    EXPECT_EQ(largestCodedPixels(bytes), GetParam().pixels);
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
        // Nothing to read: the decoder judges the file.
        CodedSizeCase{"png", kGlyphscan + "/two_lines.png", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HeifCodedSizeCut, AFileCutShortStatesNoSize) {
    for (const std::string& path :
         {kPixfetch + "/heic_exif_orientation6.heic", kGlyphscan + "/photo.avif"}) {
        std::vector<std::uint8_t> cut = fileBytes(path);
        cut.resize(cut.size() / 3);
        EXPECT_EQ(largestCodedPixels(cut), std::nullopt) << path;
    }
}

}  // namespace
}  // namespace lumetra
