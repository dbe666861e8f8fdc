#pragma once

#include <functional>

namespace pixfetch {

// Calls `unit` again and again until it returns false (nothing was left to do), on the calling
// thread and on up to `threads` of libvips' worker threads beside it at once, and returns when
// every call has ended. libvips keeps its worker threads for reuse by its pipelines and
// encoders, so work run here starts no thread of its own beside them. `unit` must be safe to
// call from several threads at once; with no worker thread (0, or libvips cannot run any)
// every call is made on the calling thread.
void runUnitsOnVipsThreads(int threads, const std::function<bool()>& unit);

}  // namespace pixfetch
