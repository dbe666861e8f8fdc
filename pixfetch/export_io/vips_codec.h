#pragma once

#include "pixfetch/export/export_interruption.h"
#include "pixfetch/export/picture_codec.h"

namespace pixfetch {

// PictureCodec over libvips. The first use sets libvips up for the whole process (loaders
// limited to raster photo formats, its warnings silenced, modest threads and malloc arenas).
// Every evaluation of a picture is stopped within a tile once `interruption` is requested; the
// interruption outlives the codec.
class VipsCodec final : public PictureCodec {
  public:
    VipsCodec() : VipsCodec(uninterrupted_) {}
    explicit VipsCodec(const ExportInterruption& interruption) : interruption_(interruption) {}

    WorkingBytes workingBytes(std::span<const std::uint8_t> data, int longestSide) override;
    // libvips' worker threads per image at most (the process's, as libvips keeps them), and the
    // HEVC decoder's: libde265's for an image coded whole; for a grid's tiles the picture's
    // thread and libvips' worker threads beside it.
    // libvips' threads of one encoding (vips_sink_disc): its one pipeline thread and the two
    // write-behind threads that take turns writing its buffers, the encoder running on them.
    ThreadNeed encodingThreads() const override;
    void setThreadsPerPicture(CodecThreads threads) override;
    using PictureCodec::scale;
    std::unique_ptr<ScaledPicture> scale(std::span<const std::uint8_t> data, int longestSide,
                                         ThreadAllowance& threads) override;

  private:
    static inline const NoInterruption uninterrupted_{};
    const ExportInterruption& interruption_;
    CodecThreads threads_;
};

}  // namespace pixfetch
