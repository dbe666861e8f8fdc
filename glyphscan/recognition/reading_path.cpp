#include "glyphscan/recognition/reading_path.h"

#include <algorithm>

#include "glyphscan/recognition/column_split.h"

namespace glyphscan {
namespace {

// Pictures more colourful than this are photos, screenshots or coloured print...
constexpr double kColourfulPicture = 20.0;
// ...and coloured print covers more than this share of the picture with text; scene photos
// and colourful screenshots (a chat of coloured bubbles) cover less...
constexpr double kDensePrint = 0.2;
// ...in at least this many lines: a page of print holds dozens, while a shop sign or a poster
// photographed close up covers as much with a handful of large lines, which the page reader's
// layout does not find.
constexpr int kPrintLines = 20;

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
    if (signals.colourfulness > kColourfulPicture && signals.textDensity > kDensePrint &&
        signals.detectedLines >= kPrintLines) {
        return ReadingPath::page;
    }
    return ReadingPath::lines;
}

bool hasColumnSplit(const std::vector<DetectedLine>& lines, int pictureWidth) {
    std::vector<UprightBox> boxes;
    std::vector<std::size_t> members;
    for (const DetectedLine& line : lines) {
        members.push_back(boxes.size());
        boxes.push_back(UprightBox{.left = double(line.bounds.left),
                                   .top = double(line.bounds.top),
                                   .right = double(line.bounds.right),
                                   .bottom = double(line.bounds.bottom)});
    }
    return columnGap(boxes, members, Span{.left = 0.0, .right = double(pictureWidth)},
                     kColumnLineShare * pictureWidth)
        .has_value();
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
