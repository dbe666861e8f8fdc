#include "glyphscan/decode/stored_data_bound.h"

#include <leptonica/allheaders.h>

#include <optional>

#include "common/jpeg_data_bound.h"

namespace glyphscan {
namespace {

constexpr std::uint64_t kPackBitsMostExpansion = 64;  // a 2-byte run makes 128 bytes

std::uint64_t readTiff(std::span<const std::uint8_t> bytes, std::size_t at, int size, bool little) {
    std::uint64_t value = 0;
    for (int index = 0; index < size; ++index) {
        const std::uint8_t byte =
            bytes[at + static_cast<std::size_t>(little ? size - 1 - index : index)];
        value = (value << 8) | byte;
    }
    return value;
}

// The compression tag of a classic TIFF's first directory; 1 (none) when it has none.
std::optional<std::uint64_t> tiffCompression(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 8 || (bytes[0] != 'I' && bytes[0] != 'M') || bytes[0] != bytes[1]) {
        return std::nullopt;
    }
    const bool little = bytes[0] == 'I';
    if (readTiff(bytes, 2, 2, little) != 42) {
        return std::nullopt;  // BigTIFF and anything else: no bound
    }
    const std::uint64_t directory = readTiff(bytes, 4, 4, little);
    if (directory > bytes.size() - 2) {
        return std::nullopt;
    }
    const std::uint64_t entries = readTiff(bytes, directory, 2, little);
    for (std::uint64_t entry = 0; entry < entries; ++entry) {
        const std::uint64_t at = directory + 2 + entry * 12;
        if (at + 12 > bytes.size()) {
            return std::nullopt;
        }
        if (readTiff(bytes, at, 2, little) == 259) {
            const int size = readTiff(bytes, at + 2, 2, little) == 3 ? 2 : 4;
            return readTiff(bytes, at + 8, size, little);
        }
    }
    return 1;
}

// The bytes of one row of samples, each sample stored in whole bytes or bits.
std::uint64_t rowBytes(const HeaderClaim& claim) {
    const auto bits = claim.width * static_cast<std::uint64_t>(claim.samplesPerPixel) *
                      static_cast<std::uint64_t>(claim.bitsPerSample);
    return (bits + 7) / 8;
}

// The fewest bytes a PNM's pixels take after its header: binary (P4 to P7) packs rows, text
// (P1 one character per pixel, P2 and P3 a digit and a separator per sample) spends bytes.
std::optional<std::uint64_t> fewestPnmBytes(std::span<const std::uint8_t> bytes,
                                            const HeaderClaim& claim) {
    if (bytes.size() < 2 || bytes[0] != 'P') {
        return std::nullopt;
    }
    const std::uint64_t pixels = claim.width * claim.height;
    switch (bytes[1]) {
        case '1':
            return pixels;
        case '2':
        case '3':
            return 2 * pixels * static_cast<std::uint64_t>(claim.samplesPerPixel) - 1;
        case '4':
        case '5':
        case '6':
        case '7':
            return claim.height * rowBytes(claim);
        default:
            return std::nullopt;
    }
}

}  // namespace

bool storedDataCanHold(std::span<const std::uint8_t> bytes, const HeaderClaim& claim) {
    if (claim.width == 0 || claim.height == 0 || claim.samplesPerPixel <= 0 ||
        claim.bitsPerSample <= 0) {
        return true;  // the decoder judges it
    }
    if (claim.format == IFF_JFIF_JPEG) {
        return lumetra::jpegDataCanHold(bytes);
    }
    std::optional<std::uint64_t> fewest;
    if (claim.format == IFF_PNM) {
        fewest = fewestPnmBytes(bytes, claim);
    } else if (L_FORMAT_IS_TIFF(claim.format)) {
        const auto compression = tiffCompression(bytes);
        const std::uint64_t stored = claim.height * rowBytes(claim);
        if (compression == 1) {
            fewest = stored;
        } else if (compression == 32773) {
            fewest = stored / kPackBitsMostExpansion;
        }
    }
    return !fewest || bytes.size() >= *fewest;
}

}  // namespace glyphscan
