#pragma once

#include "glyphscan/recognition/picture.h"

namespace glyphscan {

// A line crop enlarged `scale` times (nearest neighbour) inside a border `border` pixels wide
// of its background: the median of its outermost pixels, channel by channel. The crop's edge
// rows often cut through letters, so its edge is not repeated outwards. An empty crop gives a
// white picture of the border alone.
Picture framedLine(const Picture& crop, int scale, int border);

// The crop with dark ink on light paper: a crop whose background is darker than mid-grey (dark
// mode, white on a coloured button) is inverted, any other given back as it is. The line reader
// reads light ink on a dark ground only on a second pass, inverted, after a first one that fails.
Picture darkInkOnLight(Picture crop);

// The crop cut before the first column at or after `fromColumn` whose ink (pixels far from the
// background) covers most of its height: the rule of a table or a box beside the line, which
// the line reader would read as "|". A crop without one is given back whole.
Picture beforeRule(const Picture& crop, int fromColumn);

}  // namespace glyphscan
