/*
 * Works out what one export may use: the core count from lumetra::usableCores, and a fixed memory
 * ceiling that drops to half the available memory on a machine with little to spare.
 */
#include "pixfetch/export_io/machine_resources.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "common/usable_cores.h"

namespace pixfetch {
namespace {

// MemAvailable from /proc/meminfo; 0 when it cannot be read.
std::size_t availableMemory() {
    std::ifstream meminfo("/proc/meminfo");
    const std::string key = "MemAvailable:";
    for (std::string line; std::getline(meminfo, line);) {
        // The kernel states the figure in kB, so 2048 becomes 2097152 bytes.
        if (line.rfind(key, 0) == 0)
            return std::strtoull(line.c_str() + key.size(), nullptr, 10) * 1024;
    }
    return 0;
}

}  // namespace

MachineResources machineResources() {
    std::size_t budget = exportMemoryBudget;
    // Zero stands for an unknown amount, and then the ceiling applies unchanged.
    if (std::size_t available = availableMemory(); available > 0) {
        budget = std::min(budget, available / 2);
    }
    return MachineResources{lumetra::usableCores(), budget};
}

}  // namespace pixfetch
