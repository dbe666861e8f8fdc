#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pixfetch {

// How a HEIF file's primary image is stored, read from its `pitm` and `iinf` boxes: as one coded
// image, or as a grid of coded tiles (phones store a photo as 48 tiles of 512 x 512) that
// libheif decodes one by one and pastes together. `unknown` when the boxes cannot be read.
enum class HeifPrimaryKind { unknown, coded, grid };

HeifPrimaryKind heifPrimaryKind(std::span<const std::uint8_t> file);

// The planes libheif decodes the primary image into before it turns them into RGB, from the
// HEVC configuration (hvcC) of the primary image, or of a grid's first tile: the bytes those
// planes take for each pixel of the image (1.5 for 8-bit 4:2:0, 3 for 8-bit 4:4:4, twice that
// over 8 bits). Nothing when the file has no such configuration to read.
std::optional<double> heifPlaneBytesPerPixel(std::span<const std::uint8_t> file);

// The coded stream of each tile of a grid primary image, in the grid's order, as libheif hands
// it to a decoder: the NAL units of the tile's hvcC, then the tile's data (iloc, in the file or
// in idat), each unit behind its length in four big-endian bytes. Empty when the primary image is
// no grid of HEVC tiles or any of it cannot be read.
std::vector<std::vector<std::uint8_t>> heifGridTileStreams(std::span<const std::uint8_t> file);

}  // namespace pixfetch
