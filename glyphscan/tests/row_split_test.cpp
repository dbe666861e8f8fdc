#include "glyphscan/recognition/row_split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyphscan/tests/detected_lines.h"

namespace glyphscan {
namespace {

// A crop's ink per row drawn as text: '#' a row of text (60 ink pixels of 100), '.' a speck
// (2 pixels), ' ' blank.
std::vector<int> profile(const std::string& rows) {
    std::vector<int> ink;
    for (const char row : rows) {
        ink.push_back(row == '#' ? 60 : row == '.' ? 2 : 0);
    }
    return ink;
}

struct CutCase {
    std::string name;
    std::string rows;
    std::vector<double> cuts;
};

TEST(RowCuts, CutsBetweenRowsOfTextOnly) {
    const std::vector<CutCase> cases = {
        {"OneLine", "  ########  ", {}},
        {"DotsAndAccentsAboveTheLetters", " ##  ########  ", {}},
        {"AnUnderline", " ######## # ", {}},
        {"SpecksAreBlank", " ####. ..#### ", {7.0}},
        {"ThreeTightRows", " ###### ###### ###### ", {7.5, 14.5}},
        {"AnAccentNearTheNextRow", " ######    ## ######", {9.0}},
        {"Nothing", "", {}},
    };
    for (const CutCase& test : cases) {
        EXPECT_EQ(rowCuts(profile(test.rows), 100), test.cuts) << test.name;
    }
}

TEST(TextStandsOnEnd, ClearlyLongRegionsVoteByTheirLength) {
    // A page turned a quarter: long lines on end, a few short pieces lying across.
    const std::vector<DetectedLine> turned = {boxLine(10, 10, 40, 600), boxLine(60, 10, 90, 500),
                                              boxLine(200, 10, 300, 30)};
    EXPECT_TRUE(textStandsOnEnd(turned));
    // A listing: rows across, and a strip of short rows merged into one (the column of link
    // counts) longer than any row, but not than the rows together.
    std::vector<DetectedLine> listing = {boxLine(500, 10, 520, 900)};
    for (int row = 0; row < 5; ++row) {
        listing.push_back(boxLine(10, 10 + row * 30, 400, 30 + row * 30));
    }
    EXPECT_FALSE(textStandsOnEnd(listing));
    // Blocks at most three times as long as they are thick have no say.
    EXPECT_FALSE(textStandsOnEnd({boxLine(0, 0, 100, 250)}));
    EXPECT_FALSE(textStandsOnEnd({}));
}

TEST(CutAcross, PiecesFollowTheTiltedSides) {
    DetectedLine line = boxLine(0, 0, 100, 20);
    // The right side lower by 10 pixels: a line falling to the right.
    line.corners[1].y += 10;
    line.corners[2].y += 10;
    const std::vector<DetectedLine> pieces = cutAcross(line, {5.0}, 20.0);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_DOUBLE_EQ(pieces[0].corners[3].y, 5.0);
    EXPECT_DOUBLE_EQ(pieces[0].corners[2].y, 15.0);
    EXPECT_DOUBLE_EQ(pieces[1].corners[0].y, 5.0);
    EXPECT_DOUBLE_EQ(pieces[1].corners[2].y, 30.0);
    EXPECT_EQ(pieces[1].bounds.top, 5);
    EXPECT_EQ(pieces[1].bounds.bottom, 30);
    EXPECT_EQ(cutAcross(line, {}, 20.0).size(), 1u);
}

}  // namespace
}  // namespace glyphscan
