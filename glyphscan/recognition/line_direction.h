#pragma once

#include <vector>

#include "glyphscan/recognition/reading_stages.h"

namespace glyphscan {

// The same rectangle read from another corner: its corners listed from the `quarters`-th one on,
// so that a crop cut from it (LineDetector::cropLine) comes out turned by that many quarters
// anticlockwise.
DetectedLine readFromCorner(const DetectedLine& line, int quarters);

// Whether the line stands on end: its side at least kStandingLine times as long as its top.
bool standsOnEnd(const DetectedLine& line);
constexpr double kStandingLine = 1.5;

// Whether each line is read upside down, from the classifier's chance for it and its length in
// heights (how many letters it shows): a line turns when its own log-odds and the mean log-odds
// of all the lines, weighted by length, together say so. A sure line stands on its own; a short,
// doubtful one follows the picture's other lines.
std::vector<bool> turnedOver(const std::vector<float>& upsideDown,
                             const std::vector<double>& lengths);

struct UprightLines {
    std::vector<DetectedLine> lines;
    // Whether the classifier found lines upside down that the recogniser read no better
    // turned over, so that they were left as found.
    bool turnsDoubted = false;
};

// The lines with their corners listed from where their text starts as read upright: a line
// standing on end is first taken as text running upwards, then every line whose crop the
// classifier finds upside down (turnedOver), lines across and lines on end each on their own,
// is turned over, unless the recogniser reads the longest kCheckedLines of them, both ways, no
// more confidently turned over than as found. The kClassifiedFirst longest lines are classified
// first; where none of them turns, the rest are not classified. Boxes stay in the picture's
// frame.
Result<UprightLines, RecognitionError> uprightLines(const Picture& picture,
                                                    const std::vector<DetectedLine>& lines,
                                                    LineDetector& detector,
                                                    LineDirectionClassifier& classifier,
                                                    PhotoLineReader& recognizer);
constexpr std::size_t kCheckedLines = 6;
constexpr std::size_t kClassifiedFirst = 16;

}  // namespace glyphscan
