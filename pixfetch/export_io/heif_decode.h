#pragma once

#include <cstdint>
#include <span>

#include "pixfetch/export/thread_allowance.h"
#include "pixfetch/export_io/vips_references.h"

namespace pixfetch {

// The threads one HEIF image is decoded on beside the calling thread, at most. tiles: a grid's;
// libvips' worker threads beside the calling thread when the grid is decoded one tile at a time,
// else threads of our own that decode its tiles ahead of libheif, started once for the grid (0:
// every tile on the calling thread). frame: libde265's threads for an image coded whole, decoded
// on the calling thread.
struct HeifDecodeThreads {
    int tiles = 0;
    int frame = 0;
};

enum class HeifDecodeOutcome { decoded, leftToLibvips, failed };

// How a grid is decoded: one tile at a time into the RGB picture (heif_grid_decode.h) where that
// gives libheif's bytes, else by libheif whole; or by libheif whole in any case.
enum class HeifGridPath { tileByTileWherePossible, libheifWhole };

struct HeifDecoding {
    HeifDecodeOutcome outcome = HeifDecodeOutcome::failed;
    ImageReference image;       // when decoded
    int tilesDecodedAhead = 0;  // a grid's tiles our threads decoded for libheif
    bool tileByTile = false;    // a grid decoded one tile at a time
};

// The primary image of a HEIF file as libheif's heif-convert shows it: 8-bit RGB, RGBA when it
// has alpha, turned and mirrored by its irot and imir in their order (its Exif orientation is not
// read), in libvips' memory, tagged with its ICC profile when it has one. Pictures of more than 8
// bits a sample are leftToLibvips, whose loader keeps their depth. Decoded at once, on the
// calling thread and the threads given, each taken from `allowance` first (fewer when it has no
// more room); libvips' loader would decode on its own pipeline's threads, where neither count
// can be set. A grid decoded one tile at a time (tileByTile) comes as an image to be read once,
// from top to bottom: its rows are given back to the system as they are read.
HeifDecoding decodeHeifPrimary(std::span<const std::uint8_t> file, HeifDecodeThreads threads,
                               ThreadAllowance& allowance,
                               HeifGridPath gridPath = HeifGridPath::tileByTileWherePossible);

// The same with the threads given, whatever else runs.
HeifDecoding decodeHeifPrimary(std::span<const std::uint8_t> file, HeifDecodeThreads threads,
                               HeifGridPath gridPath = HeifGridPath::tileByTileWherePossible);

}  // namespace pixfetch
