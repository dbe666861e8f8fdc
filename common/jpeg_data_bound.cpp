/*
 * Walks a JPEG's segments from the start to the first frame header, then compares the file's size
 * with the 8 x 8 blocks that the header's width and height imply. When the walk finds no usable
 * frame, the answer is true.
 */
#include "common/jpeg_data_bound.h"

#include <optional>

namespace lumetra {
namespace {

struct Frame {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    bool arithmetic = false;
};

// The first frame header (SOF0 to SOF15, less DHT, JPG and DAC), before the first scan.
std::optional<Frame> firstFrame(std::span<const std::uint8_t> file) {
    if (file.size() < 4 || file[0] != 0xFF || file[1] != 0xD8) {
        return std::nullopt;
    }
    std::size_t at = 2;
    while (at + 4 <= file.size()) {
        if (file[at] != 0xFF) {
            return std::nullopt;
        }
        const std::uint8_t marker = file[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) {  // a scan or the end before any frame
            return std::nullopt;
        }
        const std::size_t length = (std::size_t{file[at + 2]} << 8) | file[at + 3];
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 8 || at + 2 + length > file.size()) {
                return std::nullopt;
            }
            Frame found;
            found.height = (std::uint64_t{file[at + 5]} << 8) | file[at + 6];
            found.width = (std::uint64_t{file[at + 7]} << 8) | file[at + 8];
            found.arithmetic = marker >= 0xC9;
            return found;
        }
        // The length counts its own two bytes but not the marker's, hence the 2, which also keeps
        // the walk moving when a segment states a length of 0.
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

bool jpegDataCanHold(std::span<const std::uint8_t> file) {
    const auto frame = firstFrame(file);
    if (!frame || frame->arithmetic || frame->height == 0) {  // height 0: set later by DNL
        return true;
    }
    // Sides round up to whole blocks, while the division below rounds down in the file's favour:
    // 15000 x 15000 gives 1875 x 1875 = 3,515,625 blocks and needs 439,453 bytes.
    const std::uint64_t blocks = ((frame->width + 7) / 8) * ((frame->height + 7) / 8);
    return file.size() >= blocks / 8;
}

}  // namespace lumetra
