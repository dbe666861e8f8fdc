// Arbitrary bytes through the real libvips conversion, as a chosen file would reach it.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "pixfetch/export/bounded_image_data.h"
#include "pixfetch/export_io/vips_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static pixfetch::VipsCodec codec;
    pixfetch::ThreadAllowance threads(0);  // one picture, alone
    auto converted = pixfetch::boundedImageData(std::span(data, size), codec, threads);
    if (!converted) return 0;
    // Whatever comes out must honour the export's bounds.
    bool withinBounds = converted->width > 0 && converted->height > 0 &&
                        converted->width <= pixfetch::longestExportedSide &&
                        converted->height <= pixfetch::longestExportedSide &&
                        !converted->data.empty() &&
                        converted->data.size() <= pixfetch::exportedByteCeiling &&
                        (converted->mimeType == "image/png" || converted->mimeType == "image/jpeg");
    if (!withinBounds) std::abort();
    return 0;
}
