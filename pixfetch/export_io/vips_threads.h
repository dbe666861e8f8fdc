#pragma once

#include <functional>

namespace pixfetch {

// Runs `work` on `threads` of libvips' worker threads at once and returns when every run has
// ended; false when libvips could not run it (then it has run on none or some of them). libvips
// keeps its worker threads for reuse by its pipelines and encoders, so work run here starts no
// thread of its own beside them.
bool runOnVipsThreads(int threads, const std::function<void()>& work);

}  // namespace pixfetch
