#pragma once

#include <cstddef>
#include <span>

#include "pixfetch/export/bounded_image_data.h"
#include "pixfetch/export/picture_codec.h"

namespace pixfetch {

// What the machine lends one export: the processors this process may run on, and the bytes
// that the sources and the pictures in flight may hold together.
struct MachineResources {
    int cores = 1;
    std::size_t memoryBudget = 0;
};

// The codec's pipeline threads for one picture, at most. Its slow steps (the JPEG decoder,
// deflate) run on one thread each whatever libvips is given; more threads only speed up
// scaling and colour conversion, and each holds line buffers of its own.
inline constexpr int mostThreadsPerPicture = 2;

// The HEVC decoder's threads for one picture, at most: a phone photo of 12 megapixels decodes
// in 0.62 s on one, 0.38 s on two, 0.24 s on four and 0.17 s on eight threads.
inline constexpr int mostDecoderThreadsPerPicture = 4;

// The threads that decode one grid's tiles, at most, the worker's own among them (one tile to a
// thread at a time, each tile decoded and turned into RGB on its thread): an 8064 x 6048 grid
// decodes in 1.49 s on one, 0.80 s on two, 0.41 s on four and 0.29 s on six tile threads (six
// cores; a 4032 x 3024 one in 0.44, 0.23, 0.12 and 0.09 s). Eight is kept from earlier runs on
// more cores.
inline constexpr int mostTileThreadsPerPicture = 8;

// The pipeline's threads for a picture decoded whole before its pipeline starts (a HEIC), at
// most: scaling a 4032 x 3024 phone photo and bringing its Display P3 to sRGB takes 0.29 s on
// one thread, 0.14 s on two, 0.11 s on four and 0.07 s on eight.
inline constexpr int mostThreadsAfterDecoding = 4;

// Threads alive beyond the cores, at most, while pictures are converted: the calling thread and
// one more, so that the workers' threads and everything they start fit in cores + 2.
inline constexpr int threadsBeyondCores = 2;

// How one call of materialize converts its pictures.
struct ExportPlan {
    int workers = 1;                // pictures converted at the same time, at most
    CodecThreads threads;           // the codec's own threads for one picture
    std::size_t workingBudget = 0;  // bytes the pictures in flight may hold together
    LadderPace pace = LadderPace::oneAfterAnother;
    // The decoder's threads have finished before the pipeline's start, so a worker runs the
    // larger of the two counts at once rather than their sum.
    bool decoderBeforePipeline = false;
    // The threads alive beside the calling thread and the workers, at most (ThreadAllowance):
    // the cores + threadsBeyondCores less those (a single worker is the calling thread), or
    // ThreadAllowance::unbounded where the workers' encodings do not fit in that.
    int threadAllowance = 0;
};

// Sizes the pool: one worker per core and per picture, but no more than the budget left beside
// the sources holds pictures in flight (the typical picture's larger figure, decoding or
// encoding, rounded up: ExportMemoryGate keeps the budget itself, and admits a picture larger
// than all of it only when it is alone). The cores are shared among the workers so that no worker
// runs more threads at once than its share. When most pictures decode with threads of their own
// (HEIC photos, which libheif decodes whole before their pipeline starts), the decoder takes the
// share first, at most mostDecoderThreadsPerPicture (mostTileThreadsPerPicture when most of them
// are grids, whose tiles the decoder threads take one at a time), and then the pipeline, at most
// mostThreadsAfterDecoding; otherwise decoding runs inside the pipeline, which takes what it can
// use first (at most mostThreadsPerPicture) and the decoder the rest. With one core per worker a
// picture decodes on its pipeline's thread and its encodings are made one after another. These
// counts are each picture's most; what every thread beside the workers is taken from at run time
// is the allowance.
//
// The allowance keeps the threads alive to the cores + threadsBeyondCores where every worker's
// encoding (`encoding`, the codec's threads for one) fits in it at once; where it does not, it
// holds nothing back: fewer workers, or encodings one after another, would make the user wait
// for threads that are only alive, not running.
ExportPlan planExport(const MachineResources& machine, std::size_t sourceBytes,
                      std::span<const WorkingBytes> workingBytes, ThreadNeed encoding = {});

}  // namespace pixfetch
