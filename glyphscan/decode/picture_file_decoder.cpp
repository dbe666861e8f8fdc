#include "glyphscan/decode/picture_file_decoder.h"

#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "common/bounded_file.h"
#include "common/picture_bounds.h"
#include "glyphscan/decode/bmp_reader.h"
#include "glyphscan/decode/gif_first_image.h"
#include "glyphscan/decode/gif_transparency.h"
#include "glyphscan/decode/heif_reader.h"
#include "glyphscan/decode/leptonica_quiet.h"
#include "glyphscan/decode/pix_handle.h"
#include "glyphscan/decode/stored_data_bound.h"
#include "glyphscan/decode/webp_reader.h"
#include "glyphscan/process/quiet_standard_error.h"

namespace glyphscan {
namespace {

using lumetra::kMostDecodedPixels;

// The background to composite a picture with alpha onto: black under light ink, white under
// dark ink (and when nothing is visible), judged from the visible pixels' mean luminance
// weighted by their opacity. Light text on a clear background would vanish on white.
l_uint32 contrastingBackground(PIX* pix) {
    const l_uint32* data = pixGetData(pix);
    const int wordsPerLine = pixGetWpl(pix);
    const int width = static_cast<int>(pixGetWidth(pix));
    const int height = static_cast<int>(pixGetHeight(pix));
    double weightedLuminance = 0;
    double weight = 0;
    for (int row = 0; row < height; ++row) {
        const l_uint32* line = data + static_cast<std::ptrdiff_t>(row) * wordsPerLine;
        for (int column = 0; column < width; ++column) {
            const l_uint32 word = line[column];
            const double alpha = (word >> L_ALPHA_SHIFT) & 0xff;
            if (alpha == 0) {
                continue;
            }
            const double luminance = 0.299 * ((word >> L_RED_SHIFT) & 0xff) +
                                     0.587 * ((word >> L_GREEN_SHIFT) & 0xff) +
                                     0.114 * ((word >> L_BLUE_SHIFT) & 0xff);
            weightedLuminance += alpha * luminance;
            weight += alpha;
        }
    }
    const bool lightInk = weight > 0 && weightedLuminance / weight > 127.5;
    return lightInk ? 0x00000000 : 0xffffff00;
}

// Brings any depth and colour model to either 8-bit gray or 32-bit RGB without alpha.
PixHandle flattenToGrayOrRgb(PixHandle pix) {
    if (pixGetColormap(pix.get()) != nullptr) {
        // Keeps a colormap's transparency as an alpha channel, handled below.
        pix.reset(pixRemoveColormap(pix.get(), REMOVE_CMAP_BASED_ON_SRC));
        if (!pix) {
            return nullptr;
        }
    }
    if (pixGetDepth(pix.get()) == 32) {
        if (pixGetSpp(pix.get()) == 4) {
            pix.reset(pixAlphaBlendUniform(pix.get(), contrastingBackground(pix.get())));
        }
        return pix;
    }
    if (pixGetDepth(pix.get()) == 8) {
        return pix;
    }
    return PixHandle(pixConvertTo8(pix.get(), 0));
}

// Leptonica reads a GIF's colour map as opaque; the transparent index is marked here.
void markGifTransparency(PIX* pix, std::span<const std::uint8_t> bytes) {
    PIXCMAP* colours = pixGetColormap(pix);
    const auto transparent = gifTransparentIndex(bytes);
    if (colours != nullptr && transparent && *transparent < pixcmapGetCount(colours)) {
        pixcmapSetAlpha(colours, *transparent, 0);
    }
}

bool claimsTooManyPixels(std::uint64_t width, std::uint64_t height) {
    return width * height > kMostDecodedPixels;  // each side is at most 2^31 or 2^16
}

// HEIF, WebP and direct-colour BMP go to their own readers; everything else to Leptonica.
PixHandle decodeWithTheRightLibrary(std::span<const std::uint8_t> bytes) {
    if (looksLikeHeif(bytes)) {
        return readHeif(bytes, kMostDecodedPixels);
    }
    if (looksLikeWebp(bytes)) {
        return readWebp(bytes, kMostDecodedPixels);
    }
    if (isDirectColourBmp(bytes)) {
        return readDirectColourBmp(bytes, kMostDecodedPixels);
    }
    // A GIF goes to Leptonica cut after its first image, which is held to the bound first.
    std::vector<std::uint8_t> firstGifImage;
    if (looksLikeGif(bytes)) {
        const auto first = gifFirstImage(bytes);
        if (!first || claimsTooManyPixels(first->width, first->height) ||
            claimsTooManyPixels(first->screenWidth, first->screenHeight)) {
            return nullptr;
        }
        constexpr std::uint8_t kTrailer = 0x3B;
        firstGifImage.assign(bytes.begin(),
                             bytes.begin() + static_cast<std::ptrdiff_t>(first->end));
        firstGifImage.push_back(kTrailer);
        bytes = firstGifImage;
    }
    // Sizes come from the header before any pixel is decoded: a small file can claim hundreds
    // of megapixels, and the decoded copies and the recogniser's own would take gigabytes.
    l_int32 format = 0, width = 0, height = 0, bitsPerSample = 0, samplesPerPixel = 0, colormap = 0;
    if (pixReadHeaderMem(bytes.data(), bytes.size(), &format, &width, &height, &bitsPerSample,
                         &samplesPerPixel, &colormap) != 0 ||
        width < 0 || height < 0 ||
        claimsTooManyPixels(static_cast<std::uint64_t>(width),
                            static_cast<std::uint64_t>(height))) {
        return nullptr;
    }
    // Leptonica allocates the whole picture before it reads a sample; a file too short for
    // what its header claims is refused first.
    if (width > 0 && height > 0 &&
        !storedDataCanHold(bytes, HeaderClaim{format, static_cast<std::uint64_t>(width),
                                              static_cast<std::uint64_t>(height), bitsPerSample,
                                              samplesPerPixel})) {
        return nullptr;
    }
    // For files with several images Leptonica's memory reader returns the first one.
    PixHandle decoded(pixReadMem(bytes.data(), bytes.size()));
    if (decoded && looksLikeGif(bytes)) {
        markGifTransparency(decoded.get(), bytes);
    }
    return decoded;
}

Picture copyPixels(PIX* pix) {
    Picture picture;
    picture.width = static_cast<int>(pixGetWidth(pix));
    picture.height = static_cast<int>(pixGetHeight(pix));
    picture.pixelsPerInch = static_cast<int>(pixGetYRes(pix));
    const bool colour = pixGetDepth(pix) == 32;
    picture.layout = colour ? PixelLayout::rgb24 : PixelLayout::gray8;
    const std::size_t width = static_cast<std::size_t>(picture.width);
    picture.pixels.resize(width * static_cast<std::size_t>(picture.height) * (colour ? 3 : 1));
    const l_uint32* data = pixGetData(pix);
    const int wordsPerLine = pixGetWpl(pix);
    std::uint8_t* out = picture.pixels.data();
    for (int row = 0; row < picture.height; ++row) {
        const l_uint32* line = data + static_cast<std::ptrdiff_t>(row) * wordsPerLine;
        for (std::size_t column = 0; column < width; ++column) {
            if (colour) {
                const l_uint32 word = line[column];
                *out++ = static_cast<std::uint8_t>(word >> L_RED_SHIFT);
                *out++ = static_cast<std::uint8_t>(word >> L_GREEN_SHIFT);
                *out++ = static_cast<std::uint8_t>(word >> L_BLUE_SHIFT);
            } else {
                *out++ = static_cast<std::uint8_t>(GET_DATA_BYTE(line, column));
            }
        }
    }
    return picture;
}

}  // namespace

PictureFileDecoder::PictureFileDecoder(DecoderMessages messages) : messages_(messages) {
    silenceLeptonica();
}

std::optional<Picture> PictureFileDecoder::decodeFile(const std::string& path) {
    // Refused unread: anything but a regular file (a FIFO would block, a device never ends)
    // and a file over the shared bound.
    const lumetra::FileReadOutcome read = lumetra::readBoundedFile(path);
    const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&read);
    if (bytes == nullptr) {
        return std::nullopt;
    }
    return decodeBytes(*bytes);
}

std::optional<Picture> PictureFileDecoder::decodeBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return std::nullopt;
    }
    std::optional<QuietStandardError> quiet;
    if (messages_ == DecoderMessages::quieted) {
        quiet.emplace();
    }
    PixHandle decoded = decodeWithTheRightLibrary(bytes);
    if (!decoded) {
        return std::nullopt;
    }
    PixHandle flat = flattenToGrayOrRgb(std::move(decoded));
    if (!flat) {
        return std::nullopt;
    }
    return copyPixels(flat.get());
}

}  // namespace glyphscan
