#include "glyphscan/recognition/reading_order.h"

#include <algorithm>
#include <cmath>

#include "glyphscan/recognition/column_split.h"
#include "glyphscan/recognition/text_direction.h"

namespace glyphscan {
namespace {

// Twice the line's middle, across the lines.
double middle(const UprightBox& box) {
    return box.top + box.bottom;
}

// Two lines share a row where each one's middle lies within the other's height: they stand on
// one line of text, as the cells of a table's row or a terminal listing's do, whatever their
// sizes. Lines that only overlap, a small one beside a tall one but off its middle (a sign's
// tagline beside its name, a price beside a heading), read one after the other from the top.
bool shareARow(const UprightBox& first, const UprightBox& second) {
    const auto within = [](const UprightBox& line, const UprightBox& other) {
        return middle(line) > 2 * other.top && middle(line) < 2 * other.bottom;
    };
    return within(first, second) && within(second, first);
}

void appendRows(const std::vector<UprightBox>& boxes, std::vector<std::size_t> members,
                WritingDirection writing, std::vector<std::size_t>& order) {
    std::stable_sort(members.begin(), members.end(), [&](std::size_t first, std::size_t second) {
        return middle(boxes[first]) < middle(boxes[second]);
    });
    std::vector<std::vector<std::size_t>> rows;
    for (const std::size_t index : members) {
        const bool joinsLast =
            !rows.empty() &&
            std::any_of(rows.back().begin(), rows.back().end(),
                        [&](std::size_t member) { return shareARow(boxes[member], boxes[index]); });
        if (joinsLast) {
            rows.back().push_back(index);
        } else {
            rows.push_back({index});
        }
    }
    for (std::vector<std::size_t>& row : rows) {
        std::stable_sort(row.begin(), row.end(), [&](std::size_t first, std::size_t second) {
            return writing == WritingDirection::rightToLeft
                       ? boxes[first].right > boxes[second].right
                       : boxes[first].left < boxes[second].left;
        });
        order.insert(order.end(), row.begin(), row.end());
    }
}

struct Layout {
    const std::vector<UprightBox>& boxes;
    double wideLine;
    WritingDirection writing;
};

void appendBlock(const Layout& layout, const std::vector<std::size_t>& members, Span span,
                 std::vector<std::size_t>& order) {
    const std::optional<double> gap = columnGap(layout.boxes, members, span, layout.wideLine);
    if (!gap) {
        appendRows(layout.boxes, members, layout.writing, order);
        return;
    }
    // Lines that cross the gap (a title, a figure's caption) part the columns into bands; each
    // band reads its first column (the left one, the right one in a script written from the
    // right), then the other, then the crossing lines under it.
    std::vector<std::size_t> crossing;
    for (const std::size_t member : members) {
        const UprightBox& box = layout.boxes[member];
        if (box.left < *gap && box.right > *gap) {
            crossing.push_back(member);
        }
    }
    std::stable_sort(crossing.begin(), crossing.end(), [&](std::size_t first, std::size_t second) {
        return middle(layout.boxes[first]) < middle(layout.boxes[second]);
    });
    std::size_t next = 0;
    std::vector<bool> placed(layout.boxes.size(), false);
    while (true) {
        const bool last = next == crossing.size();
        const double bandEnd = last ? INFINITY : middle(layout.boxes[crossing[next]]);
        std::vector<std::size_t> left;
        std::vector<std::size_t> right;
        for (const std::size_t member : members) {
            const UprightBox& box = layout.boxes[member];
            if (placed[member] || (box.left < *gap && box.right > *gap) || middle(box) >= bandEnd) {
                continue;
            }
            placed[member] = true;
            (box.right <= *gap ? left : right).push_back(member);
        }
        const Span leftSpan{.left = span.left, .right = *gap};
        const Span rightSpan{.left = *gap, .right = span.right};
        if (layout.writing == WritingDirection::rightToLeft) {
            appendBlock(layout, right, rightSpan, order);
            appendBlock(layout, left, leftSpan, order);
        } else {
            appendBlock(layout, left, leftSpan, order);
            appendBlock(layout, right, rightSpan, order);
        }
        if (last) {
            return;
        }
        // Crossing lines with no column line between them read as rows of their own.
        std::vector<std::size_t> across = {crossing[next++]};
        while (next < crossing.size()) {
            const double end = middle(layout.boxes[crossing[next]]);
            const bool between = std::any_of(members.begin(), members.end(), [&](std::size_t m) {
                const UprightBox& box = layout.boxes[m];
                return !placed[m] && !(box.left < *gap && box.right > *gap) && middle(box) < end;
            });
            if (between) {
                break;
            }
            across.push_back(crossing[next++]);
        }
        appendRows(layout.boxes, across, layout.writing, order);
    }
}

}  // namespace

std::vector<std::size_t> readingOrder(const std::vector<DetectedLine>& lines, int pictureWidth,
                                      int pictureHeight, WritingDirection writing) {
    const double direction = readingDirection(lines);
    const std::vector<UprightBox> boxes = uprightBoxes(lines, direction);
    // The picture's own stretch along the lines, from its corners turned the same way.
    DetectedLine picture;
    picture.corners = {PixelPoint{0.0, 0.0}, PixelPoint{double(pictureWidth), 0.0},
                       PixelPoint{double(pictureWidth), double(pictureHeight)},
                       PixelPoint{0.0, double(pictureHeight)}};
    const UprightBox frame = uprightBoxes({picture}, direction).front();
    std::vector<std::size_t> members(lines.size());
    for (std::size_t index = 0; index < members.size(); ++index) {
        members[index] = index;
    }
    std::vector<std::size_t> order;
    order.reserve(lines.size());
    appendBlock(Layout{.boxes = boxes,
                       .wideLine = kColumnLineShare * (frame.right - frame.left),
                       .writing = writing},
                members, Span{.left = frame.left, .right = frame.right}, order);
    return order;
}

}  // namespace glyphscan
