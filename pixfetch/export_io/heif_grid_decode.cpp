#include "pixfetch/export_io/heif_grid_decode.h"

#include <libheif/heif.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

#include "pixfetch/export_io/heif_handles.h"
#include "pixfetch/export_io/vips_threads.h"

namespace pixfetch {
namespace {

// Where a pixel of the grid lands once the transformations are applied: dx = ax x + bx y + cx,
// dy = ay x + by y + cy, in a picture of width by height.
struct Placement {
    std::int64_t ax = 1, bx = 0, cx = 0;
    std::int64_t ay = 0, by = 1, cy = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// Each transformation as libheif applies it to the whole picture: irot turns anti-clockwise,
// imir axis 0 swaps top and bottom, axis 1 left and right.
Placement placementOf(const HeifGridLayout& layout) {
    Placement placement;
    placement.width = layout.width;
    placement.height = layout.height;
    for (const HeifGridTransform& transform : layout.transforms) {
        const std::int64_t w = placement.width;
        const std::int64_t h = placement.height;
        Placement next = placement;
        if (transform.kind == HeifGridTransform::Kind::mirror) {
            if (transform.value == 0) {  // (x, y) -> (x, h - 1 - y)
                next.ay = -placement.ay;
                next.by = -placement.by;
                next.cy = h - 1 - placement.cy;
            } else {  // (x, y) -> (w - 1 - x, y)
                next.ax = -placement.ax;
                next.bx = -placement.bx;
                next.cx = w - 1 - placement.cx;
            }
        } else if (transform.value == 1) {  // (x, y) -> (y, w - 1 - x)
            next.ax = placement.ay;
            next.bx = placement.by;
            next.cx = placement.cy;
            next.ay = -placement.ax;
            next.by = -placement.bx;
            next.cy = w - 1 - placement.cx;
            next.width = h;
            next.height = w;
        } else if (transform.value == 2) {  // (x, y) -> (w - 1 - x, h - 1 - y)
            next.ax = -placement.ax;
            next.bx = -placement.bx;
            next.cx = w - 1 - placement.cx;
            next.ay = -placement.ay;
            next.by = -placement.by;
            next.cy = h - 1 - placement.cy;
        } else if (transform.value == 3) {  // (x, y) -> (h - 1 - y, x)
            next.ax = -placement.ay;
            next.bx = -placement.by;
            next.cx = h - 1 - placement.cy;
            next.ay = placement.ax;
            next.by = placement.bx;
            next.cy = placement.cx;
            next.width = h;
            next.height = w;
        }
        placement = next;
    }
    return placement;
}

// One tile's file decoded by libheif into planar 8-bit RGB, as libheif decodes a grid's tile.
heif::Image decodeTile(std::span<const std::uint8_t> tileFile) {
    heif::Context context(heif_context_alloc());
    if (!context || heif_context_read_from_memory_without_copy(context.get(), tileFile.data(),
                                                               tileFile.size(), nullptr)
                            .code != heif_error_Ok) {
        return {};
    }
    heif_image_handle* primary = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok) {
        return {};
    }
    const heif::Handle handle(primary);
    const heif::Options options(heif_decoding_options_alloc());
    if (!options) return {};
    heif_image* image = nullptr;
    const heif_error decoded = heif_decode_image(handle.get(), &image, heif_colorspace_RGB,
                                                 heif_chroma_444, options.get());
    heif::Image pixels(image);
    if (decoded.code != heif_error_Ok) return {};
    return pixels;
}

class TilePaste {
  public:
    TilePaste(std::span<const std::uint8_t> file, const HeifGridLayout& layout,
              const Placement& placement, std::uint8_t* rows)
        : file_(file), layout_(layout), placement_(placement), rows_(rows) {}

    // Takes the next tile and pastes it; false when none was left or one has failed.
    bool pasteNext() {
        if (failed_) return false;
        const std::size_t tile = next_++;
        if (tile >= layout_.tiles.size()) return false;
        if (!paste(tile)) failed_ = true;
        return !failed_;
    }

