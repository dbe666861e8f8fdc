#include "glyphscan/recognition/reading_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyphscan/recognition/colourfulness.h"
#include "glyphscan/tests/detected_lines.h"

namespace glyphscan {
namespace {

// The detector's boxes, each with a confident score.
DetectedLine lineAt(int left, int top, int right, int bottom) {
    DetectedLine line = boxLine(left, top, right, bottom);
    line.score = 0.9f;
    return line;
}

// Small layouts of each kind of picture, as the detector boxes them, on a 1000 px wide page.
struct Layout {
    std::string name;
    std::vector<DetectedLine> lines;
    bool columns;
};

std::vector<Layout> layouts() {
    std::vector<DetectedLine> twoColumns;
    std::vector<DetectedLine> receipt;
    std::vector<DetectedLine> table;
    std::vector<DetectedLine> singleColumn;
    std::vector<DetectedLine> withHeading;
    withHeading.push_back(lineAt(60, 20, 940, 60));  // a title over both columns
    for (int row = 0; row < 12; ++row) {
        const int top = 100 + row * 40;
        twoColumns.push_back(lineAt(60, top, 470, top + 30));
        twoColumns.push_back(lineAt(530, top, 940, top + 30));
        withHeading.push_back(lineAt(60, top, 470, top + 30));
        withHeading.push_back(lineAt(530, top, 940, top + 30));
        // An item on the left, its price on the right: a gap, but no second column of text.
        receipt.push_back(lineAt(40, top, 400, top + 30));
        receipt.push_back(lineAt(850, top, 960, top + 30));
        // Short cells in five columns.
        for (int cell = 0; cell < 5; ++cell) {
            table.push_back(lineAt(40 + cell * 190, top, 150 + cell * 190, top + 30));
        }
        singleColumn.push_back(lineAt(60, top, 900 - (row % 3) * 100, top + 30));
    }
    return {
        {"TwoColumnPage", twoColumns, true},   {"TwoColumnsUnderATitle", withHeading, true},
        {"ReceiptWithPrices", receipt, false}, {"TableOfShortCells", table, false},
        {"SingleColumn", singleColumn, false}, {"Nothing", {}, false},
    };
}

TEST(ReadingPath, ColumnSplitOnlyForSideBySideRunningText) {
    for (const Layout& layout : layouts()) {
        EXPECT_EQ(hasColumnSplit(layout.lines, 1000), layout.columns) << layout.name;
    }
}

TEST(ReadingPath, TextDensityIsTheShareTheBoxesCover) {
    EXPECT_DOUBLE_EQ(textDensity({lineAt(0, 0, 50, 20)}, 100, 100), 0.1);
    EXPECT_DOUBLE_EQ(textDensity({}, 100, 100), 0.0);
    EXPECT_DOUBLE_EQ(textDensity({lineAt(0, 0, 5, 5)}, 0, 0), 0.0);
}

struct PathCase {
    std::string name;
    PathSignals signals;
    ReadingPath expected;
};

class ChoosePath : public ::testing::TestWithParam<PathCase> {};

TEST_P(ChoosePath, FollowsTheSignals) {
    EXPECT_EQ(choosePath(GetParam().signals), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, ChoosePath,
    ::testing::Values(
        // Scanned pages in columns keep the page reader's layout; so does coloured print.
        PathCase{"GreyPageInColumns", {0.0, true, 0.4, 120}, ReadingPath::page},
        PathCase{"ColouredMagazinePage", {54.0, false, 0.38, 135}, ReadingPath::page},
        // Receipts, tables and single columns read line by line.
        PathCase{"GreyReceipt", {3.0, false, 0.3, 45}, ReadingPath::lines},
        PathCase{"GreyTable", {0.0, false, 0.5, 400}, ReadingPath::lines},
        // A street photo is colourful but holds little text.
        PathCase{"StreetPhoto", {30.0, false, 0.02, 7}, ReadingPath::lines},
        // A shop sign photographed close up covers as much as print, in a handful of lines;
        // print holds at least 20.
        PathCase{"SignCloseUp", {36.6, false, 0.21, 6}, ReadingPath::lines},
        PathCase{"DenseColourfulOf19Lines", {36.6, false, 0.21, 19}, ReadingPath::lines},
        PathCase{"DenseColourfulOf20Lines", {36.6, false, 0.21, 20}, ReadingPath::page},
        PathCase{"ChatOfColouredBubbles", {20.2, false, 0.09, 18}, ReadingPath::lines},
        // With no line found, the page reader's own reading is the only chance.
        PathCase{"NothingDetected", {0.0, false, 0.0, 0}, ReadingPath::page}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return info.param.name; });

TEST(Colourfulness, GreyIsZeroAndSaturatedColourIsHigh) {
    const Picture grey{.width = 4,
                       .height = 1,
                       .layout = PixelLayout::gray8,
                       .pixels = {0, 80, 160, 255},
                       .pixelsPerInch = 0};
    EXPECT_EQ(colourfulness(grey), 0.0);
    const Picture greyInColour{.width = 2,
                               .height = 1,
                               .layout = PixelLayout::rgb24,
                               .pixels = {40, 40, 40, 200, 200, 200},
                               .pixelsPerInch = 0};
    EXPECT_DOUBLE_EQ(colourfulness(greyInColour), 0.0);
    const Picture redAndGreen{.width = 2,
                              .height = 1,
                              .layout = PixelLayout::rgb24,
                              .pixels = {255, 0, 0, 0, 255, 0},
                              .pixelsPerInch = 0};
    EXPECT_GT(colourfulness(redAndGreen), 100.0);
}

TEST(Colourfulness, ColourlessPicturesBecomeGrey) {
    const Picture greyInColour{.width = 2,
                               .height = 1,
                               .layout = PixelLayout::rgb24,
                               .pixels = {40, 40, 40, 200, 200, 200},
                               .pixelsPerInch = 300};
    const Picture grey = greyIfColourless(greyInColour);
    EXPECT_EQ(grey.layout, PixelLayout::gray8);
    EXPECT_EQ(grey.pixels, (std::vector<std::uint8_t>{40, 200}));
    EXPECT_EQ(grey.width, 2);
    EXPECT_EQ(grey.pixelsPerInch, 300);
    // One pixel off grey, at the very end, keeps the picture in colour.
    const Picture nearlyGrey{.width = 2,
                             .height = 1,
                             .layout = PixelLayout::rgb24,
                             .pixels = {40, 40, 40, 200, 200, 201},
                             .pixelsPerInch = 0};
    EXPECT_EQ(greyIfColourless(nearlyGrey).pixels, nearlyGrey.pixels);
    EXPECT_EQ(greyIfColourless(nearlyGrey).layout, PixelLayout::rgb24);
}

}  // namespace
}  // namespace glyphscan
