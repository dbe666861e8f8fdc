// Exports the picture files named on the command line as if they had been chosen, and prints
// the document. For benchmarks and manual checks of the export.
//   pixfetch_export_driver [--one-after-another] [--threads] FILE...
// --one-after-another sizes the export as for one core: one picture at a time, one libvips
// thread, the PNG attempt and the JPEG rungs one after another (the export before its pool).
// --threads samples the process's threads while it exports and reports them on stderr: the
// most alive and the most runnable at once (the sampler left out), how many were seen, and the
// alive ones by name when the most were.
#include <filesystem>
#include <iostream>
#include <memory>
#include <string_view>

#include "pixfetch/export/materialize.h"
#include "pixfetch/export_io/export_files.h"
#include "pixfetch/export_io/machine_resources.h"
#include "pixfetch/export_io/system_materialize.h"
#include "pixfetch/export_io/tests/decoded_picture.h"
#include "pixfetch/export_io/tests/thread_sampler.h"
#include "pixfetch/export_io/vips_codec.h"
#include "pixfetch/result/write_result.h"

int main(int argc, char** argv) {
    bool oneAfterAnother = false;
    bool threads = false;
    std::vector<pixfetch::PictureSource> sources;
    for (int index = 1; index < argc; ++index) {
        if (std::string_view(argv[index]) == "--one-after-another") {
            oneAfterAnother = true;
            continue;
        }
        if (std::string_view(argv[index]) == "--threads") {
            threads = true;
            continue;
        }
        sources.push_back({pixfetch::fakes::readBytes(argv[index]),
                           std::filesystem::path(argv[index]).filename().string()});
    }
    auto sampler = threads ? std::make_unique<pixfetch::fakes::ThreadSampler>() : nullptr;
    pixfetch::PickerResult result;
    if (!oneAfterAnother) {
        result = pixfetch::materialize(sources);
    } else {
        pixfetch::VipsCodec codec;
        pixfetch::PosixExportFileSystem fileSystem;
        pixfetch::MachineResources oneCore = pixfetch::machineResources();
        oneCore.cores = 1;
        result =
            pixfetch::materialize(sources, pixfetch::ExportServices{codec, fileSystem, oneCore});
    }
    if (sampler) {
        sampler->stop();
        std::cerr << "threads: " << sampler->mostAlive() << " at most alive, "
                  << sampler->mostRunnable() << " at most runnable, " << sampler->seen()
                  << " seen; when most were alive: " << sampler->namesWhenMostAlive() << "\n";
    }
    pixfetch::writeResult(std::move(result));
}
