#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "pixfetch/export/thread_allowance.h"

namespace {

using namespace pixfetch;

// One request to the allowance, made after the earlier ones of its case, which stay held unless
// given back by a later step.
struct Step {
    enum class Kind { take, tryTake, giveBack } kind;
    ThreadNeed least;  // tryTake: all of it
    ThreadNeed most;
    int index = 0;       // giveBack: the step whose threads are given back
    ThreadNeed granted;  // take and tryTake; tryTake refused: {-1, -1}
};

Step take(ThreadNeed least, ThreadNeed most, ThreadNeed granted) {
    return {Step::Kind::take, least, most, 0, granted};
}
Step tryTake(ThreadNeed need, ThreadNeed granted) {
    return {Step::Kind::tryTake, need, need, 0, granted};
}
Step giveBack(int index) {
    return {Step::Kind::giveBack, {}, {}, index, {}};
}
constexpr ThreadNeed refused{-1, -1};

struct AllowanceCase {
    const char* name;
    int threads;
    std::vector<Step> steps;
};

class PixfetchThreadAllowance : public ::testing::TestWithParam<AllowanceCase> {};

TEST_P(PixfetchThreadAllowance, GrantsWhatKeepsTheThreadsAliveWithin) {
    const AllowanceCase& allowanceCase = GetParam();
    ThreadAllowance allowance(allowanceCase.threads);
    std::vector<std::optional<ThreadAllowance::Hold>> holds(allowanceCase.steps.size());
    for (std::size_t index = 0; index < allowanceCase.steps.size(); ++index) {
        SCOPED_TRACE(index);
        const Step& step = allowanceCase.steps[index];
        if (step.kind == Step::Kind::giveBack) {
            holds[static_cast<std::size_t>(step.index)].reset();
            continue;
        }
        if (step.kind == Step::Kind::take) {
            holds[index] = allowance.take(step.least, step.most);
        } else {
            holds[index] = allowance.tryTake(step.least);
        }
        const ThreadNeed granted =
            holds[index] ? ThreadNeed{holds[index]->pooled(), holds[index]->own()} : refused;
        EXPECT_EQ(granted.pooled, step.granted.pooled);
        EXPECT_EQ(granted.own, step.granted.own);
    }
}

// Thirteen threads beside the calling thread and three workers on 15 cores; four on six.
INSTANTIATE_TEST_SUITE_P(
    Cases, PixfetchThreadAllowance,
    ::testing::Values(
        AllowanceCase{"pooled_threads_up_to_the_size",
                      13,
                      {take({}, {4, 0}, {4, 0}), take({}, {4, 0}, {4, 0}), take({}, {4, 0}, {4, 0}),
                       take({}, {4, 0}, {1, 0}), take({}, {4, 0}, {0, 0})}},
        // Idle pooled threads stay alive: once twelve were held, an own thread has only one left
        // beside them, even with all of them given back.
        AllowanceCase{"pooled_threads_once_started_count_for_own_ones",
                      13,
                      {take({12, 0}, {12, 0}, {12, 0}), giveBack(0), tryTake({0, 2}, refused),
                       tryTake({0, 1}, {0, 1})}},
        // ... but later pooled work reuses them.
        AllowanceCase{
            "idle_pooled_threads_are_reused",
            13,
            {take({12, 0}, {12, 0}, {12, 0}), giveBack(0), take({3, 0}, {3, 0}, {3, 0}),
             take({3, 0}, {3, 0}, {3, 0}), take({3, 0}, {3, 0}, {3, 0}), tryTake({3, 1}, {3, 1})}},
        // The JPEG beside the PNG (three pooled and its own thread) only when all of it fits.
        AllowanceCase{
            "all_or_nothing",
            13,
            {take({3, 0}, {3, 0}, {3, 0}), take({3, 0}, {3, 0}, {3, 0}),
             take({3, 0}, {3, 0}, {3, 0}), tryTake({3, 1}, {3, 1}), tryTake({3, 1}, refused),
             tryTake({1, 0}, refused), giveBack(3), tryTake({0, 1}, {0, 1})}},
        AllowanceCase{"own_threads_given_back_leave_nothing_alive",
                      4,
                      {take({}, {0, 4}, {0, 4}), giveBack(0), take({}, {4, 0}, {4, 0})}},
        AllowanceCase{"own_threads_after_pooled_ones", 4, {take({}, {2, 3}, {2, 2})}},
        // Six cores: an encoding and one thread more. What needs more than the whole allowance
        // runs alone; the idle pooled threads it leaves are reused, but no own thread is let in
        // beside them, not even alone on a try.
        AllowanceCase{
            "larger_than_the_allowance_when_alone",
            4,
            {take({5, 0}, {5, 0}, {5, 0}), giveBack(0), tryTake({0, 1}, refused),
             take({3, 0}, {3, 0}, {3, 0}), tryTake({0, 1}, refused), take({}, {4, 0}, {2, 0})}},
        AllowanceCase{
            "nothing_beside",
            0,
            {take({1, 0}, {4, 0}, {1, 0}), take({}, {4, 0}, {0, 0}), tryTake({0, 1}, refused)}}),
    [](const ::testing::TestParamInfo<AllowanceCase>& info) { return info.param.name; });

// Work that cannot run without its threads waits for them, and goes before work that only asks
// for more: while it waits, no extra thread is granted and nothing is taken on a try.
TEST(PixfetchThreadAllowance, WorkWaitsForItsLeastAndGoesFirst) {
    ThreadAllowance allowance(4);
    std::optional<ThreadAllowance::Hold> first = allowance.take({3, 0}, {3, 0});
    std::atomic<bool> granted = false;
    std::thread waiting([&] {
        const ThreadAllowance::Hold second = allowance.take({3, 0}, {3, 0});
        granted = true;
    });
    while (!granted) {
        if (!allowance.tryTake({1, 0})) break;  // refused once the second one waits
        std::this_thread::yield();
    }
    if (!granted) {
        EXPECT_EQ(allowance.take({}, {1, 0}).pooled(), 0);
        EXPECT_FALSE(granted);
    }
    first.reset();
    waiting.join();
    EXPECT_TRUE(granted);
}

}  // namespace
