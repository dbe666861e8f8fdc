// Both programs read the sizes a HEIF file's streams state before libheif sees the file: any
// bytes at all must come back as a size or as none, without reading past the input.
#include <cstdint>
#include <span>

#include "common/heif_coded_size.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static_cast<void>(lumetra::largestDecodedPixels(std::span(data, size)));
    return 0;
}
