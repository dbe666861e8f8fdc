/*
 * Reads pictures back through libvips and makes JPEGs for the export tests. decodePicture turns
 * encoded bytes into plain 8-bit samples with per-band averages and metadata names, which the
 * DecodedPicture methods and meanDifference then work on without libvips. The generators build a
 * lazy libvips pipeline that is computed when jpegOf encodes it. Both decoding and generating
 * start libvips first, so a test need not do so.
 */
#include "pixfetch/export_io/tests/decoded_picture.h"

#include <vips/vips.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

namespace pixfetch::fakes {
namespace {

struct Unref {
    void operator()(void* object) const { g_object_unref(object); }
};
using Image = std::unique_ptr<VipsImage, Unref>;

// A non-null return would end vips_image_map early, so null is what lets it go through all the
// fields.
void* collectField(VipsImage*, const char* name, GValue*, void* user) {
    static_cast<std::vector<std::string>*>(user)->push_back(name);
    return nullptr;
}

void startVips() {
    static std::once_flag started;
    std::call_once(started, [] { VIPS_INIT("pixfetch-tests"); });
}

// The picture as a JPEG of quality 95; empty when libvips cannot encode it.
std::vector<std::uint8_t> jpegOf(VipsImage* picture) {
    void* buffer = nullptr;
    std::size_t length = 0;
    std::vector<std::uint8_t> bytes;
    if (vips_jpegsave_buffer(picture, &buffer, &length, "Q", 95, nullptr) == 0) {
        const auto* first = static_cast<const std::uint8_t*>(buffer);
        bytes.assign(first, first + length);
    }
    // g_free accepts null, so a failed save needs no branch and gives back an empty vector.
    g_free(buffer);
    return bytes;
}

}  // namespace

std::optional<DecodedPicture> decodePicture(std::span<const std::uint8_t> bytes) {
    startVips();
    // libvips does not copy the buffer, so the caller's bytes must stay alive until the pixels are
    // written out below.
    Image image(vips_image_new_from_buffer(bytes.data(), bytes.size(), "", nullptr));
    if (!image) return std::nullopt;
    DecodedPicture decoded;
    decoded.width = vips_image_get_width(image.get());
    decoded.height = vips_image_get_height(image.get());
    decoded.bands = vips_image_get_bands(image.get());
    const char* loader = nullptr;
    // The string belongs to the image, so it is copied into the result before the image is
    // released.
    if (vips_image_get_string(image.get(), "vips-loader", &loader) == 0) decoded.loader = loader;
    vips_image_map(image.get(), collectField, &decoded.metadataFields);

    VipsImage* cast = nullptr;
    if (vips_cast_uchar(image.get(), &cast, nullptr) != 0) return std::nullopt;
    Image eight(cast);
    std::size_t size = 0;
    // Pixels are computed only here, so a file whose header loads can still fail at this point.
    void* memory = vips_image_write_to_memory(eight.get(), &size);
    if (memory == nullptr) return std::nullopt;
    const auto* first = static_cast<const std::uint8_t*>(memory);
    decoded.pixels.assign(first, first + size);
    g_free(memory);

    decoded.bandAverages.assign(static_cast<std::size_t>(decoded.bands), 0);
    // Samples are interleaved: with three bands, index 4 is band 1 of the second pixel, as 4 % 3
    // is 1.
    for (std::size_t index = 0; index < decoded.pixels.size(); ++index) {
        decoded.bandAverages[index % static_cast<std::size_t>(decoded.bands)] +=
            decoded.pixels[index];
    }
    double count = static_cast<double>(decoded.width) * decoded.height;
    for (auto& average : decoded.bandAverages) average /= count;
    return decoded;
}

std::vector<double> DecodedPicture::pixel(int x, int y) const {
    std::vector<double> values;
    // In a picture 10 wide with three bands, pixel (2, 1) starts at (1 * 10 + 2) * 3 = 36. Nothing
    // checks the range, so x and y must lie inside the picture.
    std::size_t offset = (static_cast<std::size_t>(y) * width + x) * bands;
    for (int band = 0; band < bands; ++band) values.push_back(pixels[offset + band]);
    return values;
}

bool DecodedPicture::hasField(const std::string& name) const {
    for (const auto& field : metadataFields) {
        if (field == name) return true;
    }
    return false;
}

std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(stream), {});
}

double meanDifference(const DecodedPicture& first, const DecodedPicture& second) {
    // Samples differ by at most 255, so this value fails a closeness check, and the loop below
    // never reads past a shorter picture.
    if (first.pixels.size() != second.pixels.size()) return 1e9;
    double total = 0;
    for (std::size_t index = 0; index < first.pixels.size(); ++index) {
        total += std::abs(static_cast<double>(first.pixels[index]) - second.pixels[index]);
    }
    return total / static_cast<double>(first.pixels.size());
}

}  // namespace pixfetch::fakes

namespace pixfetch::fakes {

std::vector<std::uint8_t> generatedGradientJpeg(int width, int height) {
    startVips();
    VipsImage* xy = nullptr;
    VipsImage* made = nullptr;
    vips_xyz(&xy, width, height, nullptr);
    // Band 0 of vips_xyz holds each pixel's x, which gives a ramp from left to right.
    vips_extract_band(xy, &made, 0, nullptr);
    g_object_unref(xy);
    Image raw(made);
    VipsImage* scaled = nullptr;
    // The factor fits the ramp to 8 bits at any width: at width 5000, x = 2500 gives 127.5 before
    // the conversion.
    vips_linear1(raw.get(), &scaled, 255.0 / width, 0.0, "uchar", TRUE, nullptr);
    Image eight(scaled);
    return jpegOf(eight.get());
}

std::vector<std::uint8_t> generatedNoiseJpeg(int width, int height, double sigma) {
    startVips();
    VipsImage* bands[3] = {};
    for (int band = 0; band < 3; ++band) {
        // A seed per band keeps the three bands different from each other, yet the same on each
        // run.
        vips_gaussnoise(&bands[band], width, height, "sigma", sigma, "mean", 128.0, "seed", band,
                        nullptr);
    }
    VipsImage* joined = nullptr;
    vips_bandjoin(bands, &joined, 3, nullptr);
    // The joined image holds its own references to its inputs, so these can be dropped before
    // anything is computed.
    for (VipsImage* band : bands) g_object_unref(band);
    Image colour(joined);
    VipsImage* cast = nullptr;
    // The noise is floating point and can leave 0 to 255; the cast clips it.
    vips_cast_uchar(colour.get(), &cast, nullptr);
    Image eight(cast);
    return jpegOf(eight.get());
}

}  // namespace pixfetch::fakes
