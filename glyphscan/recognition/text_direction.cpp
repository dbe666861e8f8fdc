#include "glyphscan/recognition/text_direction.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace glyphscan {
namespace {

// The tilt the lines' own angles give is searched around, this far either way in steps of a
// tenth of a degree, for the one along which their centres line up in rows best.
constexpr double kAlignmentStep = 3.14159265358979323846 / 1800.0;
constexpr int kAlignmentSteps = 50;

}  // namespace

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

double alignedTilt(const std::vector<DetectedLine>& lines, double tilt) {
    if (lines.size() < 3) {
        return tilt;
    }
    std::vector<double> thickness;
    for (const UprightBox& box : uprightBoxes(lines, tilt)) {
        thickness.push_back(box.bottom - box.top);
    }
    std::nth_element(thickness.begin(), thickness.begin() + thickness.size() / 2, thickness.end());
    const double bin = std::max(1.0, thickness[thickness.size() / 2] / 2.0);
    std::vector<PixelPoint> centres;
    for (const DetectedLine& line : lines) {
        PixelPoint centre;
        for (const PixelPoint& corner : line.corners) {
            centre.x += corner.x / 4.0;
            centre.y += corner.y / 4.0;
        }
        centres.push_back(centre);
    }
    // Each line paired with the nearest one after it along the text in the same row at `tilt`
    // (overlapping across by more than half the thinner one): the next cell of a table's row.
    // Lines one under the other (running text) have no pair: their centres do not line up at
    // any angle, and would pull it towards chance coincidences; nor do lines further along,
    // which may share a row at `tilt` with the row below.
    const std::vector<UprightBox> along = uprightBoxes(lines, tilt);
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t first = 0; first < along.size(); ++first) {
        std::optional<std::size_t> nearest;
        for (std::size_t second = 0; second < along.size(); ++second) {
            const UprightBox& one = along[first];
            const UprightBox& other = along[second];
            const double overlap =
                std::min(one.bottom, other.bottom) - std::max(one.top, other.top);
            const double thinner = std::min(one.bottom - one.top, other.bottom - other.top);
            if (second == first || other.left < one.right || overlap * 2 <= thinner) {
                continue;
            }
            if (!nearest || other.left < along[*nearest].left) {
                nearest = second;
            }
        }
        if (nearest) {
            pairs.emplace_back(first, *nearest);
        }
    }
    // How sharply the pairs line up across the text turned by -angle: the sum over them of a
    // Gaussian of their centres' distance across, a third of a line thick.
    const double width = bin * 2.0 / 3.0;
    const auto sharpness = [&](double angle) {
        double sum = 0.0;
        for (const auto& [first, second] : pairs) {
            const double distance = (-(centres[first].x - centres[second].x) * std::sin(angle) +
                                     (centres[first].y - centres[second].y) * std::cos(angle)) /
                                    width;
            sum += std::exp(-distance * distance);
        }
        return sum;
    };
    double best = tilt;
    double sharpest = sharpness(tilt);
    for (int step = 1; step <= kAlignmentSteps; ++step) {
        for (const int side : {-1, 1}) {
            const double angle = tilt + side * step * kAlignmentStep;
            const double score = sharpness(angle);
            if (score > sharpest) {
                sharpest = score;
                best = angle;
            }
        }
    }
    return best;
}

double readingDirection(const std::vector<DetectedLine>& lines) {
    const double tilt = textTilt(lines);
    double x = 0.0;
    double y = 0.0;
    for (const DetectedLine& line : lines) {
        const double topX = line.corners[1].x - line.corners[0].x;
        const double topY = line.corners[1].y - line.corners[0].y;
        const double top = std::hypot(topX, topY);
        const double side = std::hypot(line.corners[2].x - line.corners[1].x,
                                       line.corners[2].y - line.corners[1].y);
        if (top > side) {
            x += (top - side) * topX / top;
            y += (top - side) * topY / top;
        }
    }
    if (x == 0.0 && y == 0.0) {
        return alignedTilt(lines, tilt);
    }
    constexpr double kQuarter = 1.57079632679489661923;
    const double quarters =
        std::round(std::remainder(std::atan2(y, x) - tilt, 4 * kQuarter) / kQuarter);
    return std::remainder(alignedTilt(lines, tilt + quarters * kQuarter), 4 * kQuarter);
}

std::vector<UprightBox> uprightBoxes(const std::vector<DetectedLine>& lines, double angle) {
    const double sine = std::sin(angle);
    const double cosine = std::cos(angle);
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
