#include "pixfetch/export/materialize.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>

#include "pixfetch/export/bounded_image_data.h"
#include "pixfetch/export/export_naming.h"
#include "pixfetch/export/export_pool.h"
#include "pixfetch/export/thread_allowance.h"

namespace pixfetch {
namespace {

PickerResult exportFailure(std::string message) {
    return PickerResult{false, exportFailedCode, std::move(message), {}};
}

// Converts and writes the source at `position`; nothing when it is skipped. Runs on a worker:
// it reads only its own source and touches nothing shared but the codec and the disk.
std::optional<PickedPicture> exportOne(const PictureSource& source, int position,
                                       const std::string& directory, ExportServices& services,
                                       ThreadAllowance& threads, LadderPace pace,
                                       const std::function<void()>& scaled) {
    // Scoped to this call so one picture's pixels and encodings are gone before its admission
    // to the memory budget ends.
    auto image = boundedImageData(source.data, services.codec, threads, pace, scaled);
    if (!image) return std::nullopt;

    std::string fileName = exportedFileName(source.suggestedName, position, image->mimeType);
    std::string path = directory + "/" + onDiskName(position, fileName);
    if (services.fileSystem.writeFileAtomically(path, image->data) != WriteOutcome::written) {
        return std::nullopt;
    }
    return PickedPicture{std::move(path),     image->mimeType,
                         std::move(fileName), static_cast<std::int64_t>(image->data.size()),
                         image->width,        image->height};
}

}  // namespace

PickerResult materialize(const std::vector<PictureSource>& sources, ExportServices services) {
    const std::string directory = services.fileSystem.temporaryDirectory() + "/" +
                                  exportDirectoryPrefix +
                                  uuidText(services.fileSystem.randomBytes());
    if (auto error = services.fileSystem.createPrivateDirectory(directory)) {
        return exportFailure(error->description);
    }

    // Sources after the twelfth are never looked at, not even their headers.
    const int limit = static_cast<int>(std::min(sources.size(), mostPictures));
    std::size_t sourceBytes = 0;
    for (const auto& source : sources) sourceBytes += source.data.size();
    std::vector<WorkingBytes> workingBytes;
    for (int index = 0; index < limit; ++index) {
        workingBytes.push_back(services.codec.workingBytes(
            sources[static_cast<std::size_t>(index)].data, longestExportedSide));
    }
    const ExportPlan plan =
        planExport(services.machine, sourceBytes, workingBytes, services.codec.encodingThreads());
    services.codec.setThreadsPerPicture(plan.threads);

    // Each worker fills only its own slots; the calling thread reads them once all have ended.
    std::vector<std::optional<PickedPicture>> exported(static_cast<std::size_t>(limit));
    ExportMemoryGate gate(plan.workingBudget);
    ThreadAllowance threads(plan.threadAllowance);
    runOnWorkers(limit, plan.workers, [&](int index) {
        const auto slot = static_cast<std::size_t>(index);
        // Every ticket passes the gate once, an interrupted one with nothing to hold. A picture
        // is let in with the larger of its decoding and encoding bytes, and holds only its
        // encoding bytes once it is decoded.
        const bool skip = services.interruption.requested();
        const WorkingBytes& bytes = workingBytes[slot];
        auto admission = gate.admit(index, skip ? 0 : std::max(bytes.decoding, bytes.encoding));
        if (skip || services.interruption.requested()) return;
        try {
            exported[slot] = exportOne(sources[slot], index + 1, directory, services, threads,
                                       plan.pace, [&] { admission.resize(bytes.encoding); });
        } catch (const std::exception&) {
            // Out of memory for this picture: it is skipped like one that cannot be converted.
        }
    });

    std::vector<PickedPicture> pictures;
    for (auto& picture : exported) {
        if (picture) pictures.push_back(std::move(*picture));
    }
    if (pictures.empty() || services.interruption.requested()) {
        services.fileSystem.removeDirectoryTree(directory);
        return exportFailure(nothingExportedMessage);
    }
    return PickerResult{true, std::nullopt, std::nullopt, std::move(pictures)};
}

}  // namespace pixfetch
