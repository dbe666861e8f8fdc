/*
 * Runs the export with its real services: each call builds its own codec and file system and
 * measures the machine anew.
 */
#include "pixfetch/export_io/system_materialize.h"

#include "pixfetch/export/materialize.h"
#include "pixfetch/export_io/export_files.h"
#include "pixfetch/export_io/machine_resources.h"
#include "pixfetch/export_io/vips_codec.h"

namespace pixfetch {

PickerResult materialize(const std::vector<PictureSource>& sources) {
    return materialize(sources, uninterruptedExport);
}

PickerResult materialize(const std::vector<PictureSource>& sources,
                         const ExportInterruption& interruption) {
    // The codec gets the interruption too, because work inside a single picture happens there.
    VipsCodec codec(interruption);
    PosixExportFileSystem fileSystem;
    return materialize(sources,
                       ExportServices{codec, fileSystem, machineResources(), interruption});
}

}  // namespace pixfetch
