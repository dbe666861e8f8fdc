#pragma once

#include <vector>

#include "glyphscan/recognition/reading_stages.h"

namespace glyphscan {

// A box in the upright frame of a picture: picture pixels turned by the text's tilt, so that
// its lines run along `left`..`right`.
struct UprightBox {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};

// The tilt of the picture's text, in radians within (-pi/4, pi/4]: positive when lines fall
// to the right. Each line's long axis votes with the excess of its long side over its short
// one (a square box has no direction); the vote is on four times the angle, so lines standing
// on end count as lines of the same grid. 0 when no line has a direction.
double textTilt(const std::vector<DetectedLine>& lines);

// Each line's corners turned by -tilt, as the box around them.
std::vector<UprightBox> uprightBoxes(const std::vector<DetectedLine>& lines, double tilt);

}  // namespace glyphscan
