#include "pixfetch/desktop/termination_signals.h"

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace pixfetch {
namespace {

constexpr int endingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// A signal handler can reach nothing but globals; both are lock-free atomics.
std::atomic<bool> exporting{false};
std::atomic<int> recordedSignal{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

void setDisposition(int number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int blocked : endingSignals) sigaddset(&action.sa_mask, blocked);
    action.sa_flags = SA_RESTART;
    ::sigaction(number, &action, nullptr);
}

// Only async-signal-safe calls: atomics, sigaction and raise.
extern "C" void onEndingSignal(int number) {
    int savedErrno = errno;
    if (!exporting.load()) {
        // The signal is blocked while its handler runs: raised again, it ends the process with
        // its default action as soon as the handler returns.
        setDisposition(number, SIG_DFL);
        ::raise(number);
    } else {
        int none = 0;
        recordedSignal.compare_exchange_strong(none, number);
    }
    errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals() {
    for (int number : endingSignals) setDisposition(number, onEndingSignal);
}

TerminationSignals::~TerminationSignals() {
    for (int number : endingSignals) setDisposition(number, SIG_DFL);
    exporting.store(false);
}

void TerminationSignals::exportBegins() {
    exporting.store(true);
}

bool TerminationSignals::requested() const noexcept {
    return recordedSignal.load(std::memory_order_relaxed) != 0;
}

void TerminationSignals::endRun() const {
    int number = recordedSignal.load();
    if (number == 0) number = SIGTERM;
    setDisposition(number, SIG_DFL);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, number);
    ::pthread_sigmask(SIG_UNBLOCK, &unblocked, nullptr);
    ::raise(number);
    std::_Exit(128 + number);
}

}  // namespace pixfetch