    bool failed() const { return failed_; }

  private:
    bool paste(std::size_t index) {
        const std::optional<std::vector<std::uint8_t>> tileFile =
            heifTileFile(file_, layout_.tiles[index]);
        if (!tileFile) return false;
        const heif::Image tile = decodeTile(*tileFile);
        if (!tile || heif_image_get_width(tile.get(), heif_channel_R) != layout_.tileWidth ||
            heif_image_get_height(tile.get(), heif_channel_R) != layout_.tileHeight) {
            return false;
        }
        constexpr heif_channel channels[] = {heif_channel_R, heif_channel_G, heif_channel_B};
        const std::uint8_t* planes[3] = {};
        int strides[3] = {};
        for (int channel = 0; channel < 3; ++channel) {
            if (heif_image_get_bits_per_pixel(tile.get(), channels[channel]) != 8) return false;
            planes[channel] =
                heif_image_get_plane_readonly(tile.get(), channels[channel], &strides[channel]);
            if (planes[channel] == nullptr) return false;
        }

        const int column = static_cast<int>(index % static_cast<std::size_t>(layout_.columns));
        const int row = static_cast<int>(index / static_cast<std::size_t>(layout_.columns));
        const std::int64_t x0 = std::int64_t{column} * layout_.tileWidth;
        const std::int64_t y0 = std::int64_t{row} * layout_.tileHeight;
        // The last column and row of tiles are cropped to the grid's output size.
        const std::int64_t width = std::min<std::int64_t>(layout_.tileWidth, layout_.width - x0);
        const std::int64_t height = std::min<std::int64_t>(layout_.tileHeight, layout_.height - y0);
        const Placement& p = placement_;
        const std::ptrdiff_t step = static_cast<std::ptrdiff_t>((p.ay * p.width + p.ax) * 3);
        for (std::int64_t y = 0; y < height; ++y) {
            const std::int64_t sx = x0;
            const std::int64_t sy = y0 + y;
            const std::int64_t dx = p.ax * sx + p.bx * sy + p.cx;
            const std::int64_t dy = p.ay * sx + p.by * sy + p.cy;
            std::uint8_t* out = rows_ + static_cast<std::ptrdiff_t>((dy * p.width + dx) * 3);
            const std::uint8_t* red = planes[0] + static_cast<std::ptrdiff_t>(y * strides[0]);
            const std::uint8_t* green = planes[1] + static_cast<std::ptrdiff_t>(y * strides[1]);
            const std::uint8_t* blue = planes[2] + static_cast<std::ptrdiff_t>(y * strides[2]);
            for (std::int64_t x = 0; x < width; ++x, out += step) {
                out[0] = red[x];
                out[1] = green[x];
                out[2] = blue[x];
            }
        }
        return true;
    }

    const std::span<const std::uint8_t> file_;
    const HeifGridLayout& layout_;
    const Placement placement_;
    std::uint8_t* const rows_;
    std::atomic<std::size_t> next_ = 0;
    std::atomic<bool> failed_ = false;
};

}  // namespace

std::optional<InterleavedRgb> decodeHeifGridByTiles(std::span<const std::uint8_t> file,
                                                    const HeifGridLayout& layout,
                                                    int threadsBeside) {
    const Placement placement = placementOf(layout);
    InterleavedRgb picture;
    picture.width = static_cast<int>(placement.width);
    picture.height = static_cast<int>(placement.height);
    picture.rows = MappedRows(static_cast<std::size_t>(placement.width * placement.height * 3));
    if (!picture.rows) return std::nullopt;

    TilePaste paste(file, layout, placement, picture.rows.data());
    // On this thread and libvips' worker threads, which its pipelines and encoders reuse after.
    runUnitsOnVipsThreads(threadsBeside, [&paste] { return paste.pasteNext(); });
    if (paste.failed()) return std::nullopt;
    return picture;
}

}  // namespace pixfetch
