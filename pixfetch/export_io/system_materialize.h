#pragma once

#include <vector>

#include "pixfetch/export/export_interruption.h"
#include "pixfetch/export/picture_source.h"
#include "pixfetch/result/picker_result.h"

namespace pixfetch {

// The working materialize: libvips as the codec, the real disk, and a pool sized from the
// processors this process may run on and the memory the machine has free.
PickerResult materialize(const std::vector<PictureSource>& sources);

// The same, stopped as soon as `interruption` is requested, even in the middle of a picture:
// the export directory is then removed and the result is the failure for no picture exported.
PickerResult materialize(const std::vector<PictureSource>& sources,
                         const ExportInterruption& interruption);

}  // namespace pixfetch
