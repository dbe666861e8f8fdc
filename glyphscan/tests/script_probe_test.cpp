#include "glyphscan/recognition/script_probe.h"

#include <gtest/gtest.h>

#include <vector>

#include "glyphscan/recognition/unicode_scripts.h"

namespace glyphscan {
namespace {

// A picture of `paper` with a line of text where each of `lines` lies: black strokes two
// pixels wide every eight, the whole height of the line, so that the letters are the smaller
// share of the line as in print.
Picture withLines(int width, int height, const std::vector<PixelBox>& lines,
                  std::uint8_t paper = 255) {
    Picture picture{
        .width = width,
        .height = height,
        .pixels = std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), paper)};
    for (const PixelBox& line : lines) {
        for (int row = line.top; row < line.bottom; ++row) {
            for (int column = line.left; column < line.right; ++column) {
                if ((column - line.left) % 8 < 2) {
                    picture.pixels[static_cast<std::size_t>(row * width + column)] = 0;
                }
            }
        }
    }
    return picture;
}

void fill(Picture& picture, const PixelBox& box, std::uint8_t value) {
    for (int row = box.top; row < box.bottom; ++row) {
        for (int column = box.left; column < box.right; ++column) {
            picture.pixels[static_cast<std::size_t>(row * picture.width + column)] = value;
        }
    }
}

