#include "glyphscan/decode/gif_transparency.h"

#include <cstring>

namespace glyphscan {
namespace {

constexpr std::uint8_t kExtension = 0x21;
constexpr std::uint8_t kImage = 0x2C;
constexpr std::uint8_t kGraphicControl = 0xF9;
constexpr std::size_t kHeaderAndScreen = 13;  // "GIF89a" and the logical screen descriptor

std::size_t colourTableSize(std::uint8_t flags) {
    return (flags & 0x80) != 0 ? 3u << ((flags & 0x07) + 1) : 0;
}

}  // namespace

bool looksLikeGif(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 6 && (std::memcmp(bytes.data(), "GIF87a", 6) == 0 ||
                                 std::memcmp(bytes.data(), "GIF89a", 6) == 0);
}

std::optional<int> gifTransparentIndex(std::span<const std::uint8_t> bytes) {
    if (!looksLikeGif(bytes) || bytes.size() < kHeaderAndScreen) {
        return std::nullopt;
    }
    std::size_t at = kHeaderAndScreen + colourTableSize(bytes[10]);
    std::optional<int> transparent;
    while (at + 1 < bytes.size() && bytes[at] == kExtension) {
        const std::uint8_t label = bytes[at + 1];
        at += 2;
        // Graphic control: size 4, flags (bit 0: transparency), delay (2 bytes), index.
        if (label == kGraphicControl && at + 5 < bytes.size() && bytes[at] == 4) {
            transparent =
                (bytes[at + 1] & 0x01) != 0 ? std::optional<int>(bytes[at + 4]) : std::nullopt;
        }
        while (at < bytes.size() && bytes[at] != 0) {  // data sub-blocks up to the empty one
            at += 1u + bytes[at];
        }
        at += 1;
    }
    // A control block counts only for the image that follows it.
    return at < bytes.size() && bytes[at] == kImage ? transparent : std::nullopt;
}

}  // namespace glyphscan
