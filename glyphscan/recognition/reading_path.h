#pragma once

#include <vector>

#include "glyphscan/recognition/reading_stages.h"

namespace glyphscan {

// How a picture is read: with the page reader's own layout (document pages, columns) or line by
// line from the detector's boxes (screenshots, receipts, photos, tables).
enum class ReadingPath { page, lines };

// The cheap measurements the choice is made from.
struct PathSignals {
    double colourfulness = 0.0;  // Hasler and Suesstrunk's measure; 0 for grey pictures
    bool columnSplit = false;    // the detected boxes stand in side-by-side columns
    double textDensity = 0.0;    // share of the picture the detected boxes cover
    int detectedLines = 0;
};

ReadingPath choosePath(const PathSignals& signals);

// Whether the detected lines stand in two or more side-by-side columns of running text.
bool hasColumnSplit(const std::vector<DetectedLine>& lines, int pictureWidth);

// Share of the picture's area that the detected lines' boxes cover (overlaps counted twice).
double textDensity(const std::vector<DetectedLine>& lines, int pictureWidth, int pictureHeight);

}  // namespace glyphscan
