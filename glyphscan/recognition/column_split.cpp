#include "glyphscan/recognition/column_split.h"

namespace glyphscan {
namespace {

// A column holds at least this many wide lines on each side of the gap...
constexpr int kColumnLines = 3;
// ...each at least this many times as long as it is thick: lines of running text, not the
// cells of a table or a terminal listing.
constexpr double kRunningText = 9.0;

}  // namespace

std::optional<double> columnGap(const std::vector<UprightBox>& boxes,
                                const std::vector<std::size_t>& members, Span span,
                                double wideLine) {
    std::vector<const UprightBox*> wide;
    for (const std::size_t member : members) {
        const UprightBox& box = boxes[member];
        const double length = box.right - box.left;
        if (length >= wideLine && length >= kRunningText * (box.bottom - box.top)) {
            wide.push_back(&boxes[member]);
        }
    }
    const double extent = span.right - span.left;
    std::optional<double> best;
    int fewestCrossing = 0;
    // Each gap tried stands at the right end of a wide line.
    for (const UprightBox* candidate : wide) {
        const double gap = candidate->right;
        if (gap < span.left + extent / 5 || gap > span.left + extent * 4 / 5) {
            continue;
        }
        int left = 0;
        int right = 0;
        int crossing = 0;
        for (const UprightBox* box : wide) {
            if (box->right <= gap) {
                ++left;
            } else if (box->left >= gap) {
                ++right;
            } else {
                ++crossing;
            }
        }
        if (left >= kColumnLines && right >= kColumnLines && crossing * 10 <= left + right &&
            (!best || crossing < fewestCrossing)) {
            best = gap;
            fewestCrossing = crossing;
        }
    }
    return best;
}

}  // namespace glyphscan
