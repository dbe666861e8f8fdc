#pragma once

#include <string>
#include <string_view>

namespace glyphscan {

// Removes white space and line breaks from both ends of UTF-8 text: the Unicode space
// separators, the tab, U+000A to U+000D, U+0085 and the line and paragraph separators.
// Inner characters, and bytes that are not valid UTF-8, are kept.
std::string trimWhitespaceAndNewlines(std::string_view text);

}  // namespace glyphscan
