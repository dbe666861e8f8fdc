/*
 * Decodes WebP bytes with libwebp and flattens the result into a Picture. readWebp reads the
 * header and applies the pixel bound first, then sends animations to readFirstFrame and decodes
 * still pictures in one call; both paths end in flattenInterleaved. Any failure on the way gives
 * nullopt, and the deleters release what libwebp allocated on every return.
 */
#include "glyphscan/decode/webp_reader.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>

#include "glyphscan/decode/interleaved_pixels.h"

namespace glyphscan {
namespace {

struct AnimationDeleter {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};
// Buffers from WebPDecodeRGB and WebPDecodeRGBA have to go back through WebPFree, not delete.
struct BufferDeleter {
    void operator()(std::uint8_t* pixels) const { WebPFree(pixels); }
};

std::optional<Picture> readFirstFrame(std::span<const std::uint8_t> bytes) {
    WebPAnimDecoderOptions options;
    // Fails when header and library versions do not match. It also fills in the defaults, so the
    // fields are set after it.
    if (!WebPAnimDecoderOptionsInit(&options)) {
        return std::nullopt;
    }
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    // Only points at the caller's bytes, which must stay unchanged while the decoder lives.
    const WebPData data{bytes.data(), bytes.size()};
    const std::unique_ptr<WebPAnimDecoder, AnimationDeleter> decoder(
        WebPAnimDecoderNew(&data, &options));
    WebPAnimInfo info;
    if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info)) {
        return std::nullopt;
    }
    std::uint8_t* canvas = nullptr;
    int timestamp = 0;
    // The canvas belongs to the decoder and goes away with it, so it is flattened before this
    // function returns.
    if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) || canvas == nullptr) {
        return std::nullopt;
    }
    const int width = static_cast<int>(info.canvas_width);
    const int height = static_cast<int>(info.canvas_height);
    return flattenInterleaved(InterleavedPixels{.data = canvas,
                                                .width = width,
                                                .height = height,
                                                .stride = static_cast<std::size_t>(width) * 4,
                                                .channels = 4,
                                                .alpha = true});
}

}  // namespace

bool looksLikeWebp(std::span<const std::uint8_t> bytes) {
    // The length is tested first so that memcmp stays inside the input. Bytes 4 to 7 hold the RIFF
    // size, which differs between files, and are not compared.
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
           std::memcmp(bytes.data() + 8, "WEBP", 4) == 0;
}

std::optional<Picture> readWebp(std::span<const std::uint8_t> bytes, std::uint64_t mostPixels) {
    WebPBitstreamFeatures features;
    // For an animation these are the canvas's sizes, which the decoder allocates first.
    if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK ||
        features.width <= 0 || features.height <= 0 ||
        static_cast<std::uint64_t>(features.width) * static_cast<std::uint64_t>(features.height) >
            mostPixels) {
        // The sizes are widened to 64 bits before they are multiplied, so the product cannot wrap
        // round and slip under the bound.
        return std::nullopt;
    }
    if (features.has_animation) {
        return readFirstFrame(bytes);
    }
    int width = 0;
    int height = 0;
    const int channels = features.has_alpha ? 4 : 3;
    const std::unique_ptr<std::uint8_t, BufferDeleter> pixels(
        features.has_alpha ? WebPDecodeRGBA(bytes.data(), bytes.size(), &width, &height)
                           : WebPDecodeRGB(bytes.data(), bytes.size(), &width, &height));
    // The bound was applied to the header's sizes, so a decode that reports other sizes is
    // refused.
    if (!pixels || width != features.width || height != features.height) {
        return std::nullopt;
    }
    return flattenInterleaved(
        InterleavedPixels{.data = pixels.get(),
                          .width = width,
                          .height = height,
                          .stride = static_cast<std::size_t>(width) * channels,
                          .channels = channels,
                          .alpha = features.has_alpha != 0});
}

}  // namespace glyphscan
