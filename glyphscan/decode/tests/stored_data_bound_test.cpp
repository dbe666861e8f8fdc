/*
 * Checks storedDataCanHold, which weighs the bytes a file really has against the picture its
 * header claims. Each StoredCase joins file bytes, a HeaderClaim and the expected answer, and a
 * single parameterised test goes through them. The two helpers build the files in memory, so a
 * huge claim needs no huge fixture.
 */
#include "glyphscan/decode/stored_data_bound.h"

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <cstdint>
#include <string>
#include <vector>

namespace glyphscan {
namespace {

// The resize appends zero bytes and the string's terminator is not copied, so sizes are exact:
// "P6\n4 2\n255\n" with 24 zeros gives 11 + 24 bytes, and 4 x 2 x 3 samples need just those 24.
std::vector<std::uint8_t> textThenZeros(const std::string& text, std::size_t zeros) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.resize(bytes.size() + zeros);
    return bytes;
}

// A little-endian TIFF whose first directory holds only its compression tag, then zeros.
std::vector<std::uint8_t> tiffCompressedWith(std::uint16_t compression, std::size_t zeros) {
    // Numbers are stored low byte first: the directory at offset 8, one entry, tag 259
    // (compression), type 3 (a 16-bit number), count 1. The entry's value comes next.
    std::vector<std::uint8_t> bytes = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 3, 1, 3, 0, 1, 0, 0, 0};
    bytes.push_back(static_cast<std::uint8_t>(compression & 0xff));
    bytes.push_back(static_cast<std::uint8_t>(compression >> 8));
    // Two bytes fill the entry's four-byte value field and four zero bytes say that no directory
    // follows, so the file is 26 bytes plus `zeros`.
    bytes.resize(bytes.size() + 2 + 4 + zeros);
    return bytes;
}

struct StoredCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    HeaderClaim claim;
    bool canHold;
};

void PrintTo(const StoredCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class StoredDataBound : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredDataBound, HoldsTheFileToWhatItsHeaderClaims) {
    EXPECT_EQ(storedDataCanHold(GetParam().bytes, GetParam().claim), GetParam().canHold);
}

// Claims 675,000,000 bytes of samples, while the file made for it has 119 bytes.
const HeaderClaim kRgb15000{IFF_PNM, 15000, 15000, 8, 3};
const HeaderClaim kRgbTiff{IFF_TIFF, 1000, 1000, 8, 3};  // 3,000,000 bytes stored

// Cases sit close to the limit where they can. The packed bitmap needs 2 bytes for each of 2 rows;
// the plain file's six samples take 11 characters, as no separator follows the last; 40,000
// PackBits bytes give at most 2,560,000.
INSTANTIATE_TEST_SUITE_P(
    Files, StoredDataBound,
    ::testing::Values(
        StoredCase{"ppm_header_claiming_15000_square", textThenZeros("P6\n15000 15000\n255\n", 100),
                   kRgb15000, false},
        StoredCase{"ppm_with_its_samples", textThenZeros("P6\n4 2\n255\n", 24),
                   HeaderClaim{IFF_PNM, 4, 2, 8, 3}, true},
        StoredCase{"pgm_of_16_bit_samples", textThenZeros("P5\n4 2\n65535\n", 16),
                   HeaderClaim{IFF_PNM, 4, 2, 16, 1}, true},
        StoredCase{"pbm_rows_packed_in_bits", textThenZeros("P4\n16 2\n", 4),
                   HeaderClaim{IFF_PNM, 16, 2, 1, 1}, true},
        StoredCase{"plain_ppm_two_bytes_a_sample", textThenZeros("P3\n2 1\n255\n0 0 0 0 0 0", 0),
                   HeaderClaim{IFF_PNM, 2, 1, 8, 3}, true},
        StoredCase{"plain_ppm_claiming_more", textThenZeros("P3\n200 100\n255\n0 0 0", 0),
                   HeaderClaim{IFF_PNM, 200, 100, 8, 3}, false},
        StoredCase{"tiff_uncompressed_short", tiffCompressedWith(1, 4096), kRgbTiff, false},
        StoredCase{"tiff_uncompressed_whole", tiffCompressedWith(1, 3'000'000), kRgbTiff, true},
        // PackBits makes at most 128 bytes of 2: 3,000,000 bytes need 46,875.
        StoredCase{"tiff_packbits_short", tiffCompressedWith(32773, 40'000), kRgbTiff, false},
        StoredCase{"tiff_packbits_enough", tiffCompressedWith(32773, 46'875), kRgbTiff, true},
        // LZW, Deflate and the rest expand without a useful bound.
        StoredCase{"tiff_lzw_short", tiffCompressedWith(5, 64), kRgbTiff, true},
        StoredCase{"png_short", textThenZeros("\x89PNG", 64),
                   HeaderClaim{IFF_PNG, 1000, 1000, 8, 3}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace glyphscan
