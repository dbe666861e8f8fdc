#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pixfetch {

// A transformation of the grid's pixels, applied in the order of the grid's properties:
// quarter turns anti-clockwise (irot), or a mirror (imir) about the vertical axis (axis 0:
// top and bottom swap) or the horizontal one (axis 1: left and right swap).
struct HeifGridTransform {
    enum class Kind { rotate, mirror };
    Kind kind = Kind::rotate;
    int value = 0;  // quarter turns, or the mirror's axis
};

// A grid primary image that can be decoded one tile at a time with the pixels libheif 1.15
// gives when it decodes the grid whole: libheif turns each tile into RGB on its own (no chroma
// crosses a tile's border), pastes it at its place cropped to the grid's output size, then turns
// and mirrors the whole, so decoding each tile as an image of its own and pasting its RGB
// where the transformations put it gives the same bytes. Only for what that holds for: 8-bit
// HEVC tiles of one size with no transformations or alpha of their own, covering the output, a
// grid with no alpha, no crop (clap) and no pixi of another depth; anything else is left to
// libheif's whole-grid path.
struct HeifGridLayout {
    int width = 0;  // the grid's output size, before its transformations
    int height = 0;
    int columns = 0;
    int rows = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    std::vector<std::uint32_t> tiles;  // item ids, row by row
    std::vector<HeifGridTransform> transforms;
};

std::optional<HeifGridLayout> heifGridLayout(std::span<const std::uint8_t> file);

// One tile of the file as a HEIF file of its own: the tile the primary image, with the tile's
// properties (hvcC, ispe, colr, ...) in their order and the tile's data, so that libheif decodes
// it as it decodes that tile inside the grid.
std::optional<std::vector<std::uint8_t>> heifTileFile(std::span<const std::uint8_t> file,
                                                      std::uint32_t tile);

}  // namespace pixfetch
