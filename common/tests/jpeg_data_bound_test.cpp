#include "common/jpeg_data_bound.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace lumetra {
namespace {

std::vector<std::uint8_t> photo() {
    std::ifstream file(std::string(GLYPHSCAN_FIXTURES) + "/oriented_6.jpg", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// The photo with its frame header's marker and size changed.
std::vector<std::uint8_t> withFrame(std::optional<std::uint8_t> marker, std::uint16_t width,
                                    std::uint16_t height) {
    std::vector<std::uint8_t> bytes = photo();
    for (std::size_t at = 2; at + 9 < bytes.size(); ++at) {
        if (bytes[at] == 0xFF && (bytes[at + 1] == 0xC0 || bytes[at + 1] == 0xC2)) {
            if (marker) {
                bytes[at + 1] = *marker;
            }
            bytes[at + 5] = static_cast<std::uint8_t>(height >> 8);
            bytes[at + 6] = static_cast<std::uint8_t>(height);
            bytes[at + 7] = static_cast<std::uint8_t>(width >> 8);
            bytes[at + 8] = static_cast<std::uint8_t>(width);
            return bytes;
        }
    }
    ADD_FAILURE() << "no frame header";
    return bytes;
}

struct JpegCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool canHold;
};

void PrintTo(const JpegCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class JpegDataBound : public ::testing::TestWithParam<JpegCase> {};

TEST_P(JpegDataBound, HoldsTheFileToABitForEveryBlock) {
    EXPECT_EQ(jpegDataCanHold(GetParam().bytes), GetParam().canHold);
}

INSTANTIATE_TEST_SUITE_P(
    Files, JpegDataBound,
    ::testing::Values(
        JpegCase{"photo", photo(), true},
        // 15000 x 15000 has 3,515,625 blocks: at least 439,454 bytes; the photo has a few KB.
        JpegCase{"baseline_frame_claiming_more", withFrame(0xC0, 15000, 15000), false},
        JpegCase{"progressive_frame_claiming_more", withFrame(0xC2, 15000, 15000), false},
        // Arithmetic coding can spend less than a bit on a block.
        JpegCase{"arithmetic_frame_claiming_more", withFrame(0xC9, 15000, 15000), true},
        // A height of 0 is set later, by a DNL segment.
        JpegCase{"height_left_to_a_later_segment", withFrame(std::nullopt, 15000, 0), true},
        JpegCase{"not_a_jpeg", std::vector<std::uint8_t>{'G', 'I', 'F', '8'}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumetra
