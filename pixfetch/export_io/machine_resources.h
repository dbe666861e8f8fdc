#pragma once

#include <cstddef>

#include "pixfetch/export/export_plan.h"

namespace pixfetch {

// The export's memory budget: the sources and the pictures in flight stay within it, whatever
// the machine, so that pixfetch (about 50 MB of its own besides) stays under 300 MB on any export
// of phone photos. Three 12-megapixel HEICs being decoded at once (86 MB each as the export
// judges them, 73 MB measured) would pass that, and never fit; two beside one being encoded fit
// beside twelve such sources.
inline constexpr std::size_t exportMemoryBudget = 250u << 20;

// The cores this process may keep busy (lumetra::usableCores: its affinity mask, so `taskset`
// counts, and its control group's CPU quota) and a memory budget of exportMemoryBudget, or half
// of the memory the system has available when that is less.
MachineResources machineResources();

}  // namespace pixfetch
