#include "glyphscan/process/quiet_standard_error.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace glyphscan {
namespace {

// File descriptor 2 belongs to the whole process: while stages run side by side, the first
// quiet span points it at /dev/null and the last one to end points it back.
struct QuietSpans {
    std::mutex mutex;
    int open = 0;
    int savedDescriptor = -1;
};

QuietSpans& quietSpans() {
    static QuietSpans spans;
    return spans;
}

}  // namespace

QuietStandardError::QuietStandardError() {
    QuietSpans& spans = quietSpans();
    const std::lock_guard lock(spans.mutex);
    if (spans.open++ > 0) {
        return;
    }
    spans.savedDescriptor = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (sink >= 0 && sink != STDERR_FILENO) {
        ::dup2(sink, STDERR_FILENO);
        ::close(sink);
    }
}

QuietStandardError::~QuietStandardError() {
    QuietSpans& spans = quietSpans();
    const std::lock_guard lock(spans.mutex);
    if (--spans.open > 0) {
        return;
    }
    std::fflush(stderr);
    if (spans.savedDescriptor >= 0) {
        ::dup2(spans.savedDescriptor, STDERR_FILENO);
        ::close(spans.savedDescriptor);
    } else {
        ::close(STDERR_FILENO);  // there was no standard error to begin with
    }
    spans.savedDescriptor = -1;
}

}  // namespace glyphscan
