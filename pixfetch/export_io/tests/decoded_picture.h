#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pixfetch::fakes {

// An exported file read back with libvips, for checking what the export wrote.
struct DecodedPicture {
    int width = 0;
    int height = 0;
    int bands = 0;
    std::string loader;
    std::vector<double> bandAverages;
    std::vector<std::string> metadataFields;  // every field name libvips found
    std::vector<std::uint8_t> pixels;         // 8-bit, row by row

    std::vector<double> pixel(int x, int y) const;
    bool hasField(const std::string& name) const;
};

std::optional<DecodedPicture> decodePicture(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> readBytes(const std::string& path);

// Mean absolute difference over all samples of two pictures of the same shape.
double meanDifference(const DecodedPicture& first, const DecodedPicture& second);

}  // namespace pixfetch::fakes

namespace pixfetch::fakes {

// A grey gradient JPEG made in memory at test time, for sizes too large to keep as fixtures.
std::vector<std::uint8_t> generatedGradientJpeg(int width, int height);

// A colour JPEG of Gaussian noise around mid grey, like a photo's grain at its worst: its PNG is
// far over the export's ceiling, and a large `sigma` pushes the first JPEG rungs over it too.
std::vector<std::uint8_t> generatedNoiseJpeg(int width, int height, double sigma);

}  // namespace pixfetch::fakes
