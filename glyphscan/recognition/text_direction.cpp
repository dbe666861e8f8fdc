#include "glyphscan/recognition/text_direction.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace glyphscan {

double textTilt(const std::vector<DetectedLine>& lines) {
    double sine = 0.0;
    double cosine = 0.0;
    for (const DetectedLine& line : lines) {
        const PixelPoint& first = line.corners[0];
        const PixelPoint& second = line.corners[1];
        const PixelPoint& third = line.corners[2];
        const double topX = second.x - first.x;
        const double topY = second.y - first.y;
        const double sideX = third.x - second.x;
        const double sideY = third.y - second.y;
        const double top = std::hypot(topX, topY);
        const double side = std::hypot(sideX, sideY);
        const double angle = top >= side ? std::atan2(topY, topX) : std::atan2(sideY, sideX);
        const double weight = std::abs(top - side);
        sine += weight * std::sin(4.0 * angle);
        cosine += weight * std::cos(4.0 * angle);
    }
    if (sine == 0.0 && cosine == 0.0) {
        return 0.0;
    }
    return std::atan2(sine, cosine) / 4.0;
}

std::vector<UprightBox> uprightBoxes(const std::vector<DetectedLine>& lines, double tilt) {
    const double sine = std::sin(tilt);
    const double cosine = std::cos(tilt);
    std::vector<UprightBox> boxes;
    boxes.reserve(lines.size());
    for (const DetectedLine& line : lines) {
        UprightBox box{.left = std::numeric_limits<double>::max(),
                       .top = std::numeric_limits<double>::max(),
                       .right = std::numeric_limits<double>::lowest(),
                       .bottom = std::numeric_limits<double>::lowest()};
        for (const PixelPoint& corner : line.corners) {
            const double along = corner.x * cosine + corner.y * sine;
            const double across = -corner.x * sine + corner.y * cosine;
            box.left = std::min(box.left, along);
            box.right = std::max(box.right, along);
            box.top = std::min(box.top, across);
            box.bottom = std::max(box.bottom, across);
        }
        boxes.push_back(box);
    }
    return boxes;
}

}  // namespace glyphscan
