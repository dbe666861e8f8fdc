#include "glyphscan/process/engine_threads.h"

#include <omp.h>

#include <opencv2/core.hpp>

namespace glyphscan {

void keepOpenMpLoopsOnThisThread() {
    // With no active parallel level allowed, every parallel region runs on one thread.
    omp_set_max_active_levels(0);
}

void runEngineLoopsOnTheCallingThread() {
    // OMP_THREAD_LIMIT is read only when the OpenMP runtime loads, before main.
    keepOpenMpLoopsOnThisThread();
    // 0 runs OpenCV's parallel loops on the calling thread and starts no pool: on our networks
    // its pool costs processor time and gains no wall time (docs/glyphscan-speed.md).
    cv::setNumThreads(0);
}

}  // namespace glyphscan
