#pragma once

#include <cstdint>
#include <span>

namespace glyphscan {

// What a picture file's header claims, as Leptonica reads it (pixReadHeaderMem).
struct HeaderClaim {
    int format = 0;  // Leptonica's IFF_ value
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    int bitsPerSample = 0;
    int samplesPerPixel = 0;
};

// Whether the file is large enough to hold the pixels its header claims, for the stored forms
// whose bytes expand by a fixed most: PNM samples stored as binary or as text, TIFF stored
// uncompressed or with PackBits (two bytes make at most 128), JPEG with Huffman coding (at
// least a bit for every block, common/jpeg_data_bound.h). Leptonica allocates the whole
// picture from the header before it reads a sample, so a 119-byte PPM claiming 15000 x 15000
// took 900 MB before it was refused, and a PackBits TIFF of 4 KB claiming as much decoded,
// damaged, in 2.4 GB. Other forms (LZW, Deflate, CCITT, arithmetic-coded JPEG, ...) have no
// useful bound and are always taken as large enough.
bool storedDataCanHold(std::span<const std::uint8_t> bytes, const HeaderClaim& claim);

}  // namespace glyphscan
