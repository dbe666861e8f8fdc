#pragma once

#include "glyphscan/recognition/reading_stages.h"

namespace glyphscan {

// The detected line lengthened at its end by `share` of its thickness. The end is the right
// side of a lying line and the bottom of a standing one (which is turned counter-clockwise to
// be read). The detection network's core of a line often stops short of a small last mark, a
// full stop or a comma, and the line reader drops a mark that touches the crop's edge; a line's
// start is a letter, which the network covers. `bounds` stays the detected box.
DetectedLine withRoomAtEnd(const DetectedLine& line, double share);

}  // namespace glyphscan
