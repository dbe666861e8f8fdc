/*
 * Compares two readers of HEIF item boxes with fixture files: one tells how the primary image is
 * stored, the other how many bytes a pixel of its decoded planes takes. Each reader has a case
 * struct, a parameterised test that loads the fixture's bytes and makes one call, and a table of
 * expected answers. Files that are not HEIF sit in both tables, to hold the readers to an answer
 * of "unknown" or nothing.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pixfetch/export_io/heif_primary_item.h"
#include "pixfetch/export_io/tests/decoded_picture.h"

namespace {

using namespace pixfetch;

struct KindCase {
    const char* name;
    std::string path;
    HeifPrimaryKind kind;
    // Must stay below the fixture's size: resize would pad a shorter file with zeros instead of
    // cutting it.
    std::size_t keptBytes = 0;  // the file cut to this many bytes; 0: whole
};

// gtest finds this overload by argument-dependent lookup and prints the case's name in messages
// instead of its raw bytes.
void PrintTo(const KindCase& kind, std::ostream* stream) {
    *stream << kind.name;
}

const std::string phone = std::string(PIXFETCH_PHONE_FIXTURES) + "/";
const std::string own = std::string(PIXFETCH_EXPORT_FIXTURES) + "/";

class PixfetchHeifPrimaryKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(PixfetchHeifPrimaryKind, ReadFromTheItemBoxes) {
    std::vector<std::uint8_t> bytes = fakes::readBytes(GetParam().path);
    // Without this check, a fixture that gave no bytes could pass the cases that expect unknown.
    ASSERT_FALSE(bytes.empty());
    if (GetParam().keptBytes > 0) bytes.resize(GetParam().keptBytes);
    EXPECT_EQ(heifPrimaryKind(bytes), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, PixfetchHeifPrimaryKind,
    ::testing::Values(
        KindCase{"grid", phone + "grid_plain.heic", HeifPrimaryKind::grid},
        // Its thumbnail and auxiliary images are coded whole; the primary is still the grid.
        KindCase{"grid_with_thumbnail_and_auxiliaries", phone + "grid_p3_alpha_aux.heic",
                 HeifPrimaryKind::grid},
        KindCase{"coded_whole", own + "heic_exif_orientation6.heic", HeifPrimaryKind::coded},
        KindCase{"coded_whole_with_thumbnail", own + "stripes_with_thumbnail.heic",
                 HeifPrimaryKind::coded},
        KindCase{"jpeg", phone + "motion_photo.jpg", HeifPrimaryKind::unknown},
        KindCase{"cut_inside_the_item_boxes", phone + "grid_plain.heic", HeifPrimaryKind::unknown,
                 120}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return info.param.name; });

}  // namespace

namespace {

using namespace pixfetch;

struct PlaneCase {
    const char* name;
    std::string path;
    // At 8 bits, 4:2:0 has one luma byte and two chroma planes of a quarter size, 1 + 0.25 + 0.25
    // = 1.5; 4:4:4 has three full planes, 3.0.
    std::optional<double> bytesPerPixel;
};

void PrintTo(const PlaneCase& plane, std::ostream* stream) {
    *stream << plane.name;
}

class PixfetchHeifPlaneBytes : public ::testing::TestWithParam<PlaneCase> {};

TEST_P(PixfetchHeifPlaneBytes, FromTheCodedImagesConfiguration) {
    // Exact comparison of doubles holds here because 1.5 and 3.0 have exact binary forms.
    EXPECT_EQ(heifPlaneBytesPerPixel(fakes::readBytes(GetParam().path)), GetParam().bytesPerPixel);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, PixfetchHeifPlaneBytes,
    ::testing::Values(
        // heif-enc's x265 at its defaults: 8-bit 4:2:0, for a grid read from its first tile.
        PlaneCase{"grid_yuv420", std::string(PIXFETCH_PHONE_FIXTURES) + "/grid_plain.heic", 1.5},
        PlaneCase{"coded_whole_yuv420",
                  std::string(PIXFETCH_EXPORT_FIXTURES) + "/heic_exif_orientation6.heic", 1.5},
        PlaneCase{"coded_whole_yuv444", std::string(PIXFETCH_PHONE_FIXTURES) + "/coded_yuv444.heic",
                  3.0},
        PlaneCase{"jpeg", std::string(PIXFETCH_PHONE_FIXTURES) + "/motion_photo.jpg",
                  std::nullopt}),
    [](const ::testing::TestParamInfo<PlaneCase>& info) { return info.param.name; });

}  // namespace
