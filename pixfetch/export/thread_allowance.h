#pragma once

#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>

namespace pixfetch {

// Threads one piece of work runs on beside the thread that asks for them. pooled: threads of a
// pool that keeps them alive after the work ends and hands them to later work (libvips' worker
// threads); own: threads started for the work and joined when it ends (a decoder's, a thread of
// the export's own).
struct ThreadNeed {
    int pooled = 0;
    int own = 0;
};

// The threads an export may have alive beside its calling thread and its workers, shared by
// every piece of work its workers start. A pooled thread, once started, stays alive for the rest
// of the export (idle ones are reused, never ended), so the allowance counts the most pooled
// threads ever held at once, and the own threads held now, and keeps the two within its size:
// the threads alive beside the calling thread and the workers never exceed it, as long as every
// thread started is asked for here first. Work that must run (take) and cannot fit beside the
// idle pooled threads, or is larger than the whole allowance, is let in when nothing else holds
// any thread, so every piece of work gets its turn; the most alive is then what it needs.
class ThreadAllowance {
  public:
    static constexpr int unbounded = std::numeric_limits<int>::max() / 4;

    explicit ThreadAllowance(int threads) : size_(threads < 0 ? 0 : threads) {}
    ThreadAllowance(const ThreadAllowance&) = delete;
    ThreadAllowance& operator=(const ThreadAllowance&) = delete;

    // Threads taken, given back when it ends.
    class Hold {
      public:
        Hold() = default;
        Hold(Hold&& other) noexcept;
        Hold& operator=(Hold&& other) noexcept;
        ~Hold() { release(); }

        int pooled() const { return held_.pooled; }
        int own() const { return held_.own; }

      private:
        friend class ThreadAllowance;
        Hold(ThreadAllowance& allowance, ThreadNeed held) : allowance_(&allowance), held_(held) {}
        void release();

        ThreadAllowance* allowance_ = nullptr;
        ThreadNeed held_;
    };

    // Waits until `least` fits, then takes it and what more of `most` fits at once; the more only
    // while no other caller waits for its least (work that cannot run without its threads goes
    // before work that only runs faster with more).
    [[nodiscard]] Hold take(ThreadNeed least, ThreadNeed most);

    // All of `need` when it keeps the threads alive within the allowance now and nobody is
    // waiting; nothing otherwise. Never waits, and never goes beyond the allowance.
    [[nodiscard]] std::optional<Hold> tryTake(ThreadNeed need);

    // The most pooled threads held at once so far: those the pool may keep alive.
    int pooledStarted() const;

  private:
    // Whether `need` beside what is held keeps the threads alive within the allowance (or no
    // more than are alive already); fits also when it is nothing, or nothing is held.
    bool within(ThreadNeed need) const;
    bool fits(ThreadNeed need) const;
    void give(ThreadNeed need);
    void giveBack(ThreadNeed need);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    const int size_;
    int pooledHeld_ = 0;
    int pooledStarted_ = 0;
    int ownHeld_ = 0;
    int waiting_ = 0;
};

}  // namespace pixfetch
