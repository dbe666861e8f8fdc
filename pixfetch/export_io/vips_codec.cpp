#include "pixfetch/export_io/vips_codec.h"

#include <malloc.h>
#include <vips/vips.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>

#include "common/heif_coded_size.h"
#include "common/jpeg_data_bound.h"
#include "common/picture_bounds.h"

#include "pixfetch/export/bounded_image_data.h"
#include "pixfetch/export_io/heif_decode.h"
#include "pixfetch/export_io/heif_grid.h"
#include "pixfetch/export_io/heif_primary_item.h"
#include "pixfetch/export_io/hevc_decoder.h"
#include "pixfetch/export_io/png_chunks.h"
#include "pixfetch/export_io/tiff_images.h"
#include "pixfetch/export_io/vips_references.h"

namespace pixfetch {
namespace {

void discardLogMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

bool vipsStarted = false;
std::once_flag vipsStartOnce;

// libvips is process-wide state; it is set up once, on first use.
void startVips() {
    // Each decoding thread would otherwise get its own malloc arena and keep its peak, and a
    // growing mmap threshold would keep every freed picture buffer inside the heap.
    mallopt(M_ARENA_MAX, 2);
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    if (VIPS_INIT("pixfetch") != 0) return;
    // Every evaluation the export starts carries its own count of threads
    // (VIPS_META_CONCURRENCY), taken from the export's allowance; anything else runs on one.
    vips_concurrency_set(1);
    // HEIC photos decode through libheif; ours starts libde265 with the threads the export
    // plans. When libheif refuses it, libheif's own decoder decodes them on one thread.
    installHevcDecoder();
    // Cached operations would keep a finished picture's pixels alive into the next one.
    vips_cache_set_max(0);
    g_log_set_handler(
        "VIPS",
        static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
        discardLogMessage, nullptr);
    vips_operation_block_set("VipsForeignLoad", TRUE);
    for (const char* loader :
         {"VipsForeignLoadJpeg", "VipsForeignLoadPng", "VipsForeignLoadNsgif",
          "VipsForeignLoadWebp", "VipsForeignLoadTiff", "VipsForeignLoadHeif"}) {
        vips_operation_block_set(loader, FALSE);
    }
    vipsStarted = true;
}

enum class LoadRoute { thumbnailFromBuffer, firstImageThenThumbnail, refused };

// thumbnail_buffer would take a HEIF's embedded preview or a smaller TIFF pyramid page, so
// those are loaded as their first (primary) image and scaled from that.
LoadRoute routeForLoader(const char* loader) {
    if (loader == nullptr) return LoadRoute::refused;
    std::string_view name(loader);
    if (name == "VipsForeignLoadJpegBuffer" || name == "VipsForeignLoadPngBuffer" ||
        name == "VipsForeignLoadNsgifBuffer" || name == "VipsForeignLoadWebpBuffer") {
        return LoadRoute::thumbnailFromBuffer;
    }
    if (name == "VipsForeignLoadHeifBuffer" || name == "VipsForeignLoadTiffBuffer") {
        return LoadRoute::firstImageThenThumbnail;
    }
    return LoadRoute::refused;
}

// Pictures up to the shared bound are converted. A header that claims more is refused before
// any pixel is decoded: a GIF of a few KB can claim a 65535 x 65535 frame, which the GIF
// loader allocates whole (17 GB), and a progressive JPEG of that size needs as much.
using lumetra::kMostDecodedPixels;

bool withinDecodeBound(VipsImage* header) {
    return static_cast<std::uint64_t>(vips_image_get_width(header)) *
               static_cast<std::uint64_t>(vips_image_get_height(header)) <=
           kMostDecodedPixels;
}

// A HEIF's coded stream states its own size, which libheif decodes without comparing it with
// the container's: 3 KB claiming 100 x 100 can decode 16384 x 16384 (1.6 GB here, and the
// export runs several pictures at once); a grid's or an overlay's own data states the output
// size libheif allocates, whatever the container claims. The pixels the largest item takes,
// when its sizes can be read.
std::optional<std::uint64_t> codedPixels(std::span<const std::uint8_t> data, const char* loader) {
    if (loader == nullptr || std::string_view(loader) != "VipsForeignLoadHeifBuffer") {
        return std::nullopt;
    }
    return lumetra::largestDecodedPixels(data);
}

bool withinCodedBound(std::span<const std::uint8_t> data, const char* loader) {
    const std::optional<std::uint64_t> coded = codedPixels(data, loader);
    return !coded || *coded <= kMostDecodedPixels;
}

// A JPEG too small for the picture its frame header claims is refused before libvips
// allocates the picture and fills what the data lacks with grey (common/jpeg_data_bound.h).
bool withinDataBound(std::span<const std::uint8_t> data, const char* loader) {
    return loader == nullptr || std::string_view(loader) != "VipsForeignLoadJpegBuffer" ||
           lumetra::jpegDataCanHold(data);
}

bool isCmyk(VipsImage* image) {
    return vips_image_get_interpretation(image) == VIPS_INTERPRETATION_CMYK;
}

// CMYK pixels in sRGB, through the picture's own profile; a standard CMYK profile (libvips'
// built-in one) only when the picture carries none or one that cannot be used. The result
// carries no profile, so nothing converts it a second time.
ImageReference cmykInSrgb(VipsImage* cmyk) {
    ImageReference rgb;
    if (vips_icc_transform(cmyk, rgb.out(), "srgb", "embedded", TRUE, "input_profile", "cmyk",
                           nullptr) != 0) {
        vips_error_clear();
        if (vips_icc_transform(cmyk, rgb.out(), "srgb", "input_profile", "cmyk", nullptr) != 0) {
            return {};
        }
    }
    ImageReference untagged;
    if (vips_copy(rgb.get(), untagged.out(), nullptr) != 0) return {};
    vips_image_remove(untagged.get(), VIPS_META_ICC_NAME);
    return untagged;
}

// The largest JPEG shrink-on-load factor that still leaves the longer side at least
// `longestSide`, so that scaling afterwards only ever shrinks.
int jpegShrinkFactor(VipsImage* header, int longestSide) {
    int longer = std::max(vips_image_get_width(header), vips_image_get_height(header));
    for (int factor : {8, 4, 2}) {
        if ((longer + factor - 1) / factor >= longestSide) return factor;
    }
    return 1;
}

// libvips' thumbnail converts a CMYK picture with its built-in CMYK profile whatever profile
// the picture carries, so CMYK is brought to sRGB here first and scaled after.
ImageReference cmykThumbnail(std::span<const std::uint8_t> data, VipsImage* header, bool isJpeg,
                             int longestSide) {
    ImageReference full(isJpeg
                            ? vips_image_new_from_buffer(
                                  data.data(), data.size(), "", "fail_on", VIPS_FAIL_ON_TRUNCATED,
                                  "shrink", jpegShrinkFactor(header, longestSide), nullptr)
                            : vips_image_new_from_buffer(data.data(), data.size(), "", "fail_on",
                                                         VIPS_FAIL_ON_TRUNCATED, nullptr));
    if (!full) return {};
    ImageReference rgb = cmykInSrgb(full.get());
    ImageReference thumbnail;
    if (!rgb || vips_thumbnail_image(rgb.get(), thumbnail.out(), longestSide, "height", longestSide,
                                     "size", VIPS_SIZE_DOWN, nullptr) != 0) {
        return {};
    }
    return thumbnail;
}

// The TIFF's full-resolution picture, opened lazily: a raw file's first image is often a
// small preview, which is never taken for the picture.
ImageReference fullResolutionTiff(std::span<const std::uint8_t> data) {
    auto choice = fullResolutionTiffImage(data);
    if (!choice) return {};
    switch (choice->place) {
        case TiffImageChoice::Place::firstImage:
            return ImageReference(vips_image_new_from_buffer(
                data.data(), data.size(), "", "fail_on", VIPS_FAIL_ON_TRUNCATED, nullptr));
        case TiffImageChoice::Place::subImageOfFirst:
            return ImageReference(vips_image_new_from_buffer(data.data(), data.size(), "",
                                                             "fail_on", VIPS_FAIL_ON_TRUNCATED,
                                                             "subifd", choice->index, nullptr));
        case TiffImageChoice::Place::laterPage:
            return ImageReference(vips_image_new_from_buffer(data.data(), data.size(), "",
                                                             "fail_on", VIPS_FAIL_ON_TRUNCATED,
                                                             "page", choice->index, nullptr));
    }
    return {};
}

// A HEIF's primary image, decoded at once on the threads given; libvips' loader only for what
// ours leaves to it (more than 8 bits a sample), read top to bottom once from the decoder's own
// copy of the pixels instead of being copied whole into a second one first.
ImageReference fullHeif(std::span<const std::uint8_t> data, HeifDecodeThreads threads,
                        ThreadAllowance& allowance) {
    HeifDecoding decoding = decodeHeifPrimary(data, threads, allowance);
    if (decoding.outcome == HeifDecodeOutcome::decoded) return std::move(decoding.image);
    if (decoding.outcome == HeifDecodeOutcome::failed) return {};
    return ImageReference(vips_image_new_from_buffer(data.data(), data.size(), "", "fail_on",
                                                     VIPS_FAIL_ON_TRUNCATED, "access",
                                                     VIPS_ACCESS_SEQUENTIAL, nullptr));
}

ImageReference thumbnailOf(std::span<const std::uint8_t> data, int longestSide,
                           HeifDecodeThreads heifThreads, ThreadAllowance& allowance) {
    const char* loader = vips_foreign_find_load_buffer(data.data(), data.size());
    ImageReference thumbnail;
    switch (routeForLoader(loader)) {
        case LoadRoute::refused:
            return {};
        case LoadRoute::thumbnailFromBuffer: {
            // Opening reads the header only; the pixels are decoded by the thumbnail below.
            ImageReference header(
                vips_image_new_from_buffer(data.data(), data.size(), "", nullptr));
            if (!header || !withinDecodeBound(header.get()) || !withinDataBound(data, loader)) {
                return {};
            }
            if (isCmyk(header.get())) {
                return cmykThumbnail(data, header.get(),
                                     std::string_view(loader) == "VipsForeignLoadJpegBuffer",
                                     longestSide);
            }
            // fail_on given as an argument is ignored by thumbnail_buffer; the loader's option
            // string is honoured. A truncated file must fail instead of coming out half grey.
            if (vips_thumbnail_buffer(const_cast<std::uint8_t*>(data.data()), data.size(),
                                      thumbnail.out(), longestSide, "height", longestSide, "size",
                                      VIPS_SIZE_DOWN, "option_string", "fail_on=truncated",
                                      nullptr) != 0) {
                return {};
            }
            return thumbnail;
        }
        case LoadRoute::firstImageThenThumbnail: {
            if (!withinCodedBound(data, loader)) return {};
            bool isTiff = std::string_view(loader) == "VipsForeignLoadTiffBuffer";
            if (!isTiff) {
                // The size the header claims is checked before anything is decoded.
                ImageReference header(
                    vips_image_new_from_buffer(data.data(), data.size(), "", nullptr));
                if (!header || !withinDecodeBound(header.get())) return {};
            }
            ImageReference full(isTiff ? fullResolutionTiff(data)
                                       : fullHeif(data, heifThreads, allowance));
            if (!full || !withinDecodeBound(full.get())) return {};
            if (isCmyk(full.get())) {
                ImageReference rgb = cmykInSrgb(full.get());
                if (!rgb) return {};
                full = std::move(rgb);
            }
            // libheif has already applied the HEIF's own rotation; the EXIF orientation that
            // phones also store must not turn the picture a second time.
            gboolean noRotate = std::string_view(loader) == "VipsForeignLoadHeifBuffer";
            if (vips_thumbnail_image(full.get(), thumbnail.out(), longestSide, "height",
                                     longestSide, "size", VIPS_SIZE_DOWN, "no_rotate", noRotate,
                                     nullptr) != 0) {
                return {};
            }
            return thumbnail;
        }
    }
    return {};
}

// Pixels tagged with an RGB profile (Display P3, Adobe RGB, ...) are brought to sRGB before
// the profile is stripped on save; untagged pixels are taken as they are.
ImageReference inSrgb(ImageReference image) {
    if (vips_image_get_typeof(image.get(), VIPS_META_ICC_NAME) == 0) return image;
    int depth = vips_image_get_format(image.get()) == VIPS_FORMAT_USHORT ? 16 : 8;
    ImageReference converted;
    if (vips_icc_transform(image.get(), converted.out(), "srgb", "embedded", TRUE, "depth", depth,
                           nullptr) != 0) {
        // A profile that cannot be read leaves the pixels as they are, like an untagged file.
        vips_error_clear();
        return image;
    }
    return converted;
}

// Every evaluation libvips runs for a picture (decoding and scaling, each encoding) reports its
// progress here, on the thread that runs it; once the export is interrupted the evaluation is
// killed and fails at its next tile instead of running to the end.
void stopIfInterrupted(VipsImage* image, VipsProgress* progress, gpointer data) {
    if (!static_cast<const ExportInterruption*>(data)->requested()) return;
    vips_image_set_kill(image, TRUE);
    if (progress != nullptr && progress->im != nullptr) vips_image_set_kill(progress->im, TRUE);
}

void stopWhenInterrupted(VipsImage* image, const ExportInterruption& interruption) {
    vips_image_set_progress(image, TRUE);
    auto* data = const_cast<ExportInterruption*>(&interruption);
    g_signal_connect(image, "preeval", G_CALLBACK(stopIfInterrupted), data);
    g_signal_connect(image, "eval", G_CALLBACK(stopIfInterrupted), data);
}

// pngsave writes a density (the source's, or a default one) as a pHYs chunk even when told to strip
// metadata; the chunk (21 bytes) is taken out of the finished file.
constexpr std::size_t physChunkBytes = 21;

struct PngCollector {
    std::vector<std::uint8_t> bytes;
    std::size_t byteCeiling = 0;
};

// The whole JPEG, collected where it will be returned, without a second copy.
gint64 collectJpegBytes(VipsTargetCustom*, const void* data, gint64 length, gpointer user) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(user);
    try {
        const auto* first = static_cast<const std::uint8_t*>(data);
        bytes->insert(bytes->end(), first, first + static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return length;
}

// Refusing the write fails the encode at once, so a PNG that will not fit costs little.
gint64 collectPngBytes(VipsTargetCustom*, const void* data, gint64 length, gpointer user) {
    auto* collector = static_cast<PngCollector*>(user);
    auto count = static_cast<std::size_t>(length);
    if (collector->bytes.size() + count > collector->byteCeiling) return -1;
    try {
        const auto* first = static_cast<const std::uint8_t*>(data);
        collector->bytes.insert(collector->bytes.end(), first, first + count);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return length;
}

class VipsScaledPicture final : public ScaledPicture {
  public:
    VipsScaledPicture(ImageReference pixels, const ExportInterruption& interruption)
        : pixels_(std::move(pixels)), interruption_(interruption) {
        stopWhenInterrupted(pixels_.get(), interruption_);
        // The pixels are in memory and each encoder runs on libvips' write-behind thread alone:
        // one pipeline thread is all an encoding can use. Every image made from these pixels
        // carries the count into its evaluation.
        vips_image_set_int(pixels_.get(), VIPS_META_CONCURRENCY, 1);
    }

    std::int64_t width() const override { return vips_image_get_width(pixels_.get()); }
    std::int64_t height() const override { return vips_image_get_height(pixels_.get()); }

    std::optional<std::vector<std::uint8_t>> encodePng(std::size_t byteCeiling) override {
        PngCollector collector{{}, byteCeiling + physChunkBytes};
        try {
            // Address space only: pages are touched as the encoder fills them, and the buffer
            // never moves while it grows to the ceiling.
            collector.bytes.reserve(collector.byteCeiling);
        } catch (const std::bad_alloc&) {
            return std::nullopt;
        }
        ObjectReference<VipsTargetCustom> target(vips_target_custom_new());
        g_signal_connect(target.get(), "write", G_CALLBACK(collectPngBytes), &collector);
        int status =
            vips_pngsave_target(pixels_.get(), VIPS_TARGET(target.get()), "strip", TRUE, nullptr);
        vips_error_clear();
        if (status != 0) return std::nullopt;
        removePngChunks(collector.bytes, "pHYs");
        return std::move(collector.bytes);
    }

    std::optional<std::vector<std::uint8_t>> encodeJpeg(int quality) override {
        VipsImage* opaque = opaquePixels();
        if (opaque == nullptr) return std::nullopt;
        std::vector<std::uint8_t> bytes;
        ObjectReference<VipsTargetCustom> target(vips_target_custom_new());
        g_signal_connect(target.get(), "write", G_CALLBACK(collectJpegBytes), &bytes);
        int status = vips_jpegsave_target(opaque, VIPS_TARGET(target.get()), "Q", quality, "strip",
                                          TRUE, nullptr);
        vips_error_clear();
        if (status != 0 || bytes.empty()) return std::nullopt;
        return bytes;
    }

  private:
    // JPEG has no alpha; libvips would flatten onto black on its own, photos expect white.
    VipsImage* opaquePixels() {
        if (!vips_image_hasalpha(pixels_.get())) return pixels_.get();
        if (!flattened_) {
            double white = vips_image_get_format(pixels_.get()) == VIPS_FORMAT_USHORT ? 65535 : 255;
            VipsArrayDouble* background = vips_array_double_newv(1, white);
            ImageReference flat;
            int status = vips_flatten(pixels_.get(), flat.out(), "background", background, nullptr);
            vips_area_unref(VIPS_AREA(background));
            if (status != 0) return nullptr;
            flattened_ = std::move(flat);
            stopWhenInterrupted(flattened_.get(), interruption_);
        }
        return flattened_.get();
    }

    ImageReference pixels_;
    ImageReference flattened_;
    const ExportInterruption& interruption_;
};

// The bytes one sample of the format takes.
std::size_t sampleBytes(VipsImage* image) {
    return static_cast<std::size_t>(vips_format_sizeof(vips_image_get_format(image)));
}

}  // namespace

WorkingBytes VipsCodec::workingBytes(std::span<const std::uint8_t> data, int longestSide) {
    std::call_once(vipsStartOnce, startVips);
    if (!vipsStarted) return {};
    const char* loader = vips_foreign_find_load_buffer(data.data(), data.size());
    const LoadRoute route = routeForLoader(loader);
    ImageReference header(route == LoadRoute::refused
                              ? nullptr
                              : vips_image_new_from_buffer(data.data(), data.size(), "", nullptr));
    vips_error_clear();
    if (!header || !withinDecodeBound(header.get()) || !withinDataBound(data, loader)) return {};
    const std::optional<std::uint64_t> coded = codedPixels(data, loader);
    if (coded && *coded > kMostDecodedPixels) return {};

    const auto width = static_cast<std::size_t>(vips_image_get_width(header.get()));
    const auto height = static_cast<std::size_t>(vips_image_get_height(header.get()));
    // The library decodes the larger of the claimed and the coded size.
    const std::size_t decodedPixels =
        std::max(width * height, static_cast<std::size_t>(coded.value_or(0)));
    const int bands = vips_image_get_bands(header.get());
    // Grey pictures with a profile come out in colour.
    const std::size_t pixelBytes = static_cast<std::size_t>(bands == 1   ? 3
                                                            : bands == 2 ? 4
                                                                         : bands) *
                                   sampleBytes(header.get());
    const double shrink = std::min(
        1.0, static_cast<double>(longestSide) / static_cast<double>(std::max(width, height)));
    const std::size_t scaledBytes =
        static_cast<std::size_t>(static_cast<double>(width) * shrink + 1) *
        static_cast<std::size_t>(static_cast<double>(height) * shrink + 1) * pixelBytes;
    // Line buffers, thread stacks and the codecs' own tables.
    constexpr std::size_t overhead = 4u << 20;

    // libheif holds the decoded YCbCr planes beside the RGB it makes of them, 8-bit 4:4:4 (or
    // twice that over 8 bits) when the file does not say; a TIFF only its decoded strips. A grid
    // decoded one tile at a time holds only a few tiles beside its RGB (the 8 MiB below), and
    // gives its rows back as the scaled copy is made.
    const bool heif = std::string_view(loader) == "VipsForeignLoadHeifBuffer";
    const double planeBytes = heif && !heifGridLayout(data)
                                  ? heifPlaneBytesPerPixel(data).value_or(
                                        3.0 * static_cast<double>(sampleBytes(header.get())))
                                  : 0.0;

    WorkingBytes bytes;
    // A HEIF or TIFF is decoded whole by its library while the scaled copy is made; the other
    // loaders stream a band of lines into it.
    bytes.decoding =
        scaledBytes + overhead +
        (route == LoadRoute::firstImageThenThumbnail
             ? decodedPixels * pixelBytes +
                   static_cast<std::size_t>(planeBytes * static_cast<double>(decodedPixels)) +
                   (8u << 20)
             : width * pixelBytes * 512);
    // The scaled pixels, the PNG attempt up to the ceiling beside the first JPEG rung, which a
    // photo brings to well under a quarter of the pixels.
    bytes.encoding = scaledBytes + exportedByteCeiling + scaledBytes / 4 + overhead;
    // HEVC images go through our decoder, which takes the decoder threads of the plan.
    const char* compression = nullptr;
    bytes.sharedDecoding =
        vips_image_get_typeof(header.get(), "heif-compression") != 0 &&
        vips_image_get_string(header.get(), "heif-compression", &compression) == 0 &&
        std::string_view(compression) == "hevc";
    // A grid's tiles are decoded on threads of their own, one tile to a thread.
    bytes.tiledDecoding = bytes.sharedDecoding && heifPrimaryKind(data) == HeifPrimaryKind::grid;
    return bytes;
}

ThreadNeed VipsCodec::encodingThreads() const {
    return {3, 0};
}

void VipsCodec::setThreadsPerPicture(CodecThreads threads) {
    std::call_once(vipsStartOnce, startVips);
    if (!vipsStarted) return;
    threads_ = threads;
}

std::unique_ptr<ScaledPicture> VipsCodec::scale(std::span<const std::uint8_t> data, int longestSide,
                                                ThreadAllowance& threads) {
    std::call_once(vipsStartOnce, startVips);
    if (!vipsStarted) return nullptr;
    vips_error_clear();

    // A grid's tiles are shared between this thread and the decoder's other threads, one tile to
    // a thread; an image coded whole goes to libde265's threads while this one waits.
    const bool tiled = heifPrimaryKind(data) == HeifPrimaryKind::grid;
    const HeifDecodeThreads heifThreads{tiled ? std::max(0, threads_.decoder - 1) : 0,
                                        tiled ? 0 : threads_.decoder};
    ImageReference thumbnail = thumbnailOf(data, longestSide, heifThreads, threads);
    ImageReference upright = thumbnail ? inSrgb(std::move(thumbnail)) : ImageReference();
    if (upright) stopWhenInterrupted(upright.get(), interruption_);
    // Decoded once, here: every encoding attempt then reads these pixels, and a sequential
    // loader is never asked to read its source a second time. The pipeline runs on as many of
    // libvips' threads as the allowance gives now, at least one.
    ImageReference pixels;
    if (upright) {
        const ThreadAllowance::Hold pipeline =
            threads.take({1, 0}, {std::max(1, threads_.pipeline), 0});
        vips_image_set_int(upright.get(), VIPS_META_CONCURRENCY, std::max(1, pipeline.pooled()));
        pixels = ImageReference(vips_image_copy_memory(upright.get()));
    }
    vips_error_clear();
    if (!pixels) return nullptr;
    return std::make_unique<VipsScaledPicture>(std::move(pixels), interruption_);
}

}  // namespace pixfetch
