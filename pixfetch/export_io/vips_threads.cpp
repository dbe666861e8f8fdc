#include "pixfetch/export_io/vips_threads.h"

#include <vips/vips.h>

#include <algorithm>
#include <atomic>

#include "pixfetch/export_io/vips_references.h"

namespace pixfetch {
namespace {

struct Units {
    const std::function<bool()>& unit;
    std::atomic<bool> exhausted = false;

    void runOne() {
        if (!exhausted && !unit()) exhausted = true;
    }
};

int allocateUnit(VipsThreadState*, void* units, gboolean* stop) {
    if (static_cast<Units*>(units)->exhausted) *stop = TRUE;
    return 0;
}

int doUnit(VipsThreadState*, void* units) {
    static_cast<Units*>(units)->runOne();
    return 0;
}

// libvips calls this on the thread that runs the pool, once for each unit a worker thread has
// ended: the calling thread takes a unit of its own each time instead of only waiting.
int unitOnCallingThread(void* units) {
    static_cast<Units*>(units)->runOne();
    return 0;
}

}  // namespace

void runUnitsOnVipsThreads(int threads, const std::function<bool()>& unit) {
    Units units{unit};
    if (threads > 0) {
        threads = std::min(threads, 99);
        // libvips sizes a pool by the image it evaluates, and never beyond its tiles: an image of
        // one 128 x 128 tile per thread, never computed, whose concurrency is the count. The pool
        // starts half its threads and adds one each time a unit ends, up to the count.
        ImageReference shape(vips_image_new());
        if (shape) {
            vips_image_init_fields(shape.get(), 128 * threads, 128, 1, VIPS_FORMAT_UCHAR,
                                   VIPS_CODING_NONE, VIPS_INTERPRETATION_B_W, 1.0, 1.0);
            vips_image_set_int(shape.get(), VIPS_META_CONCURRENCY, threads);
            vips_threadpool_run(shape.get(), vips_thread_state_new, allocateUnit, doUnit,
                                unitOnCallingThread, &units);
            vips_error_clear();
        }
    }
    // Whatever the pool left (it could not start, or stopped early) is done here.
    while (!units.exhausted) units.runOne();
}

}  // namespace pixfetch
