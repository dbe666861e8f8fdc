/*
 * Cuts chunks of one type out of a PNG in memory with two passes over the same buffer. The first
 * only walks the chunk lengths and returns at the first that does not fit; the second relies on
 * that, moves the kept chunks forward without bounds checks and shortens the buffer.
 */
#include "pixfetch/export_io/png_chunks.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace pixfetch {
namespace {

constexpr std::array<std::uint8_t, 8> pngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Length, type and CRC around each chunk's data.
constexpr std::size_t chunkOverhead = 12;

std::uint32_t bigEndian32(const std::uint8_t* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

}  // namespace

void removePngChunks(std::vector<std::uint8_t>& png, std::string_view type) {
    if (type.size() != 4 || png.size() < pngSignature.size() ||
        !std::equal(pngSignature.begin(), pngSignature.end(), png.begin())) {
        return;
    }
    // Check the whole sequence first, so that a malformed file is never half rewritten.
    std::size_t offset = pngSignature.size();
    while (offset < png.size()) {
        if (png.size() - offset < chunkOverhead) return;
        std::uint64_t length = bigEndian32(png.data() + offset);
        // The check above left at least 12 bytes, so this subtraction cannot wrap.
        if (length > png.size() - offset - chunkOverhead) return;
        offset += chunkOverhead + static_cast<std::size_t>(length);
    }

    std::size_t read = pngSignature.size();
    std::size_t write = read;
    while (read < png.size()) {
        std::size_t size = chunkOverhead + bigEndian32(png.data() + read);
        // The type follows the four length bytes.
        bool dropped = std::memcmp(png.data() + read + 4, type.data(), 4) == 0;
        if (!dropped) {
            // A chunk longer than the gap overlaps its own destination, which memcpy would not
            // allow.
            if (write != read) std::memmove(png.data() + write, png.data() + read, size);
            write += size;
        }
        read += size;
    }
    png.resize(write);
}

}  // namespace pixfetch
