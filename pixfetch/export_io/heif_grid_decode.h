#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "pixfetch/export_io/heif_grid.h"
#include "pixfetch/export_io/mapped_rows.h"

namespace pixfetch {

// A grid's pixels as interleaved 8-bit RGB, rows end to end, turned and mirrored.
struct InterleavedRgb {
    int width = 0;
    int height = 0;
    MappedRows rows;  // width * height * 3 bytes
};

// The grid decoded one tile at a time (heif_grid.h): each tile's own file decoded by libheif
// into planar RGB, exactly as libheif converts that tile inside the grid, and pasted straight
// into its place in the turned and mirrored picture, so that nothing but the picture and a few
// tiles is held at once. The tiles are shared between the calling thread and `threadsBeside` of
// libvips' worker threads (0: all on the calling thread), one tile to a thread at a time. Nothing
// when a tile fails or comes out otherwise than the layout says; libheif's whole-grid path then
// decides.
std::optional<InterleavedRgb> decodeHeifGridByTiles(std::span<const std::uint8_t> file,
                                                    const HeifGridLayout& layout,
                                                    int threadsBeside);

}  // namespace pixfetch
