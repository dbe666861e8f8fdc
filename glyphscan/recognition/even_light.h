#pragma once

#include "glyphscan/recognition/picture.h"

namespace glyphscan {

// The line with its paper evened out: each channel divided by its paper as it lies under the
// letters, times the paper's median, so that light falling unevenly across a photographed line
// leaves it as one threshold finds it. The paper under the letters is the channel closed
// (dark ink) or opened (light ink) over `window` x `window` pixels, wider than the strokes:
// the ink, the smaller share, lies on the far side of the median. A line on even paper comes
// out as it was.
Picture evenlyLit(const Picture& line, int window);

}  // namespace glyphscan
