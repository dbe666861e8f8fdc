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
    // One thread: OpenCV's parallel loops run on the calling thread and start no pool (on our
    // networks its pool costs processor time and gains no wall time, docs/glyphscan-speed.md).
    // 0 would do the same but leave getNumThreads() at the number of cores, from which some of
    // the networks' layers split their sums: the last bits of the outputs would depend on the
    // cores.
    cv::setNumThreads(1);
}

}  // namespace glyphscan
