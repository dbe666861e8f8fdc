#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "pixfetch/export/thread_allowance.h"

namespace pixfetch {

// A picture decoded, turned upright and scaled, held in memory so that every encoding
// attempt reuses the same pixels instead of decoding the source again. encodePng and
// encodeJpeg may run at the same time on two threads.
class ScaledPicture {
  public:
    virtual ~ScaledPicture() = default;

    virtual std::int64_t width() const = 0;
    virtual std::int64_t height() const = 0;

    // A complete PNG file, or nothing when encoding fails. The encoder may give up as soon as
    // the output would pass `byteCeiling`; a result longer than the ceiling is still possible
    // and the caller checks it.
    virtual std::optional<std::vector<std::uint8_t>> encodePng(std::size_t byteCeiling) = 0;

    // A complete JPEG file at `quality` (1..100), or nothing when encoding fails.
    virtual std::optional<std::vector<std::uint8_t>> encodeJpeg(int quality) = 0;
};

// What converting one picture holds: while it is decoded and scaled, and afterwards while its
// encodings are made. Both 0 when the picture cannot be read. sharedDecoding: its decoder
// shares its work out to threads of its own (CodecThreads::decoder), as HEVC's does;
// tiledDecoding: in tiles that are independent of each other, one to a thread (a HEIC grid).
struct WorkingBytes {
    std::size_t decoding = 0;
    std::size_t encoding = 0;
    bool sharedDecoding = false;
    bool tiledDecoding = false;
};

// The codec's own threads for one picture: those of its pipeline (scaling, colour), and those a
// decoder that can share out its work starts beside them (HEVC); with no decoder threads the
// pipeline's thread decodes alone.
struct CodecThreads {
    int pipeline = 1;
    int decoder = 0;
};

// Decodes the first image of a picture file and scales it down to fit a square box. scale and
// workingBytes may run on several threads at once, for different pictures.
class PictureCodec {
  public:
    virtual ~PictureCodec() = default;

    // How many bytes converting the picture holds at most, judged from its header alone.
    virtual WorkingBytes workingBytes(std::span<const std::uint8_t> data, int longestSide) = 0;

    // The threads one encoding of a scaled picture runs on beside the thread that calls it; the
    // caller takes them from the export's allowance before it starts the encoding.
    virtual ThreadNeed encodingThreads() const = 0;

    // How many threads of its own the codec gives one picture. Called before any conversion
    // starts, never while one runs.
    virtual void setThreadsPerPicture(CodecThreads threads) = 0;

    // Nothing when the bytes are no readable picture of an accepted format, or decoding fails.
    // Never enlarges; the longer side of the result is at most `longestSide`. Every thread the
    // decoding and scaling start beside the calling thread is taken from `threads` first (at most
    // the counts set by setThreadsPerPicture, fewer when the allowance has no more room), and
    // given back before it returns.
    virtual std::unique_ptr<ScaledPicture> scale(std::span<const std::uint8_t> data,
                                                 int longestSide, ThreadAllowance& threads) = 0;

    // The same with threads bounded only by setThreadsPerPicture.
    std::unique_ptr<ScaledPicture> scale(std::span<const std::uint8_t> data, int longestSide) {
        ThreadAllowance any(ThreadAllowance::unbounded);
        return scale(data, longestSide, any);
    }
};

}  // namespace pixfetch
