#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumetra {

// The cores this process may keep busy: the processors of its affinity mask (so `taskset`
// counts), fewer when its control group's CPU quota allows less (a container's --cpus), at
// least 1.
int usableCores();

// The cores a control group's CPU quota allows, rounded up: from cgroup v2's cpu.max
// ("150000 100000", or "max 100000" for none) or cgroup v1's cpu.cfs_quota_us and
// cpu.cfs_period_us ("-1" for none). std::nullopt where there is no quota or the text is not one.
std::optional<int> coresOfCpuMax(std::string_view cpuMax);
std::optional<int> coresOfCfsQuota(std::string_view quota, std::string_view period);

}  // namespace lumetra
