// Any file glyphscan is given goes through this decoder first. Standard error stays where it is,
// so that libFuzzer's and the sanitizers' reports raised inside a decoder are written.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "glyphscan/decode/picture_file_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static glyphscan::PictureFileDecoder decoder(
        glyphscan::PictureFileDecoder::DecoderMessages::kept);
    auto picture = decoder.decodeBytes(std::span(data, size));
    if (!picture) return 0;
    // The recogniser reads exactly width × height pixels of the stated layout.
    std::size_t expected = static_cast<std::size_t>(picture->width) *
                           static_cast<std::size_t>(picture->height) *
                           static_cast<std::size_t>(glyphscan::bytesPerPixel(picture->layout));
    if (picture->width <= 0 || picture->height <= 0 || picture->pixels.size() != expected) {
        std::abort();
    }
    return 0;
}
