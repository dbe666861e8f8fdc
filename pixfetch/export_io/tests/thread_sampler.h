#pragma once

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>

namespace pixfetch::fakes {

// Samples the process's threads every millisecond from a thread of its own, which it leaves out:
// the most alive at once (/proc/self/status Threads), the most runnable at once (state R in
// /proc/self/task/*/stat) and how many different ones were seen, fewer than were created when
// some lived under a millisecond; and the alive threads by name (/proc/self/task/*/comm) when
// the most were alive.
class ThreadSampler {
  public:
    ThreadSampler();
    ThreadSampler(const ThreadSampler&) = delete;
    ThreadSampler& operator=(const ThreadSampler&) = delete;
    ~ThreadSampler();

    // Stops sampling; the figures are final afterwards.
    void stop();

    int mostAlive() const { return mostAlive_; }
    int mostRunnable() const { return mostRunnable_; }
    std::size_t seen() const { return seen_.size(); }
    // "name x count, ..." of the threads alive when the most were.
    std::string namesWhenMostAlive() const;

  private:
    void sample(long ownThread);

    std::atomic<bool> running_{true};
    int mostAlive_ = 0;
    int mostRunnable_ = 0;
    std::set<long> seen_;
    std::map<std::string, int> namesWhenMostAlive_;
    std::thread thread_;
};

}  // namespace pixfetch::fakes
