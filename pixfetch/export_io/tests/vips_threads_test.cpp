/*
 * Checks runUnitsOnVipsThreads by handing it a callback that claims unit numbers from a shared
 * atomic counter until they run out. The callback records each unit's runs, the peak overlap and
 * whether the calling thread took part. The counts are judged after the call returns, against
 * limits drawn from each case's thread and unit numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "pixfetch/export_io/vips_codec.h"
#include "pixfetch/export_io/vips_threads.h"

namespace {

using namespace pixfetch;

struct UnitsCase {
    const char* name;
    int threads;  // libvips' threads beside the calling one
    int units;
};

class PixfetchVipsThreads : public ::testing::TestWithParam<UnitsCase> {};

// Every unit runs once, on no more threads at once than the calling one and those given, the
// calling thread among them; all have ended when the call returns.
TEST_P(PixfetchVipsThreads, RunsEveryUnitOnceOnTheThreadsGiven) {
    const UnitsCase& unitsCase = GetParam();
    VipsCodec codec;
    codec.setThreadsPerPicture({1, 0});  // sets libvips up
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(unitsCase.units));
    std::atomic<int> next = 0;
    std::atomic<int> running = 0;
    std::atomic<int> mostRunning = 0;
    std::atomic<int> onCallingThread = 0;
    const std::thread::id calling = std::this_thread::get_id();

    runUnitsOnVipsThreads(unitsCase.threads, [&] {
        const int unit = next++;
        // The counter runs past the last unit, so this check must come before `runs` is indexed;
        // false means no work is left.
        if (unit >= unitsCase.units) return false;
        const int now = ++running;
        int most = mostRunning;
        // A failed exchange reloads `most`, so the loop ends once this peak or a higher one is
        // stored.
        while (now > most && !mostRunning.compare_exchange_weak(most, now)) {
        }
        if (std::this_thread::get_id() == calling) ++onCallingThread;
        // Holds the unit open long enough for others to overlap it.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ++runs[static_cast<std::size_t>(unit)];
        --running;
        return true;
    });

    for (const auto& count : runs) EXPECT_EQ(count, 1);
    EXPECT_LE(mostRunning, 1 + unitsCase.threads);
    EXPECT_EQ(running, 0);
    // With few units the other threads may take them all. Four threads need 8 * 5 = 40 units,
    // which 48 meets; two units on six threads fall short of 56.
    if (unitsCase.threads == 0 || unitsCase.units >= 8 * (1 + unitsCase.threads)) {
        EXPECT_GT(onCallingThread, 0);
    }
    if (unitsCase.threads > 0 && unitsCase.units >= 8 * (1 + unitsCase.threads)) {
        EXPECT_GT(mostRunning, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Units, PixfetchVipsThreads,
                         ::testing::Values(UnitsCase{"no_thread_beside", 0, 5},
                                           UnitsCase{"no_unit", 3, 0},
                                           UnitsCase{"fewer_units_than_threads", 6, 2},
                                           UnitsCase{"a_grid_on_four_beside", 4, 48}),
                         [](const ::testing::TestParamInfo<UnitsCase>& info) {
                             // GoogleTest puts this in the test's name, so it must be unique and
                             // hold only letters, digits and underscores.
                             return info.param.name;
                         });

}  // namespace
