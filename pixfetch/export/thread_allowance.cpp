/*
 * Keeps the count of threads held by pieces of work and decides when a request may start. take and
 * tryTake test a request against the counts, book it and return a Hold, whose release books it
 * back and wakes the waiters. The counts change under one mutex: within, fits and give expect the
 * caller to hold it, while giveBack locks it itself. The pooled peak never falls, so giving pooled
 * threads back makes no room for own ones.
 */
#include "pixfetch/export/thread_allowance.h"

#include <algorithm>
#include <utility>

namespace pixfetch {

ThreadAllowance::Hold::Hold(Hold&& other) noexcept
    : allowance_(std::exchange(other.allowance_, nullptr)), held_(std::exchange(other.held_, {})) {}

ThreadAllowance::Hold& ThreadAllowance::Hold::operator=(Hold&& other) noexcept {
    if (this != &other) {
        release();
        allowance_ = std::exchange(other.allowance_, nullptr);
        held_ = std::exchange(other.held_, {});
    }
    return *this;
}

void ThreadAllowance::Hold::release() {
    // A moved-from Hold has a null allowance, so each grant is given back once.
    if (allowance_ != nullptr) allowance_->giveBack(held_);
    allowance_ = nullptr;
    held_ = {};
}

bool ThreadAllowance::within(ThreadNeed need) const {
    // Work that runs on idle pooled threads starts none: the threads alive stay as many.
    if (need.own == 0 && pooledHeld_ + need.pooled <= pooledStarted_) return true;
    // With size 13 and 12 pooled threads started but idle, {0, 2} makes 12 + 0 + 2 = 14 and is
    // refused.
    const int pooledAlive = std::max(pooledStarted_, pooledHeld_ + need.pooled);
    return pooledAlive + ownHeld_ + need.own <= size_;
}

bool ThreadAllowance::fits(ThreadNeed need) const {
    const bool nothing = need.pooled == 0 && need.own == 0;
    return nothing || (pooledHeld_ == 0 && ownHeld_ == 0) || within(need);
}

void ThreadAllowance::give(ThreadNeed need) {
    pooledHeld_ += need.pooled;
    ownHeld_ += need.own;
    pooledStarted_ = std::max(pooledStarted_, pooledHeld_);
}

void ThreadAllowance::giveBack(ThreadNeed need) {
    {
        std::lock_guard lock(mutex_);
        pooledHeld_ -= need.pooled;
        ownHeld_ -= need.own;
    }
    // Wakes all waiters, because their leasts differ and one woken alone might not fit.
    changed_.notify_all();
}

ThreadAllowance::Hold ThreadAllowance::take(ThreadNeed least, ThreadNeed most) {
    least.pooled = std::max(0, least.pooled);
    least.own = std::max(0, least.own);
    most.pooled = std::max(least.pooled, most.pooled);
    most.own = std::max(least.own, most.own);
    std::unique_lock lock(mutex_);
    if (!fits(least)) {
        ++waiting_;
        // The wait frees the mutex, so other callers see the raised waiting_ and hold back.
        changed_.wait(lock, [&] { return fits(least); });
        --waiting_;
    }
    ThreadNeed granted = least;
    // What more fits, pooled threads first: they are reused by the work that follows.
    if (waiting_ == 0) {
        while (granted.pooled < most.pooled && within({granted.pooled + 1, granted.own})) {
            ++granted.pooled;
        }
        while (granted.own < most.own && within({granted.pooled, granted.own + 1})) ++granted.own;
    }
    give(granted);
    return Hold(*this, granted);
}

std::optional<ThreadAllowance::Hold> ThreadAllowance::tryTake(ThreadNeed need) {
    std::lock_guard lock(mutex_);
    if (waiting_ > 0 || !within(need)) return std::nullopt;
    give(need);
    return Hold(*this, need);
}

int ThreadAllowance::pooledStarted() const {
    std::lock_guard lock(mutex_);
    return pooledStarted_;
}

}  // namespace pixfetch
