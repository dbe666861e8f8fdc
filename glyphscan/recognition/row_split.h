#pragma once

#include <span>
#include <vector>

#include "glyphscan/recognition/reading_stages.h"

namespace glyphscan {

// Where a detected region holds several rows of text: the cuts between them, as distances from
// the top of its upright crop, given how many ink pixels each of the crop's rows holds. A row of
// text is a run of rows with ink at least half as thick as the thickest run; thinner runs (dots,
// accents, an underline, specks) belong to the row beside them. Each cut lies in the middle of
// the widest blank stretch between two rows of text. The crop is to lie as the picture's text
// does (textStandsOnEnd): the letters of a word standing on end stand apart as rows do.
std::vector<double> rowCuts(std::span<const int> inkPerRow, int cropWidth);

// Whether the picture's text stands on end: of the regions at least kClearlyLong times as long
// as thick, the ones standing on end are longer together than the ones lying across. Blocks of
// several lines are never that long for their thickness.
bool textStandsOnEnd(const std::vector<DetectedLine>& regions);
constexpr double kClearlyLong = 3.0;

// The line cut across its thickness at each of `cuts` (distances from its top side, in the
// units of `thickness`, the length of its side from top to bottom), first piece first.
std::vector<DetectedLine> cutAcross(const DetectedLine& line, const std::vector<double>& cuts,
                                    double thickness);

}  // namespace glyphscan
