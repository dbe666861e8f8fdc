#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace lumetra {

// The largest picture, in pixels, that decoding any item of a HEIF file (HEIC or AVIF) takes,
// read from the file's boxes before libheif decodes anything:
//   - a coded item (av01, hvc1): the larger of its image size property (ispe) and the size its
//     stream states in its own headers, every AV1 sequence header and HEVC sequence parameter
//     set of the codec configurations (av1C, hvcC) and of the item's data. libheif decodes a
//     stream at the size the stream states, so a file can claim 100 x 100 and decode
//     16384 x 16384;
//   - a derived item (grid, iovl, iden): the larger of its ispe, the output size its own data
//     states (which libheif allocates whole, whatever the ispe says) and the sum of its dimg
//     inputs' pixels, each decoded in full. A reference cycle, nesting deeper than 16, no
//     inputs, an input that is missing or no image (libheif 1.15 aborts on one), output
//     fields that cannot all be read or an overlay input at a negative offset (libheif 1.15
//     reads outside it) count as unbounded.
// Boxes and extents that claim more than their parent holds are read as far as it goes, as
// libheif reads them; extents that name more distinct bytes than the file holds count as
// unbounded.
// std::nullopt when no size can be read at all (libheif then judges the file).
std::optional<std::uint64_t> largestDecodedPixels(std::span<const std::uint8_t> file);

}  // namespace lumetra
