#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "pixfetch/export/bounded_image_data.h"
#include "pixfetch/export_io/tests/decoded_picture.h"
#include "pixfetch/export_io/vips_codec.h"

namespace {

using namespace pixfetch;
using fakes::decodePicture;
using fakes::readBytes;

// Pictures stored as phones store them (fixtures/make_phone_fixtures.sh), each against the
// picture a reader of its format shows: heif-convert's for a HEIC grid (its irot and imir
// applied in their order, its Exif orientation not, its primary image and not its thumbnail,
// its profile's colours in sRGB, its alpha kept), the upright source for the JPEGs.
struct PhoneCase {
    const char* name;
    const char* fixture;
    const char* reference;
    double mostDifference;  // mean over the samples, out of 255
};

void PrintTo(const PhoneCase& phone, std::ostream* stream) {
    *stream << phone.name;
}

std::string phoneFixture(const std::string& name) {
    return std::string(PIXFETCH_PHONE_FIXTURES) + "/" + name;
}

class PixfetchPhonePicture : public ::testing::TestWithParam<PhoneCase> {};

TEST_P(PixfetchPhonePicture, ExportedAsItsReaderShowsIt) {
    VipsCodec codec;
    ThreadAllowance threads(0);
    auto image = boundedImageData(readBytes(phoneFixture(GetParam().fixture)), codec, threads);
    ASSERT_TRUE(image.has_value());
    auto exported = decodePicture(image->data);
    auto reference = decodePicture(readBytes(phoneFixture(GetParam().reference)));
    ASSERT_TRUE(exported && reference);

    EXPECT_EQ(image->mimeType, "image/png");
    EXPECT_EQ(exported->width, reference->width);
    EXPECT_EQ(exported->height, reference->height);
    ASSERT_EQ(exported->bands, reference->bands);
    EXPECT_LE(fakes::meanDifference(*exported, *reference), GetParam().mostDifference);
}

TEST_P(PixfetchPhonePicture, NothingButPixelsReachesTheFile) {
    VipsCodec codec;
    auto picture = codec.scale(readBytes(phoneFixture(GetParam().fixture)), longestExportedSide);
    ASSERT_NE(picture, nullptr);
    for (auto encoded : {picture->encodePng(exportedByteCeiling), picture->encodeJpeg(92)}) {
        ASSERT_TRUE(encoded.has_value());
        auto decoded = decodePicture(*encoded);
        ASSERT_TRUE(decoded.has_value());
        for (const char* field : {"exif-data", "xmp-data", "icc-profile-data", "orientation"}) {
            EXPECT_FALSE(decoded->hasField(field)) << field;
        }
        const std::string_view bytes(reinterpret_cast<const char*>(encoded->data()),
                                     encoded->size());
        for (const char* trace : {"Exif", "MPF", "ftyp", "Phone maker", "hdrgainmap"}) {
            EXPECT_EQ(bytes.find(trace), std::string_view::npos) << trace;
        }
        // A JPEG ends at its end-of-image marker: no second image or clip after it.
        if (bytes.substr(0, 2) == "\xff\xd8") {
            EXPECT_EQ(bytes.substr(bytes.size() - 2), "\xff\xd9");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, PixfetchPhonePicture,
    ::testing::Values(
        // libheif decodes the grid for both, so the pixels agree but for the profile's rounding.
        PhoneCase{"grid", "grid_plain.heic", "grid_plain.reference.png", 0.5},
        PhoneCase{"grid_turned_then_mirrored_exif_ignored_not_thumbnail",
                  "grid_turned_mirrored.heic", "grid_turned_mirrored.reference.png", 0.5},
        PhoneCase{"grid_mirrored_then_turned", "grid_mirrored_turned.heic",
                  "grid_mirrored_turned.reference.png", 0.5},
        PhoneCase{"grid_display_p3_with_alpha_depth_and_gain_map", "grid_p3_alpha_aux.heic",
                  "grid_p3_alpha_aux.reference.png", 0.5},
        // JPEG at quality 90 against the source it was made from.
        PhoneCase{"jpeg_with_mpf_image_and_mp4_after_it", "motion_photo.jpg",
                  "upright.reference.png", 3.0},
        PhoneCase{"jpeg_display_p3", "p3_photo.jpg", "upright.reference.png", 3.0}),
    [](const ::testing::TestParamInfo<PhoneCase>& info) { return info.param.name; });

}  // namespace
