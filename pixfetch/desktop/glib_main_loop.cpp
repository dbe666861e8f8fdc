#include "pixfetch/desktop/glib_main_loop.h"

#include <exception>
#include <utility>

namespace pixfetch {
namespace {

gboolean runStepOnce(gpointer data) {
    // The steps fold every failure of a picture into their results; an exception that still
    // gets here cannot be unwound through GLib's C frames.
    try {
        (*static_cast<std::function<void()>*>(data))();
    } catch (...) {
        std::terminate();
    }
    return G_SOURCE_REMOVE;
}

void deleteStep(gpointer data) {
    delete static_cast<std::function<void()>*>(data);
}

}  // namespace

GlibMainLoop::GlibMainLoop() : loop_(g_main_loop_new(nullptr, FALSE)) {}

void GlibMainLoop::runAfter(std::chrono::milliseconds delay, std::function<void()> step) {
    auto* heldStep = new std::function<void()>(std::move(step));
    g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()), runStepOnce, heldStep,
                       deleteStep);
}

void GlibMainLoop::run() {
    g_main_loop_run(loop_.get());
}

}  // namespace pixfetch
