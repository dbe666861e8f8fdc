#pragma once

#include <cstdint>
#include <span>

namespace lumetra {

// Whether a JPEG file is large enough to hold the picture its frame header claims. With
// Huffman coding (baseline, extended, progressive, lossless) every 8 x 8 block of a
// full-resolution component costs at least one bit in the scans, so a complete file holds at
// least ceil(width / 8) x ceil(height / 8) bits. Decoders allocate the whole picture from the
// frame header and fill what the data lacks with grey: 763 bytes of progressive JPEG claiming
// 15000 x 15000 took 1.6 GB in glyphscan and 800 MB in pixfetch, which exported it. Arithmetic
// coding has no such bound, and a file without a readable frame header is left to the decoder:
// both are taken as large enough.
bool jpegDataCanHold(std::span<const std::uint8_t> file);

}  // namespace lumetra
