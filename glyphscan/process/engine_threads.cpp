#include "glyphscan/process/engine_threads.h"

#include <omp.h>

#include <opencv2/core.hpp>

namespace glyphscan {

void shareCoresBetweenEngines(int cores) {
    // OMP_THREAD_LIMIT is read only when the OpenMP runtime loads, before main. With no active
    // parallel level allowed, every parallel region runs on one thread.
    omp_set_max_active_levels(0);
    // 0 runs OpenCV's parallel loops on the calling thread and starts no pool.
    cv::setNumThreads(cores > 1 ? cores : 0);
}

}  // namespace glyphscan
