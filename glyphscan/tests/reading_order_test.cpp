#include "glyphscan/recognition/reading_order.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "glyphscan/recognition/text_direction.h"
#include "glyphscan/tests/detected_lines.h"

namespace glyphscan {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kPage = 1000;

struct Rectangle {
    double left;
    double top;
    double right;
    double bottom;
};

// The line the detector finds for `upright` on a page turned `degrees` clockwise about its
// centre: corners clockwise from the top-left one, and the axis-aligned box around them.
DetectedLine tiltedLine(const Rectangle& upright, double degrees) {
    const double angle = degrees * kPi / 180.0;
    const auto turned = [&](double x, double y) {
        const double dx = x - kPage / 2.0;
        const double dy = y - kPage / 2.0;
        return PixelPoint{kPage / 2.0 + dx * std::cos(angle) - dy * std::sin(angle),
                          kPage / 2.0 + dx * std::sin(angle) + dy * std::cos(angle)};
    };
    DetectedLine line;
    line.corners = {turned(upright.left, upright.top), turned(upright.right, upright.top),
                    turned(upright.right, upright.bottom), turned(upright.left, upright.bottom)};
    double left = kPage;
    double top = kPage;
    double right = 0.0;
    double bottom = 0.0;
    for (const PixelPoint& corner : line.corners) {
        left = std::min(left, corner.x);
        top = std::min(top, corner.y);
        right = std::max(right, corner.x);
        bottom = std::max(bottom, corner.y);
    }
    line.bounds = PixelBox{.left = int(std::floor(left)),
                           .top = int(std::floor(top)),
                           .right = int(std::ceil(right)),
                           .bottom = int(std::ceil(bottom))};
    line.score = 0.9f;
    return line;
}

// A layout drawn upright, its lines listed in reading order.
struct Drawn {
    std::string name;
    std::vector<Rectangle> lines;
};

// Running text: lines 26 px thick every 34 px, of varying length.
Drawn prose() {
    Drawn drawn{"Prose", {}};
    for (int row = 0; row < 20; ++row) {
        const double top = 120 + row * 34;
        drawn.lines.push_back({80, top, 920.0 - (row % 4) * 90, top + 26});
    }
    return drawn;
}

// A terminal listing: seven short cells per row, rows 18 px apart.
Drawn listing() {
    Drawn drawn{"Listing", {}};
    const double cells[][2] = {{40, 150},  {165, 180}, {195, 260}, {275, 340},
                               {355, 420}, {435, 560}, {575, 800}};
    for (int row = 0; row < 24; ++row) {
        const double top = 100 + row * 18;
        for (const auto& cell : cells) {
            drawn.lines.push_back({cell[0], top, cell[1], top + 14});
        }
    }
    return drawn;
}

// Code beside a narrow column of line numbers.
Drawn numberedCode() {
    Drawn drawn{"NumberedCode", {}};
    for (int row = 0; row < 20; ++row) {
        const double top = 100 + row * 24;
        drawn.lines.push_back({40, top, row < 9 ? 55.0 : 66.0, top + 18});
        drawn.lines.push_back({100.0 + (row % 3) * 40, top, 500.0 + (row % 5) * 80, top + 18});
    }
    return drawn;
}

// A title over two columns of running text, a caption across both, two more columns under it.
Drawn columns() {
    Drawn drawn{"ColumnsUnderATitle", {{100, 60, 900, 100}}};
    for (const double start : {130.0, 560.0}) {
        for (int side = 0; side < 2; ++side) {
            for (int row = 0; row < 8; ++row) {
                const double top = start + row * 34;
                const double left = side == 0 ? 60.0 : 530.0;
                drawn.lines.push_back({left, top, left + 410.0 - (row % 3) * 40, top + 26});
            }
        }
        if (start == 130.0) {
            drawn.lines.push_back({100, 420, 900, 450});
        }
    }
    return drawn;
}

// Tilted and stored turned, with the lines' corners listed from where their text starts (as
// uprightLines gives them).
TEST(ReadingOrder, TiltedAndTurnedLayoutsReadAsUpright) {
    for (const Drawn& drawn : {prose(), listing(), numberedCode(), columns()}) {
        for (const double degrees :
             {-15.0, -6.0, -4.0, 0.0, 4.0, 6.0, 15.0, 90.0, 174.0, 180.0, 270.0, 275.0}) {
            std::vector<DetectedLine> lines;
            // Listed in an order the detector might give: every other line from the end.
            std::vector<std::size_t> expected(drawn.lines.size());
            for (std::size_t index = 0; index < drawn.lines.size(); ++index) {
                const std::size_t from =
                    index % 2 == 0 ? index / 2 : drawn.lines.size() - 1 - index / 2;
                lines.push_back(tiltedLine(drawn.lines[from], degrees));
                expected[from] = index;
            }
            EXPECT_EQ(readingOrder(lines, kPage, kPage), expected)
                << drawn.name << " at " << degrees << " degrees";
        }
    }
}

// An Arabic or Hebrew page is a Latin one's mirror image: the layouts mirrored read in the same
// order from the right, the cells of a row and the columns of a page, level or tilted.
TEST(ReadingOrder, AScriptWrittenFromTheRightReadsRowsAndColumnsFromTheRight) {
    for (const Drawn& drawn : {listing(), columns()}) {
        for (const double degrees : {-6.0, 0.0, 6.0}) {
            std::vector<DetectedLine> lines;
            for (const Rectangle& line : drawn.lines) {
                lines.push_back(tiltedLine(
                    {kPage - line.right, line.top, kPage - line.left, line.bottom}, degrees));
            }
            std::vector<std::size_t> expected(lines.size());
            std::iota(expected.begin(), expected.end(), std::size_t{0});
            EXPECT_EQ(readingOrder(lines, kPage, kPage, WritingDirection::rightToLeft), expected)
                << drawn.name << " at " << degrees << " degrees";
        }
    }
}

// Short cells whose boxes the detector finds level, in rows tilted 3 degrees: the rows, not the
// boxes' own angles, give the tilt.
TEST(ReadingOrder, CellsOfTiltedRowsWithLevelBoxes) {
    const double slope = std::tan(3.0 * kPi / 180.0);
    std::vector<DetectedLine> cells;
    std::vector<std::size_t> expected;
    for (int row = 0; row < 12; ++row) {
        for (int column = 0; column < 8; ++column) {
            const double left = 40.0 + column * 110.0;
            const double top = 100.0 + row * 30.0 + (left + 40.0) * slope;
            expected.push_back(cells.size());
            cells.push_back(boxLine(int(left), int(top), int(left + 80), int(top + 18)));
        }
    }
    EXPECT_EQ(readingOrder(cells, kPage, kPage), expected);
}

TEST(ReadingOrder, RowsTopToBottomAndLinesLeftToRight) {
    const std::vector<DetectedLine> lines = {
        boxLine(300, 102, 400, 122),  // second row, right
        boxLine(10, 10, 90, 30),      // first row, left
        boxLine(10, 100, 200, 120),   // second row, left
        boxLine(200, 14, 300, 34),    // first row, right, lower
        boxLine(10, 200, 50, 220),    // third row
    };
    EXPECT_EQ(readingOrder(lines, 500, 300), (std::vector<std::size_t>{1, 3, 2, 0, 4}));
    EXPECT_TRUE(readingOrder({}, 500, 300).empty());
}

// Two lines make a row where each one's middle lies within the other's height: then the left
// one reads first, else the higher one. The right one is listed first, and is the higher.
TEST(ReadingOrder, LinesShareARowWhereEachOnesMiddleIsWithinTheOther) {
    struct Case {
        const char* name;
        std::vector<DetectedLine> lines;
        std::vector<std::size_t> order;
    };
    const std::vector<std::size_t> row = {1, 0};
    const std::vector<std::size_t> topFirst = {0, 1};
    const std::vector<Case> cases = {
        {"the same height, a little lower", {boxLine(100, 0, 200, 20), boxLine(0, 9, 50, 29)}, row},
        {"the same height, half of it lower",
         {boxLine(100, 0, 200, 20), boxLine(0, 10, 50, 30)},
         topFirst},
        {"a small line on a tall one's middle",
         {boxLine(100, 20, 200, 30), boxLine(0, 2, 50, 52)},
         row},
        {"a small line within a tall one's height but off its middle",
         {boxLine(100, 2, 200, 14), boxLine(0, 0, 50, 50)},
         topFirst},
    };
    for (const Case& example : cases) {
        EXPECT_EQ(readingOrder(example.lines, 300, 100), example.order) << example.name;
    }
}

TEST(TextTilt, LinesStandingOnEndShareTheGridOfLinesAcross) {
    const double degrees = 7.0;
    std::vector<DetectedLine> lines = {tiltedLine({100, 100, 600, 130}, degrees),
                                       tiltedLine({100, 200, 130, 700}, degrees)};
    EXPECT_NEAR(textTilt(lines), degrees * kPi / 180.0, 1e-9);
    // A square box has no direction and no say.
    lines.push_back(tiltedLine({300, 300, 340, 340}, 30.0));
    EXPECT_NEAR(textTilt(lines), degrees * kPi / 180.0, 1e-9);
    EXPECT_EQ(textTilt({}), 0.0);
}

}  // namespace
}  // namespace glyphscan
