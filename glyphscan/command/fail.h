#pragma once

#include <string_view>

namespace glyphscan {

// The one way a run ends in failure: the message and a line feed on standard error in one
// write, then exit status 1.
[[noreturn]] void fail(std::string_view message);

}  // namespace glyphscan
