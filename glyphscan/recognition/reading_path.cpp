#include "glyphscan/recognition/reading_path.h"

#include <algorithm>

namespace glyphscan {
namespace {

// Pictures more colourful than this are photos, screenshots or coloured print...
constexpr double kColourfulPicture = 20.0;
// ...and coloured print covers more than this share of the picture with text; scene photos
// and colourful screenshots (a chat of coloured bubbles) cover less.
constexpr double kDensePrint = 0.2;
// A column holds lines at least this wide, as a share of the picture's width...
constexpr double kColumnLineWidth = 0.18;
// ...and at least this many of them on each side of the gap.
constexpr int kColumnLines = 3;

long area(const PixelBox& box) {
    return static_cast<long>(std::max(0, box.right - box.left)) * std::max(0, box.bottom - box.top);
}

}  // namespace

ReadingPath choosePath(const PathSignals& signals) {
    // The page reader's own layout keeps the order of columns, which grouping boxes into lines
    // loses; on everything else (receipts, screenshots, tables, photos) its segmentation is
    // what fails, and reading the detected lines one by one does better.
    if (signals.detectedLines == 0 || signals.columnSplit) {
        return ReadingPath::page;
    }
    if (signals.colourfulness > kColourfulPicture && signals.textDensity > kDensePrint) {
        return ReadingPath::page;
    }
    return ReadingPath::lines;
}

bool hasColumnSplit(const std::vector<DetectedLine>& lines, int pictureWidth) {
    const int minimumWidth = static_cast<int>(kColumnLineWidth * pictureWidth);
    std::vector<PixelBox> wide;
    for (const DetectedLine& line : lines) {
        if (line.bounds.right - line.bounds.left >= minimumWidth) {
            wide.push_back(line.bounds);
        }
    }
    // Try each gap at the right edge of a wide line: few wide lines may cross it, and enough
    // stand on either side. Narrow boxes (an item's price, a table's cells) make no column.
    for (const PixelBox& candidate : wide) {
        const int gap = candidate.right;
        if (gap < pictureWidth / 5 || gap > pictureWidth * 4 / 5) {
            continue;
        }
        int left = 0;
        int right = 0;
        int crossing = 0;
        for (const PixelBox& box : wide) {
            if (box.right <= gap) {
                ++left;
            } else if (box.left >= gap) {
                ++right;
            } else {
                ++crossing;
            }
        }
        if (left >= kColumnLines && right >= kColumnLines && crossing * 10 <= left + right) {
            return true;
        }
    }
    return false;
}

double textDensity(const std::vector<DetectedLine>& lines, int pictureWidth, int pictureHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0) {
        return 0.0;
    }
    long covered = 0;
    for (const DetectedLine& line : lines) {
        covered += area(line.bounds);
    }
    return static_cast<double>(covered) / (static_cast<double>(pictureWidth) * pictureHeight);
}

}  // namespace glyphscan
