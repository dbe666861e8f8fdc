#pragma once

namespace glyphscan {

// Points file descriptor 2 at /dev/null for its lifetime. Some libraries under Leptonica
// (libpng's default error handler, for one) write to standard error directly, beyond the
// reach of any setting; the tool's standard error carries only its own failure line. Spans on
// threads that run side by side share one redirection: standard error points back when the last
// of them ends.
class QuietStandardError {
  public:
    QuietStandardError();
    ~QuietStandardError();
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;
};

}  // namespace glyphscan
