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
    // One thread: OpenCV's parallel loops run on the calling thread, but where the detector asks
    // for its pool while it runs (DbnetLineDetector). 0 would do the same but leave
    // getNumThreads() at the number of cores, from which some of the other networks' layers
    // split their sums: the last bits of their outputs would depend on the cores.
    cv::setNumThreads(1);
}

}  // namespace glyphscan
