#include "pixfetch/export_io/vips_threads.h"

#include <vips/vips.h>

#include <algorithm>

#include "pixfetch/export_io/vips_references.h"

namespace pixfetch {
namespace {

struct Runs {
    const std::function<void()>& work;
    int left;  // runs not yet handed to a thread
};

int allocateRun(VipsThreadState*, void* runs, gboolean* stop) {
    auto* own = static_cast<Runs*>(runs);
    if (own->left <= 0) {
        *stop = TRUE;
        return 0;
    }
    --own->left;
    return 0;
}

int doRun(VipsThreadState*, void* runs) {
    static_cast<Runs*>(runs)->work();
    return 0;
}

}  // namespace

bool runOnVipsThreads(int threads, const std::function<void()>& work) {
    threads = std::clamp(threads, 1, 99);
    // libvips sizes a pool by the image it evaluates, and never beyond its tiles: an image of one
    // 128 x 128 tile per thread, never computed, whose concurrency is the count.
    ImageReference shape(vips_image_new());
    if (!shape) return false;
    vips_image_init_fields(shape.get(), 128 * threads, 128, 1, VIPS_FORMAT_UCHAR, VIPS_CODING_NONE,
                           VIPS_INTERPRETATION_B_W, 1.0, 1.0);
    vips_image_set_int(shape.get(), VIPS_META_CONCURRENCY, threads);
    Runs runs{work, threads};
    const bool ran = vips_threadpool_run(shape.get(), vips_thread_state_new, allocateRun, doRun,
                                         nullptr, &runs) == 0;
    vips_error_clear();
    return ran;
}

}  // namespace pixfetch
