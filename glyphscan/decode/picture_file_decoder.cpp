#include "glyphscan/decode/picture_file_decoder.h"

#include <array>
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
#include "glyphscan/decode/interleaved_pixels.h"
#include "glyphscan/decode/leptonica_quiet.h"
#include "glyphscan/decode/pix_handle.h"
#include "glyphscan/decode/stored_data_bound.h"
#include "glyphscan/decode/webp_reader.h"
#include "glyphscan/process/quiet_standard_error.h"

namespace glyphscan {
namespace {

using lumetra::kMostDecodedPixels;

// The picture's pixels as Leptonica words: red, green, blue, alpha.
std::array<std::uint8_t, 4> rgbaOf(l_uint32 word) {
    return {static_cast<std::uint8_t>(word >> L_RED_SHIFT),
            static_cast<std::uint8_t>(word >> L_GREEN_SHIFT),
            static_cast<std::uint8_t>(word >> L_BLUE_SHIFT),
            static_cast<std::uint8_t>(word >> L_ALPHA_SHIFT)};
}

// Brings any depth and colour model to either 8-bit gray or 32-bit RGB, with alpha where the
// file has it.
PixHandle grayOrRgb(PixHandle pix) {
    if (pixGetColormap(pix.get()) != nullptr) {
        // Keeps a colormap's transparency as an alpha channel.
        pix.reset(pixRemoveColormap(pix.get(), REMOVE_CMAP_BASED_ON_SRC));
        if (!pix) {
            return nullptr;
        }
    }
    if (pixGetDepth(pix.get()) == 32 || pixGetDepth(pix.get()) == 8) {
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

// An 8-bit gray or 32-bit Leptonica picture as a Picture; one with alpha is composited onto the
// contrasting background as the other readers' pictures are.
Picture pictureOf(PIX* pix) {
    const int width = static_cast<int>(pixGetWidth(pix));
    const int height = static_cast<int>(pixGetHeight(pix));
    const l_uint32* data = pixGetData(pix);
    const int wordsPerLine = pixGetWpl(pix);
    const auto line = [&](int row) {
        return data + static_cast<std::ptrdiff_t>(row) * wordsPerLine;
    };
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixelsPerInch = static_cast<int>(pixGetYRes(pix));
    const bool colour = pixGetDepth(pix) == 32;
    picture.layout = colour ? PixelLayout::rgb24 : PixelLayout::gray8;
    picture.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                          (colour ? 3 : 1));
    std::uint8_t* out = picture.pixels.data();
    if (!colour) {
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                *out++ = static_cast<std::uint8_t>(GET_DATA_BYTE(line(row), column));
            }
        }
        return picture;
    }
    const bool alpha = pixGetSpp(pix) == 4;
    const auto at = [&](int row, int column) { return rgbaOf(line(row)[column]); };
    const std::uint8_t background =
        alpha && contrastingBackground(width, height, at) == Background::black ? 0 : 255;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const std::array<std::uint8_t, 4> pixel = at(row, column);
            for (std::size_t channel = 0; channel < 3; ++channel) {
                *out++ = alpha ? composited(pixel[channel], pixel[3], background) : pixel[channel];
            }
        }
    }
    return picture;
}

// Everything the other readers do not take: sizes come from the header before any pixel is
// decoded, since a small file can claim hundreds of megapixels, and the decoded copies and the
// recogniser's own would take gigabytes.
std::optional<Picture> readWithLeptonica(std::span<const std::uint8_t> bytes) {
    // A GIF goes to Leptonica cut after its first image, which is held to the bound first.
    std::vector<std::uint8_t> firstGifImage;
    if (looksLikeGif(bytes)) {
        const auto first = gifFirstImage(bytes);
        if (!first || claimsTooManyPixels(first->width, first->height) ||
            claimsTooManyPixels(first->screenWidth, first->screenHeight)) {
            return std::nullopt;
        }
        constexpr std::uint8_t kTrailer = 0x3B;
        firstGifImage.assign(bytes.begin(),
                             bytes.begin() + static_cast<std::ptrdiff_t>(first->end));
        firstGifImage.push_back(kTrailer);
        bytes = firstGifImage;
    }
    l_int32 format = 0, width = 0, height = 0, bitsPerSample = 0, samplesPerPixel = 0, colormap = 0;
    if (pixReadHeaderMem(bytes.data(), bytes.size(), &format, &width, &height, &bitsPerSample,
                         &samplesPerPixel, &colormap) != 0 ||
        width < 0 || height < 0 ||
        claimsTooManyPixels(static_cast<std::uint64_t>(width),
                            static_cast<std::uint64_t>(height))) {
        return std::nullopt;
    }
    // Leptonica allocates the whole picture before it reads a sample; a file too short for
    // what its header claims is refused first.
    if (width > 0 && height > 0 &&
        !storedDataCanHold(bytes, HeaderClaim{format, static_cast<std::uint64_t>(width),
                                              static_cast<std::uint64_t>(height), bitsPerSample,
                                              samplesPerPixel})) {
        return std::nullopt;
    }
    // For files with several images Leptonica's memory reader returns the first one.
    PixHandle decoded(pixReadMem(bytes.data(), bytes.size()));
    if (!decoded) {
        return std::nullopt;
    }
    if (looksLikeGif(bytes)) {
        markGifTransparency(decoded.get(), bytes);
    }
    const PixHandle flat = grayOrRgb(std::move(decoded));
    if (!flat) {
        return std::nullopt;
    }
    return pictureOf(flat.get());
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
    // HEIF, WebP and direct-colour BMP go to their own readers; everything else to Leptonica.
    if (looksLikeHeif(bytes)) {
        return readHeif(bytes, kMostDecodedPixels);
    }
    if (looksLikeWebp(bytes)) {
        return readWebp(bytes, kMostDecodedPixels);
    }
    if (isDirectColourBmp(bytes)) {
        return readDirectColourBmp(bytes, kMostDecodedPixels);
    }
    return readWithLeptonica(bytes);
}

}  // namespace glyphscan
