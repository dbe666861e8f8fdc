/*
 * Recognises HEIF files by brand and decodes the primary image into an opaque RGB picture. The
 * pixel bound is applied three times: to the sizes found in the raw bytes, to the size the primary
 * image's handle reports, and to the decoded plane. libheif's objects sit in unique_ptrs created
 * in the order context, handle, options, image, so an early return frees what exists so far, in
 * reverse order. The returned picture owns its pixels and needs none of them.
 */
#include "glyphscan/decode/heif_reader.h"

#include <libheif/heif.h>

#include <algorithm>
#include <memory>

#include "common/heif_coded_size.h"
#include "common/picture_bounds.h"
#include "glyphscan/decode/interleaved_pixels.h"

namespace glyphscan {
namespace {

struct ContextDeleter {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
struct OptionsDeleter {
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

}  // namespace

bool looksLikeHeif(std::span<const std::uint8_t> bytes) {
    // The brands sit in the first box; a prefix is enough and keeps the length an int.
    return heif_check_filetype(bytes.data(),
                               static_cast<int>(std::min<std::size_t>(bytes.size(), 4096))) ==
           heif_filetype_yes_supported;
}

std::optional<Picture> readHeif(std::span<const std::uint8_t> bytes, std::uint64_t mostPixels) {
    // Every item's size, derived images' output and inputs included, before libheif reads
    // the file: libheif allocates a grid's or an overlay's output whole from the sizes its
    // data states, whatever the container claims, and decodes a stream at its own size.
    const auto largest = lumetra::largestDecodedPixels(bytes);
    // Without a value here, the checks on the handle and on the decoded plane still apply the
    // bound.
    if (largest && *largest > mostPixels) {
        return std::nullopt;
    }
    const std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
    if (!context) {
        return std::nullopt;
    }
    // Set before the read, so that the limit is in force while the file is parsed.
    heif_context_set_maximum_image_size_limit(context.get(), lumetra::kLongestHeifSide);
    // The context refers to the caller's buffer instead of copying it, so `bytes` must stay valid
    // until the context is freed on return.
    if (heif_context_read_from_memory_without_copy(context.get(), bytes.data(), bytes.size(),
                                                   nullptr)
            .code != heif_error_Ok) {
        return std::nullopt;
    }
    heif_image_handle* primary = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok) {
        return std::nullopt;
    }
    const std::unique_ptr<heif_image_handle, HandleDeleter> handle(primary);
    const int width = heif_image_handle_get_width(handle.get());
    const int height = heif_image_handle_get_height(handle.get());
    // The signs are tested first, since the casts would turn a negative side into a huge number;
    // the product of two positive ints fits in 64 bits.
    if (width <= 0 || height <= 0 ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > mostPixels) {
        return std::nullopt;
    }
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    const std::unique_ptr<heif_decoding_options, OptionsDeleter> options(
        heif_decoding_options_alloc());
    if (!options) {
        return std::nullopt;
    }
    // The handle's size is the one after transformations, while the pixels come without them: a
    // crop property can leave the plane larger than the size checked above, so the plane is
    // measured again below.
    options->ignore_transformations = 1;
    heif_image* decoded = nullptr;
    if (heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                          options.get())
            .code != heif_error_Ok) {
        return std::nullopt;
    }
    const std::unique_ptr<heif_image, ImageDeleter> image(decoded);
    int stride = 0;
    const std::uint8_t* pixels =
        heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int decodedWidth = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int decodedHeight = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (pixels == nullptr || decodedWidth <= 0 || decodedHeight <= 0 ||
        static_cast<std::uint64_t>(decodedWidth) * static_cast<std::uint64_t>(decodedHeight) >
            mostPixels) {
        return std::nullopt;
    }
    // Copies the pixels while `image` still owns the plane. The channel count must match the
    // chroma requested above, and the stride is libheif's, since rows may be padded.
    return flattenInterleaved(InterleavedPixels{.data = pixels,
                                                .width = decodedWidth,
                                                .height = decodedHeight,
                                                .stride = static_cast<std::size_t>(stride),
                                                .channels = alpha ? 4 : 3,
                                                .alpha = alpha});
}

}  // namespace glyphscan
