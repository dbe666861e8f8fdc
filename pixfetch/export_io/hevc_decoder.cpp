#include "pixfetch/export_io/hevc_decoder.h"

#include <libde265/de265.h>
#include <libheif/heif.h>
#include <libheif/heif_plugin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

namespace pixfetch {
namespace {

struct De265Free {
    void operator()(de265_decoder_context* context) const { de265_free_decoder(context); }
};
using De265Handle = std::unique_ptr<de265_decoder_context, De265Free>;

struct HeifImageRelease {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
using HeifImageHandle = std::unique_ptr<heif_image, HeifImageRelease>;

thread_local int decoderThreads = 0;
thread_local HevcTilesAhead* tilesAhead = nullptr;

// libheif keeps the message's pointer, so every message is a literal.
heif_error decoderError(const char* message) {
    return {heif_error_Decoder_plugin_error, heif_suberror_Unspecified, message};
}

heif_error decoderError(de265_error error) {
    // libde265's texts are static strings as well.
    return {heif_error_Decoder_plugin_error, heif_suberror_Unspecified,
            de265_get_error_text(error)};
}

constexpr heif_error noError{heif_error_Ok, heif_suberror_Unspecified, "Success"};

// One image's decoding: libde265's decoder, fed the NAL units as libheif hands them over, and
// whether warnings of libde265 count as errors.
struct Decoder {
    De265Handle context;
    bool strict = false;
    // With tiles decoded ahead, the stream is kept until decoding, to be looked up among them.
    bool deferred = false;
    std::vector<std::uint8_t> stream;
};

// The decoded picture as a libheif image: same chroma layout, planes and bit depth.
heif_error copyPicture(const de265_image& picture, heif_image** out) {
    const de265_chroma chroma = de265_get_chroma_format(&picture);
    heif_colorspace colorspace = heif_colorspace_YCbCr;
    heif_chroma heifChroma = heif_chroma_420;
    switch (chroma) {
        case de265_chroma_mono:
            colorspace = heif_colorspace_monochrome;
            heifChroma = heif_chroma_monochrome;
            break;
        case de265_chroma_420:
            heifChroma = heif_chroma_420;
            break;
        case de265_chroma_422:
            heifChroma = heif_chroma_422;
            break;
        case de265_chroma_444:
            heifChroma = heif_chroma_444;
            break;
        default:
            return decoderError("Unsupported HEVC chroma format");
    }
    heif_image* created = nullptr;
    heif_error error =
        heif_image_create(de265_get_image_width(&picture, 0), de265_get_image_height(&picture, 0),
                          colorspace, heifChroma, &created);
    if (error.code != heif_error_Ok) return error;
    HeifImageHandle image(created);

    const int planes = chroma == de265_chroma_mono ? 1 : 3;
    constexpr heif_channel channels[] = {heif_channel_Y, heif_channel_Cb, heif_channel_Cr};
    for (int plane = 0; plane < planes; ++plane) {
        const int width = de265_get_image_width(&picture, plane);
        const int height = de265_get_image_height(&picture, plane);
        const int bits = de265_get_bits_per_pixel(&picture, plane);
        if (width <= 0 || height <= 0 || bits < 1 || bits > 16) {
            return decoderError("Invalid HEVC image plane");
        }
        error = heif_image_add_plane(image.get(), channels[plane], width, height, bits);
        if (error.code != heif_error_Ok) return error;
        int sourceStride = 0;
        const std::uint8_t* source = de265_get_image_plane(&picture, plane, &sourceStride);
        int targetStride = 0;
        std::uint8_t* target = heif_image_get_plane(image.get(), channels[plane], &targetStride);
        if (source == nullptr || target == nullptr) return decoderError("Missing image plane");
        const auto rowBytes = static_cast<std::size_t>(width) * (bits > 8 ? 2 : 1);
        for (int row = 0; row < height; ++row) {
            std::memcpy(target + static_cast<std::ptrdiff_t>(row) * targetStride,
                        source + static_cast<std::ptrdiff_t>(row) * sourceStride, rowBytes);
        }
    }
    *out = image.release();
    return noError;
}

// Feeds libde265 the NAL units of one piece of the stream (the parameter sets, then the image's
// slices), each behind its length in four big-endian bytes; false when a length runs past the
// piece or libde265 refuses a unit.
bool pushNalUnits(de265_decoder_context* context, const std::uint8_t* data, std::size_t size) {
    std::size_t offset = 0;
    while (offset < size) {
        if (size - offset < 4) return false;
        const std::size_t length = (std::size_t{data[offset]} << 24) |
                                   (std::size_t{data[offset + 1]} << 16) |
                                   (std::size_t{data[offset + 2]} << 8) | data[offset + 3];
        offset += 4;
        if (length > size - offset || length > std::size_t{INT32_MAX}) return false;
        if (!de265_isOK(
                de265_push_NAL(context, data + offset, static_cast<int>(length), 0, nullptr))) {
            return false;
        }
        offset += length;
    }
    return true;
}

heif_error decodeStream(const Decoder& decoder, heif_image** out) {
    de265_decoder_context* context = decoder.context.get();
    if (const de265_error flushed = de265_flush_data(context); !de265_isOK(flushed)) {
        return decoderError(flushed);
    }

    HeifImageHandle image;
    int more = 1;
    while (more != 0) {
        more = 0;
        const de265_error decoded = de265_decode(context, &more);
        if (!de265_isOK(decoded)) {
            // The decoder asks for more input when the stream ends in the middle of a picture.
            if (decoded == DE265_ERROR_WAITING_FOR_INPUT_DATA) break;
            return decoderError(decoded);
        }
        if (const de265_image* picture = de265_get_next_picture(context);
            picture != nullptr && !image) {
            heif_image* copied = nullptr;
            if (const heif_error error = copyPicture(*picture, &copied);
                error.code != heif_error_Ok) {
                return error;
            }
            image.reset(copied);
        }
    }
    if (!image) return decoderError("The HEVC data holds no picture");

    for (de265_error warning = de265_get_warning(context); warning != DE265_OK;
         warning = de265_get_warning(context)) {
        if (decoder.strict) return decoderError(warning);
        heif_image_add_decoding_warning(image.get(), decoderError(warning));
    }
    *out = image.release();
    return noError;
}

// --- the plugin's entry points

const char* pluginName() {
    return "pixfetch HEVC decoder (libde265, worker threads)";
}

int supportsFormat(heif_compression_format format) {
    // Above libheif's own libde265 decoder (100), so that this one is chosen.
    return format == heif_compression_HEVC ? 120 : 0;
}

heif_error newDecoder(void** decoder) {
    *decoder = nullptr;
    auto created = std::unique_ptr<Decoder>(new (std::nothrow) Decoder);
    if (created) created->context.reset(de265_new_decoder());
    if (!created || !created->context) {
        return {heif_error_Memory_allocation_error, heif_suberror_Unspecified, "HEVC decoder"};
    }
    // Without worker threads libde265 decodes on the calling thread.
    if (const int threads = decoderThreads; threads > 0) {
        if (const de265_error started = de265_start_worker_threads(created->context.get(), threads);
            !de265_isOK(started)) {
            return decoderError(started);
        }
    }
    *decoder = created.release();
    return noError;
}

void freeDecoder(void* decoder) {
    delete static_cast<Decoder*>(decoder);
}

void setStrictDecoding(void* decoder, int strict) {
    static_cast<Decoder*>(decoder)->strict = strict != 0;
}

constexpr const char* damagedData = "Damaged HEVC data: a NAL unit runs past the end";

heif_error pushData(void* decoder, const void* data, std::size_t size) {
    auto* own = static_cast<Decoder*>(decoder);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (tilesAhead != nullptr) {
        try {
            own->stream.insert(own->stream.end(), bytes, bytes + size);
        } catch (const std::bad_alloc&) {
            return {heif_error_Memory_allocation_error, heif_suberror_Unspecified, "HEVC data"};
        }
        own->deferred = true;
        return noError;
    }
    if (!pushNalUnits(own->context.get(), bytes, size)) return decoderError(damagedData);
    return noError;
}

// A tile decoded ahead, unless libheif wants warnings to fail it and the tile has some.
heif_image* tileDecodedAhead(const Decoder& decoder) {
    if (tilesAhead == nullptr) return nullptr;
    heif_image* image = tilesAhead->take(decoder.stream);
    if (image != nullptr && decoder.strict &&
        heif_image_get_decoding_warnings(image, 0, nullptr, 0) > 0) {
        heif_image_release(image);
        return nullptr;
    }
    return image;
}

heif_error decodeImage(void* decoder, heif_image** out) {
    *out = nullptr;
    auto* own = static_cast<Decoder*>(decoder);
    try {
        if (own->deferred) {
            if (heif_image* ready = tileDecodedAhead(*own)) {
                *out = ready;
                return noError;
            }
            if (!pushNalUnits(own->context.get(), own->stream.data(), own->stream.size())) {
                return decoderError(damagedData);
            }
        }
        return decodeStream(*own, out);
    } catch (const std::bad_alloc&) {
        return {heif_error_Memory_allocation_error, heif_suberror_Unspecified, "HEVC image"};
    }
}

// One tile decoded on the calling thread, warnings kept with the image; nothing when it fails.
heif_image* decodeTile(const std::vector<std::uint8_t>& stream) {
    Decoder decoder;
    decoder.context.reset(de265_new_decoder());
    if (!decoder.context || !pushNalUnits(decoder.context.get(), stream.data(), stream.size())) {
        return nullptr;
    }
    heif_image* image = nullptr;
    try {
        if (decodeStream(decoder, &image).code != heif_error_Ok) return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return image;
}

const heif_decoder_plugin plugin{
    .plugin_api_version = 3,
    .get_plugin_name = pluginName,
    .init_plugin = nullptr,
    .deinit_plugin = nullptr,
    .does_support_format = supportsFormat,
    .new_decoder = newDecoder,
    .free_decoder = freeDecoder,
    .push_data = pushData,
    .decode_image = decodeImage,
    .set_strict_decoding = setStrictDecoding,
    .id_name = hevcDecoderId,
};

bool installed = false;
std::once_flag installOnce;

}  // namespace

bool installHevcDecoder() {
    std::call_once(installOnce, [] {
        // Held for the life of the process, so that no heif_deinit of a library that uses
        // libheif as well empties libheif's list of decoders.
        if (heif_init(nullptr).code != heif_error_Ok) return;
        installed = heif_register_decoder_plugin(&plugin).code == heif_error_Ok;
    });
    return installed;
}

HevcTilesAhead::HevcTilesAhead(std::vector<std::vector<std::uint8_t>> streams, int threads,
                               int ahead)
    : streams_(std::move(streams)),
      ahead_(std::max(1, ahead)),
      decoded_(streams_.size(), nullptr),
      done_(streams_.size(), false) {
    for (int started = 0; started < threads; ++started) {
        try {
            threads_.emplace_back([this] { decodeTiles(); });
        } catch (const std::system_error&) {
            break;  // the tiles no thread takes are decoded as usual
        }
    }
    if (threads_.empty()) next_ = streams_.size();
}

HevcTilesAhead::~HevcTilesAhead() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (auto& thread : threads_) thread.join();
    for (heif_image* image : decoded_) {
        if (image != nullptr) heif_image_release(image);
    }
}

void HevcTilesAhead::decodeTiles() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [&] {
            return stopping_ || next_ >= streams_.size() ||
                   next_ < wanted_ + static_cast<std::size_t>(ahead_);
        });
        if (stopping_ || next_ >= streams_.size()) return;
        const std::size_t tile = next_++;
        lock.unlock();
        heif_image* image = decodeTile(streams_[tile]);
        lock.lock();
        decoded_[tile] = image;
        done_[tile] = true;
        changed_.notify_all();
    }
}

