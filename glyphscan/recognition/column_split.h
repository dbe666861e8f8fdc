#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "glyphscan/recognition/text_direction.h"

namespace glyphscan {

// The stretch of the upright frame a block of lines is laid out in, along its lines.
struct Span {
    double left = 0.0;
    double right = 0.0;
};

// A column of running text holds lines at least this share of the picture's width long.
constexpr double kColumnLineShare = 0.18;

// Where the members of `boxes` stand in side-by-side columns of running text: the position of
// the gap between two columns, along the lines. Only wide lines (at least `wideLine` long, and
// long for their thickness as lines of running text are) make a column: at least three stand wholly
// on each side of the gap, at most a tenth as many cross it, and the gap lies within the middle
// three fifths of `span`. Of several gaps, the one the fewest wide lines cross. Narrow boxes (a
// price beside an item, a table's cells) make none.
std::optional<double> columnGap(const std::vector<UprightBox>& boxes,
                                const std::vector<std::size_t>& members, Span span,
                                double wideLine);

}  // namespace glyphscan
