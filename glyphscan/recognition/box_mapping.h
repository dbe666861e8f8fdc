#pragma once

#include "glyphscan/recognition/text_recognizer.h"

namespace glyphscan {

// A box in pixels as engines measure it: origin at the top-left corner, right and bottom
// exclusive.
struct PixelBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

NormalizedBox normalizeTopLeftPixelBox(const PixelBox& box, int pictureWidth, int pictureHeight);

}  // namespace glyphscan