heif_image* HevcTilesAhead::take(const std::vector<std::uint8_t>& stream) {
    std::unique_lock lock(mutex_);
    // libheif asks for the tiles in order, so the search starts at the last one asked for.
    std::size_t tile = streams_.size();
    for (std::size_t step = 0; step < streams_.size(); ++step) {
        const std::size_t candidate = (wanted_ + step) % streams_.size();
        if (streams_[candidate] == stream) {
            tile = candidate;
            break;
        }
    }
    if (tile == streams_.size() || threads_.empty()) return nullptr;
    // The threads take the tiles in order and run ahead of the one asked for.
    wanted_ = std::max(wanted_, tile);
    changed_.notify_all();
    changed_.wait(lock, [&] { return done_[tile]; });
    heif_image* image = decoded_[tile];
    decoded_[tile] = nullptr;
    if (image != nullptr) ++handedOver_;
    return image;
}

int HevcTilesAhead::handedOver() const {
    std::lock_guard lock(mutex_);
    return handedOver_;
}

TilesAheadHere::TilesAheadHere(HevcTilesAhead* tiles) : previous_(tilesAhead) {
    tilesAhead = tiles;
}

TilesAheadHere::~TilesAheadHere() {
    tilesAhead = previous_;
}

void setHevcDecoderThreads(int threads) {
    decoderThreads = std::max(0, threads);
}

HevcDecoderThreadsHere::HevcDecoderThreadsHere(int threads) : previous_(decoderThreads) {
    setHevcDecoderThreads(threads);
}

HevcDecoderThreadsHere::~HevcDecoderThreadsHere() {
    decoderThreads = previous_;
}

}  // namespace pixfetch
