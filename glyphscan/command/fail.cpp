#include "glyphscan/command/fail.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace glyphscan {

void fail(std::string_view message) {
    std::string line(message);
    line.push_back('\n');
    // What happens when standard error is closed does not change the status.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
    std::exit(1);
}

}  // namespace glyphscan
