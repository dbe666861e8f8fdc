#pragma once

#include <cstddef>
#include <vector>

#include "glyphscan/recognition/reading_stages.h"

namespace glyphscan {

// Which way a script's lines run, and so the pieces of a row and the columns of a page.
enum class WritingDirection { leftToRight, rightToLeft };

// The reading order of the detected lines of a picture, as indices into `lines`, worked out in
// the frame the text is read in (readingDirection: its tilt, and its quarter turns where the
// lines' corners say where each starts): side-by-side columns of running text (columnGap)
// are read one after the other, each between the lines that run across them; within a column,
// lines that overlap across their run by more than half the smaller thickness form a row, rows
// run top to bottom and the lines of a row from its start to its end. Arabic and Hebrew
// (`rightToLeft`) read a row's pieces and a page's columns from the right.
std::vector<std::size_t> readingOrder(const std::vector<DetectedLine>& lines, int pictureWidth,
                                      int pictureHeight,
                                      WritingDirection writing = WritingDirection::leftToRight);

}  // namespace glyphscan
