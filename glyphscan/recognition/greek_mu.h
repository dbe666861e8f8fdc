#pragma once

#include <string>
#include <string_view>

namespace glyphscan {

// The text with each micro sign (U+00B5) that stands beside a Greek letter written as the Greek
// small letter mu (U+03BC). Tesseract's Greek data writes the letter mu as the micro sign, which
// looks the same but is another character: a word read so is found by no search for it. A
// micro sign beside a figure or a Latin letter ("5 µm", "µg") is left as it is.
std::string withGreekMu(std::string_view text);

}  // namespace glyphscan
