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

// The tilt within 5 degrees of `tilt` along which each line and the next one along its row at
// `tilt` (the next cell of a table's row) line up best: their centres' distance across weighed
// by a Gaussian a third of the median line thickness wide, the nearest to `tilt` among equals.
// The angles of short boxes are coarse, the rows they stand in are not. Running text, one line
// under the other, has no pairs and keeps `tilt`; so do fewer than three lines.
double alignedTilt(const std::vector<DetectedLine>& lines, double tilt);

// The direction the picture's text is read in, in radians within (-pi, pi]: its tilt (textTilt)
// plus the quarter turns that bring it nearest to where the lines' tops run from their first
// corner to their second, each line voting as in textTilt, then aligned (alignedTilt). Lines whose
// tops are their short sides (standing on end as the detector found them, not yet read upright)
// have no vote; with no vote at all it is the tilt.
double readingDirection(const std::vector<DetectedLine>& lines);

// Each line's corners turned by -angle, as the box around them.
std::vector<UprightBox> uprightBoxes(const std::vector<DetectedLine>& lines, double angle);

}  // namespace glyphscan
