#include "pixfetch/export/export_plan.h"

#include <algorithm>
#include <vector>

#include "pixfetch/export/thread_allowance.h"

namespace pixfetch {
namespace {

// The median of what the pictures whose header could be read are let in with, the larger of
// their decoding and encoding bytes; 0 when there is none.
std::size_t typicalAdmittedBytes(std::span<const WorkingBytes> workingBytes) {
    std::vector<std::size_t> readable;
    for (const WorkingBytes& bytes : workingBytes) {
        if (const std::size_t admitted = std::max(bytes.decoding, bytes.encoding); admitted > 0) {
            readable.push_back(admitted);
        }
    }
    if (readable.empty()) return 0;
    auto middle = readable.begin() + static_cast<std::ptrdiff_t>(readable.size() / 2);
    std::nth_element(readable.begin(), middle, readable.end());
    return *middle;
}

// Whether more than half of the readable pictures are of the kind `is` tells.
template <typename Kind>
bool mostAre(std::span<const WorkingBytes> workingBytes, Kind is) {
    std::size_t readable = 0;
    std::size_t matching = 0;
    for (const WorkingBytes& bytes : workingBytes) {
        if (bytes.decoding == 0 && bytes.encoding == 0) continue;
        ++readable;
        if (is(bytes)) ++matching;
    }
    return 2 * matching > readable;
}

}  // namespace

ExportPlan planExport(const MachineResources& machine, std::size_t sourceBytes,
                      std::span<const WorkingBytes> workingBytes, ThreadNeed encoding) {
    const int cores = std::max(1, machine.cores);
    const std::size_t workingBudget =
        machine.memoryBudget > sourceBytes ? machine.memoryBudget - sourceBytes : 0;

    std::size_t workers = std::min(static_cast<std::size_t>(cores), workingBytes.size());
    if (std::size_t typical = typicalAdmittedBytes(workingBytes); typical > 0) {
        workers = std::min(workers, (workingBudget + typical - 1) / typical);
    }
    workers = std::max<std::size_t>(1, workers);

    ExportPlan plan;
    plan.workers = static_cast<int>(workers);
    const int share = std::max(1, cores / plan.workers);
    if (mostAre(workingBytes, [](const WorkingBytes& bytes) { return bytes.sharedDecoding; })) {
        const bool tiled =
            mostAre(workingBytes, [](const WorkingBytes& bytes) { return bytes.tiledDecoding; });
        plan.decoderBeforePipeline = true;
        plan.threads.decoder = share > 1 ? std::min(share, tiled ? mostTileThreadsPerPicture
                                                                 : mostDecoderThreadsPerPicture)
                                         : 0;
        // The thread that runs a pipeline wakes for every tile its threads end (libvips reports
        // the progress there), so the pipeline leaves it one core of the share.
        plan.threads.pipeline = std::min(share, mostThreadsAfterDecoding);
    } else {
        plan.threads.pipeline = std::min(share, mostThreadsPerPicture);
        plan.threads.decoder =
            std::min(share - plan.threads.pipeline, mostDecoderThreadsPerPicture);
    }
    plan.workingBudget = workingBudget;
    // The first JPEG rung beside the PNG attempt is one more thread busy: it needs a core of the
    // worker's share to itself.
    plan.pace = share > 1 ? LadderPace::pngBesideFirstJpeg : LadderPace::oneAfterAnother;
    // A single worker is the calling thread itself (runOnWorkers). The threads alive stay within
    // the cores + threadsBeyondCores where every worker's encoding fits in them at once (the
    // development machine's 15 cores). Where they do not, fewer workers than the cores and the
    // memory allow, or encodings one after another, would make the user wait for threads that
    // are only alive, not running (six cores: a fifth longer for twelve grids, twice as long for
    // twelve screenshots); there the allowance holds nothing back.
    const int ours = plan.workers > 1 ? 1 + plan.workers : 1;
    const int encodingThreads = std::max(0, encoding.pooled) + std::max(0, encoding.own);
    const int beside = cores + threadsBeyondCores - ours;
    plan.threadAllowance =
        plan.workers * encodingThreads <= beside ? beside : ThreadAllowance::unbounded;
    return plan;
}

}  // namespace pixfetch
