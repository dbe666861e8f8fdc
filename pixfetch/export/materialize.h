#pragma once

#include <vector>

#include "pixfetch/export/export_file_system.h"
#include "pixfetch/export/export_interruption.h"
#include "pixfetch/export/export_plan.h"
#include "pixfetch/export/picture_codec.h"
#include "pixfetch/export/picture_source.h"
#include "pixfetch/result/picker_result.h"

namespace pixfetch {

inline constexpr const char* exportDirectoryPrefix = "lumetra-photo-library-";
inline constexpr const char* exportFailedCode = "photo-library-export-failed";
inline constexpr const char* nothingExportedMessage =
    "The selected Photos items could not be converted to supported pictures.";

inline const NoInterruption uninterruptedExport{};

// What the export runs on. The codec, the file system and the interruption are called from the
// export's worker threads as well as from the calling one.
struct ExportServices {
    PictureCodec& codec;
    ExportFileSystem& fileSystem;
    MachineResources machine;
    const ExportInterruption& interruption = uninterruptedExport;
};

// Exports at most mostPictures sources into a fresh private directory under the per-user
// temporary directory and reports them, in the order of the sources. The pictures are converted
// on a small pool of worker threads (sized by planExport; a single one is the calling thread)
// while the calling thread waits; the
// result, the files and their bytes are those of converting them one after another. Never ends
// the process; every failure is folded into the result. Once `interruption` is requested no
// further picture is started, the export directory is removed with all it holds and the result
// is the failure for no picture exported; the caller, which asked for the interruption, ends the
// run without printing it. The working one over libvips and the disk is in
// pixfetch/export_io/system_materialize.h.
PickerResult materialize(const std::vector<PictureSource>& sources, ExportServices services);

}  // namespace pixfetch
