/*
 * Works out how many cores this process can keep busy, as the smaller of its CPU affinity count
 * and its cgroup CPU quota. The quota's text is read from the cgroup files, parsed strictly and
 * rounded up to whole cores. Anything missing or malformed on that path becomes nullopt, which
 * leaves the affinity count to decide.
 */
#include "common/usable_cores.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace lumetra {
namespace {

// The whole text must be one number once trailing newlines and spaces are gone, so "max", an empty
// text and a value too large for long long all give nullopt.
std::optional<long long> wholeNumber(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<int> coresOf(std::optional<long long> quota, std::optional<long long> period) {
    if (!quota || !period || *quota <= 0 || *period <= 0) return std::nullopt;
    // Rounds up: 150000 over 100000 gives 249999 / 100000 = 2. The cap on the next line keeps a
    // huge quota within int.
    const long long cores = (*quota + *period - 1) / *period;
    return static_cast<int>(std::min<long long>(cores, 1 << 16));
}

// A file that cannot be opened gives an empty string, which the parsers turn into nullopt.
std::string fileText(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

int affinityCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

// The quota of this process's own control group, found through /proc/self/cgroup: its
// "0::PATH" line under cgroup v2, its "N:...cpu...:PATH" line under v1.
std::optional<int> quotaCores() {
    std::istringstream groups(fileText("/proc/self/cgroup"));
    for (std::string line; std::getline(groups, line);) {
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (controllers.empty()) {
            if (auto cores = coresOfCpuMax(fileText("/sys/fs/cgroup" + path + "/cpu.max"))) {
                return cores;
            }
            // Without a v2 quota the search goes on, since a host with both cgroup versions lists
            // v1 lines too.
            continue;
        }
        std::istringstream names(controllers);
        for (std::string name; std::getline(names, name, ',');) {
            // The whole name has to match, so "cpuset" and "cpuacct" are passed over.
            if (name != "cpu") continue;
            for (const char* mount : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct"}) {
                const std::string directory = mount + path;
                if (auto cores = coresOfCfsQuota(fileText(directory + "/cpu.cfs_quota_us"),
                                                 fileText(directory + "/cpu.cfs_period_us"))) {
                    return cores;
                }
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<int> coresOfCpuMax(std::string_view cpuMax) {
    const std::size_t space = cpuMax.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    return coresOf(wholeNumber(cpuMax.substr(0, space)), wholeNumber(cpuMax.substr(space + 1)));
}

std::optional<int> coresOfCfsQuota(std::string_view quota, std::string_view period) {
    return coresOf(wholeNumber(quota), wholeNumber(period));
}

int usableCores() {
    const int affinity = affinityCores();
    const std::optional<int> quota = quotaCores();
    // The quota can only lower the count: 8 cores in the mask with a quota of 2 give 2, and a
    // quota of 16 leaves 8.
    return std::max(1, quota ? std::min(affinity, *quota) : affinity);
}

}  // namespace lumetra
