#pragma once

#include "pixfetch/desktop/glib_handles.h"
#include "pixfetch/session/session_services.h"

namespace pixfetch {

// The main thread's loop: GLib's default main context.
class GlibMainLoop final : public MainThread {
  public:
    GlibMainLoop();

    void runAfter(std::chrono::milliseconds delay, std::function<void()> step) override;

    // Runs until the process ends (the result writer ends it).
    void run();

  private:
    glib::MainLoopHandle loop_;
};

}  // namespace pixfetch
