/*
 * Checks the quota parsing on literal cgroup file texts, and the combined count on the machine
 * that runs the tests. The first two tests open no cgroup file, so their results do not depend on
 * the host.
 */
#include "common/usable_cores.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <optional>
#include <string_view>

namespace lumetra {
namespace {

TEST(UsableCores, QuotaOfCgroupTwo) {
    struct Case {
        std::string_view cpuMax;
        std::optional<int> cores;
    };
    const Case cases[] = {
        {"max 100000\n", std::nullopt},
        {"200000 100000\n", 2},
        {"150000 100000\n", 2},  // a core and a half keeps two busy part of the time
        {"50000 100000", 1},
        {"", std::nullopt},
        {"200000", std::nullopt},
        {"0 100000", std::nullopt},
        {"abc 100000", std::nullopt},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(coresOfCpuMax(testCase.cpuMax), testCase.cores) << testCase.cpuMax;
    }
}

TEST(UsableCores, QuotaOfCgroupOne) {
    // Under cgroup v1 a quota of -1 means no limit.
    EXPECT_EQ(coresOfCfsQuota("-1\n", "100000\n"), std::nullopt);
    EXPECT_EQ(coresOfCfsQuota("400000\n", "100000\n"), 4);
    EXPECT_EQ(coresOfCfsQuota("400000\n", "0\n"), std::nullopt);
}

TEST(UsableCores, AtLeastOneAndNoMoreThanTheAffinityMask) {
    const int cores = usableCores();
    EXPECT_GE(cores, 1);
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(::sched_getaffinity(0, sizeof(set), &set), 0);
    // A quota can bring the count below the mask, so equality would fail on a limited host.
    EXPECT_LE(cores, CPU_COUNT(&set));
}

}  // namespace
}  // namespace lumetra
