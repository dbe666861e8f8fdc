#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lumetra::testing {

// PNG files built byte by byte, so that a test can claim any size it likes.
std::vector<std::uint8_t> pngWithHeaderOnly(std::uint32_t width, std::uint32_t height);

// A valid 1-bit grey PNG whose rows are all zero: a few dozen KB on disk that decode to
// width × height pixels.
std::vector<std::uint8_t> pngDecompressionBomb(std::uint32_t width, std::uint32_t height);

// A binary PPM header claiming width × height, then 100 bytes of samples.
std::vector<std::uint8_t> ppmWithHeaderOnly(std::uint32_t width, std::uint32_t height);

// An 8-bit RGB PackBits TIFF claiming width × height over one strip of 4 KB.
std::vector<std::uint8_t> packBitsTiffCutShort(std::uint32_t width, std::uint32_t height);

// The JPEG with its first frame header claiming width × height.
std::vector<std::uint8_t> withJpegFrameOf(std::vector<std::uint8_t> jpeg, std::uint16_t width,
                                          std::uint16_t height);

// A valid 8-bit RGB PNG of random pixels, stored without compression, so that it is big and
// slow to convert but fast to make.
std::vector<std::uint8_t> pngOfNoise(std::uint32_t width, std::uint32_t height, std::uint32_t seed);

// `count` pseudo-random bytes after `prefix`, the same for the same seed.
std::vector<std::uint8_t> randomBytesAfter(std::vector<std::uint8_t> prefix, std::size_t count,
                                           std::uint32_t seed);

std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& path);
void writeFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace lumetra::testing
