// Times the stages of converting one picture, so that the next bottleneck of the export shows:
//   pixfetch_export_stages FILE
// decode: the whole first image into memory, a HEIF through libheif as the export decodes it and
// anything else by its libvips loader (on one thread, a grid's tiles on 1 to 12 threads, then
// with the most threads a picture gets); resize (on 1 to 8 threads, then as the export runs it):
// scaling that decoded image into the 4096 box and bringing it to sRGB; then pixfetch's own steps
// through VipsCodec: scale (decode, resize and colour in one pipeline, as the export runs them),
// the PNG attempt with its early abort at the ceiling, each JPEG rung, and the whole ladder both
// ways.
#include <vips/vips.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "pixfetch/export/bounded_image_data.h"
#include "pixfetch/export/export_plan.h"
#include "pixfetch/export_io/heif_decode.h"
#include "pixfetch/export_io/heif_primary_item.h"
#include "pixfetch/export_io/tests/decoded_picture.h"
#include "pixfetch/export_io/vips_codec.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsOf(const std::function<void()>& step) {
    auto start = Clock::now();
    step();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void report(const char* stage, double seconds, const std::string& what) {
    std::printf("   %-32s %7.3f s  %s\n", stage, seconds, what.c_str());
}

std::string sizeOf(const std::optional<std::vector<std::uint8_t>>& encoded) {
    if (!encoded) return "failed or aborted at the ceiling";
    return std::to_string(encoded->size()) + " bytes" +
           (encoded->size() > pixfetch::exportedByteCeiling ? ", over the ceiling" : "");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pixfetch_export_stages FILE\n");
        return 2;
    }
    auto data = pixfetch::fakes::readBytes(argv[1]);
    pixfetch::VipsCodec codec;  // sets libvips up as the export does
    // A HEIF is decoded as the export decodes it (libheif at once, on the threads given),
    // anything else by its libvips loader.
    const bool heif = pixfetch::heifPrimaryKind(data) != pixfetch::HeifPrimaryKind::unknown;
    const bool tiled = pixfetch::heifPrimaryKind(data) == pixfetch::HeifPrimaryKind::grid;
    const auto decodeWhole = [&](int decoderThreads) {
        if (heif) {
            pixfetch::HeifDecoding decoding = pixfetch::decodeHeifPrimary(
                data, {tiled ? std::max(0, decoderThreads - 1) : 0, tiled ? 0 : decoderThreads});
            VipsImage* whole = decoding.image.get();
            if (whole != nullptr) g_object_ref(whole);
            return whole;
        }
        VipsImage* whole = nullptr;
        VipsImage* lazy = vips_image_new_from_buffer(data.data(), data.size(), "", "access",
                                                     VIPS_ACCESS_SEQUENTIAL, nullptr);
        if (lazy == nullptr) return whole;
        whole = vips_image_copy_memory(lazy);
        g_object_unref(lazy);
        return whole;
    };
    // First as on one core (the HEVC decoder on the loader's thread), then with the most
    // threads the export ever gives one picture; a grid's tiles on 1 to 12 threads.
    codec.setThreadsPerPicture({1, 0});
    VipsImage* decoded = nullptr;
    double decodeOnOne = secondsOf([&] { decoded = decodeWhole(0); });
    if (decoded != nullptr) g_object_unref(decoded);
    if (tiled) {
        for (int threads : {1, 2, 4, 6, 8, 12}) {
            double seconds = secondsOf([&] { decoded = decodeWhole(threads); });
            if (decoded != nullptr) g_object_unref(decoded);
            report(("decode, " + std::to_string(threads) + " tile threads").c_str(), seconds, "");
        }
    }
    const int most =
        tiled ? pixfetch::mostTileThreadsPerPicture : pixfetch::mostDecoderThreadsPerPicture;
    codec.setThreadsPerPicture(
        {heif ? pixfetch::mostThreadsAfterDecoding : pixfetch::mostThreadsPerPicture, most});
    double decode = secondsOf([&] { decoded = decodeWhole(most); });
    if (decoded == nullptr) {
        std::fprintf(stderr, "pixfetch_export_stages: %s cannot be decoded\n", argv[1]);
        return 1;
    }
    // A grid decoded tile by tile is read once; the steps below read it many times.
    if (VipsImage* reusable = vips_image_copy_memory(decoded); reusable != nullptr) {
        g_object_unref(decoded);
        decoded = reusable;
    }
    report("decode, one thread", decodeOnOne, "");
    report("decode", decode,
           std::to_string(decoded->Xsize) + " x " + std::to_string(decoded->Ysize));
    int resizedWidth = 0;
    int resizedHeight = 0;
    const auto resizeAndColour = [&] {
        VipsImage* scaled = nullptr;
        VipsImage* colour = nullptr;
        vips_thumbnail_image(decoded, &scaled, pixfetch::longestExportedSide, "height",
                             pixfetch::longestExportedSide, "size", VIPS_SIZE_DOWN, "no_rotate",
                             TRUE, nullptr);
        if (vips_image_get_typeof(scaled, VIPS_META_ICC_NAME) != 0) {
            vips_icc_transform(scaled, &colour, "srgb", "embedded", TRUE, nullptr);
        } else {
            colour = scaled;
            g_object_ref(colour);
        }
        VipsImage* resized = vips_image_copy_memory(colour);
        resizedWidth = resized->Xsize;
        resizedHeight = resized->Ysize;
        g_object_unref(resized);
        g_object_unref(colour);
        g_object_unref(scaled);
    };
    // On 1 to 8 pipeline threads, then on the most the export gives it.
    for (int threads : {1, 2, 4, 8}) {
        vips_concurrency_set(threads);
        report(("resize and colour, " + std::to_string(threads) + " threads").c_str(),
               secondsOf(resizeAndColour), "");
    }
    codec.setThreadsPerPicture(
        {heif ? pixfetch::mostThreadsAfterDecoding : pixfetch::mostThreadsPerPicture, most});
    vips_concurrency_set(heif ? pixfetch::mostThreadsAfterDecoding
                              : pixfetch::mostThreadsPerPicture);
    double resize = secondsOf(resizeAndColour);
    g_object_unref(decoded);
    report("resize and colour", resize,
           std::to_string(resizedWidth) + " x " + std::to_string(resizedHeight));

    std::unique_ptr<pixfetch::ScaledPicture> picture;
    // Each step is timed before its outcome is described.
    double scale = secondsOf([&] { picture = codec.scale(data, pixfetch::longestExportedSide); });
    report("scale (pixfetch, in one)", scale, picture ? "" : "no picture");
    if (!picture) return 1;
    std::optional<std::vector<std::uint8_t>> png;
    double pngSeconds = secondsOf([&] { png = picture->encodePng(pixfetch::exportedByteCeiling); });
    report("PNG attempt", pngSeconds, sizeOf(png));
    for (int quality : pixfetch::jpegQualities) {
        std::optional<std::vector<std::uint8_t>> jpeg;
        double seconds = secondsOf([&] { jpeg = picture->encodeJpeg(quality); });
        report(("JPEG Q" + std::to_string(quality)).c_str(), seconds, sizeOf(jpeg));
    }
    picture.reset();

    // The two ladders take turns, three times each, and the quickest of each is shown: on a
    // busy machine one run says little.
    const std::pair<const char*, pixfetch::LadderPace> ladders[] = {
        {"ladder, one after another", pixfetch::LadderPace::oneAfterAnother},
        {"ladder, PNG beside first JPEG", pixfetch::LadderPace::pngBesideFirstJpeg}};
    double quickest[2] = {1e9, 1e9};
    std::string outcome[2];
    for (int round = 0; round < 3; ++round) {
        for (int ladder = 0; ladder < 2; ++ladder) {
            std::optional<pixfetch::BoundedImage> image;
            pixfetch::ThreadAllowance threads(pixfetch::ThreadAllowance::unbounded);
            double seconds = secondsOf([&] {
                image = pixfetch::boundedImageData(data, codec, threads, ladders[ladder].second);
            });
            quickest[ladder] = std::min(quickest[ladder], seconds);
            outcome[ladder] =
                image ? image->mimeType + ", " + std::to_string(image->data.size()) + " bytes"
                      : "no result";
        }
    }
    for (int ladder = 0; ladder < 2; ++ladder) {
        report(ladders[ladder].first, quickest[ladder], outcome[ladder] + " (best of 3)");
    }
}