int darkRows(const Picture& picture) {
    int rows = 0;
    for (int row = 0; row < picture.height; ++row) {
        for (int column = 0; column < picture.width; ++column) {
            if (picture.pixels[static_cast<std::size_t>(row * picture.width + column)] < 128) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

TEST(ScriptProbe, EnlargesEveryLineToOneHeightOnTheirBackground) {
    // A 12 px and a 24 px line: each of their boxes, with a quarter of its height around, is
    // scaled to the probe's line height, so both bars come out two thirds of it high.
    const std::vector<PixelBox> lines = {{.left = 10, .top = 10, .right = 70, .bottom = 22},
                                         {.left = 10, .top = 40, .right = 130, .bottom = 64}};
    const Picture picture = withLines(200, 100, lines);
    const auto probe = scriptProbe(picture, lines);
    ASSERT_TRUE(probe.has_value());
    const int gap = kProbeLineHeight / 2;
    EXPECT_EQ(probe->height, 2 * kProbeLineHeight + 3 * gap);
    EXPECT_NEAR(darkRows(*probe), 2 * (2 * kProbeLineHeight / 3), 4);  // strokes of both lines
    // Both lines are 5 times their height long, margins aside: the widest sets the width.
    EXPECT_NEAR(probe->width, 2 * gap + kProbeLineHeight * (120 + 12) / 36, 2);
    EXPECT_EQ(probe->pixels.front(), 255);
}

// A page photographed on a desk: the picture's corner is the desk, the lines lie on paper,
// lit unevenly, and the margin above the lower line, tilted, cuts through the line before
// it. Each line's band is its own paper, or the detection would see pale strips on a dark page
// or a page darker than its letters' paper.
TEST(ScriptProbe, LaysEachLineOnItsOwnPaper) {
    const std::vector<PixelBox> lines = {{.left = 40, .top = 40, .right = 160, .bottom = 52},
                                         {.left = 40, .top = 72, .right = 140, .bottom = 84}};
    Picture picture = withLines(200, 120, {}, 90);
    fill(picture, {.left = 20, .top = 20, .right = 180, .bottom = 60}, 240);
    fill(picture, {.left = 20, .top = 60, .right = 180, .bottom = 100}, 170);
    fill(picture, {.left = 20, .top = 69, .right = 180, .bottom = 71}, 0);
    const Picture page = [&] {
        Picture lettered = withLines(200, 120, lines);
        for (std::size_t pixel = 0; pixel < lettered.pixels.size(); ++pixel) {
            if (lettered.pixels[pixel] == 0) {
                picture.pixels[pixel] = 0;
            }
        }
        return picture;
    }();
    const auto probe = scriptProbe(page, lines);
    ASSERT_TRUE(probe.has_value());
    EXPECT_EQ(probe->pixels.front(), 240);
    EXPECT_EQ(probe->pixels.back(), 170);
}

TEST(ScriptProbe, KeepsTheWidestLinesInTheirOrderAndSkipsEmptyOnes) {
    std::vector<PixelBox> lines;
    for (int index = 0; index < kProbeLines + 3; ++index) {
        lines.push_back(
            {.left = 0, .top = index * 10, .right = 10 + index, .bottom = index * 10 + 8});
    }
    lines.push_back({.left = 500, .top = 0, .right = 600, .bottom = 10});  // outside
    const Picture picture = withLines(100, 200, {});
    const auto probe = scriptProbe(picture, lines);
    ASSERT_TRUE(probe.has_value());
    const int gap = kProbeLineHeight / 2;
    EXPECT_EQ(probe->height, kProbeLines * kProbeLineHeight + (kProbeLines + 1) * gap);
    EXPECT_FALSE(scriptProbe(picture, std::vector<PixelBox>{lines.back()}).has_value());
}

TEST(ScaledPicture, InterpolatesBetweenNeighbours) {
    const Picture picture{.width = 2, .height = 1, .pixels = {0, 200}};
    const Picture scaled = scaledPicture(picture, 4, 2);
    EXPECT_EQ(scaled.pixels, (std::vector<std::uint8_t>{0, 50, 150, 200, 0, 50, 150, 200}));
}

TEST(UnicodeScripts, CountsCharactersByScriptAndTellsTheirProse) {
    struct Case {
        const char* text;
        int han;
        int kana;
        int latin;
        int digits;
        int other;
        bool chinese;
        bool inKana;
    };
    const Case cases[] = {
        {"星期天早上天气很好我们", 11, 0, 0, 0, 0, true, false},
        {"今朝は早く起きて駅まで歩きました", 6, 10, 0, 0, 0, false, true},
        {"ノルウェイの森", 1, 6, 0, 0, 0, false, true},
        {"の森上春树", 4, 1, 0, 0, 0, false, false},  // the Chinese model reading Japanese
        {"今天 早上", 4, 0, 0, 0, 0, false, false},   // too few to tell
        {"Über 12!", 0, 0, 4, 2, 1, false, false},
        {"Tiếng Việt ×2", 0, 0, 9, 1, 1, false, false},
        {"Ωmega Привет", 0, 0, 4, 0, 7, false, false},  // look-alike alphabets are not Latin
        {"\xE6\x98", 0, 0, 0, 0, 1, false, false},      // a character cut short
    };
    for (const Case& example : cases) {
        const ScriptCounts counts = countScripts(example.text);
        EXPECT_EQ(counts.han, example.han) << example.text;
        EXPECT_EQ(counts.kana, example.kana) << example.text;
        EXPECT_EQ(counts.latin, example.latin) << example.text;
        EXPECT_EQ(counts.digits, example.digits) << example.text;
        EXPECT_EQ(counts.other, example.other) << example.text;
        EXPECT_EQ(hanWithoutKana(counts), example.chinese) << example.text;
        EXPECT_EQ(writtenInKana(counts), example.inKana) << example.text;
    }
}

TEST(UnicodeScripts, ThaiSpellingIsBrokenByVowelsAndMarksWithoutTheirConsonant) {
    struct Case {
        const char* text;
        int misspellings;
    };
    const Case cases[] = {
        {"พรุ่งนี้เช้าเราจะไปตลาดเพื่อซื้อผลไม้", 0},  // marks stacked on consonants, vowels around them
        {"น้ำ แม่ค้า ที่", 0},                    // a vowel after a tone mark
        {"แล ้ ว ก ล ั บ", 0},                 // a space between every two characters
        {"ภกเาม7", 1},                       // a leading vowel before another vowel
        {"วาบ าทร", 0},  // the second word's vowel follows the first's consonant
        {"าทร", 1},      // a following vowel first
        {"กาา", 1},      // a following vowel after another
        {"เ7 7ั", 2},     // before and after a digit
        {"הילדים משחקים", 0},
        {"The morning train", 0},
        {"\xE0\xB8", 0},  // a character cut short
    };
    for (const Case& example : cases) {
        EXPECT_EQ(thaiMisspellings(example.text), example.misspellings) << example.text;
    }
}

}  // namespace
}  // namespace glyphscan
