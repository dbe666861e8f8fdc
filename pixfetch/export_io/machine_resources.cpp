#include "pixfetch/export_io/machine_resources.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

namespace pixfetch {
namespace {

int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
    long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

// MemAvailable from /proc/meminfo; 0 when it cannot be read.
std::size_t availableMemory() {
    std::ifstream meminfo("/proc/meminfo");
    const std::string key = "MemAvailable:";
    for (std::string line; std::getline(meminfo, line);) {
        if (line.rfind(key, 0) == 0)
            return std::strtoull(line.c_str() + key.size(), nullptr, 10) * 1024;
    }
    return 0;
}

}  // namespace

MachineResources machineResources() {
    std::size_t budget = exportMemoryBudget;
    if (std::size_t available = availableMemory(); available > 0) {
        budget = std::min(budget, available / 2);
    }
    return MachineResources{usableCores(), budget};
}

}  // namespace pixfetch
