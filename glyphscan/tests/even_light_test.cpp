#include "glyphscan/recognition/even_light.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace glyphscan {
namespace {

constexpr int kWidth = 120;
constexpr int kHeight = 48;

// A line of strokes three pixels wide every ten on paper whose light runs from `paperLeft` to
// `paperRight` across the line; each stroke is `ink` times the paper under it (above one:
// light letters on dark paper).
Picture strokes(int paperLeft, int paperRight, double ink) {
    Picture line{.width = kWidth,
                 .height = kHeight,
                 .pixels = std::vector<std::uint8_t>(static_cast<std::size_t>(kWidth * kHeight))};
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double paper = paperLeft + (paperRight - paperLeft) * x / (kWidth - 1.0);
            const bool stroke = y >= 12 && y < 36 && x % 10 < 3;
            const double value = stroke ? paper * ink : paper;
            line.pixels[static_cast<std::size_t>(y * kWidth + x)] =
                static_cast<std::uint8_t>(value + 0.5);
        }
    }
    return line;
}

bool isStroke(int x, int y) {
    return y >= 12 && y < 36 && x % 10 < 3;
}

// The darkest and lightest value of the strokes and of the paper.
struct Spread {
    int strokeLow = 255, strokeHigh = 0, paperLow = 255, paperHigh = 0;
};

Spread spreadOf(const Picture& line) {
    Spread spread;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int value = line.pixels[static_cast<std::size_t>(y * kWidth + x)];
            int& low = isStroke(x, y) ? spread.strokeLow : spread.paperLow;
            int& high = isStroke(x, y) ? spread.strokeHigh : spread.paperHigh;
            low = std::min(low, value);
            high = std::max(high, value);
        }
    }
    return spread;
}

TEST(EvenLight, EvenPaperComesOutAsItWas) {
    const Picture line = strokes(200, 200, 0.25);
    EXPECT_EQ(evenlyLit(line, 16).pixels, line.pixels);
}

// Light falling across the line, dark letters on light paper and light ones on dark: one
// threshold separates every letter from the paper once it is evened, none did before.
TEST(EvenLight, OneThresholdTellsTheLettersOnceThePaperIsEvened) {
    struct Case {
        const char* name;
        Picture line;
        bool darkInk;
    };
    const Case cases[] = {
        {"dark letters, the paper darker to the left", strokes(90, 230, 0.45), true},
        {"dark letters, the paper darker to the right", strokes(230, 90, 0.45), true},
        {"light letters on dark paper, lighter to the right", strokes(40, 110, 2.2), false},
    };
    for (const Case& example : cases) {
        const Spread before = spreadOf(example.line);
        const Spread after = spreadOf(evenlyLit(example.line, 16));
        if (example.darkInk) {
            EXPECT_GE(before.strokeHigh, before.paperLow) << example.name;
            EXPECT_LT(after.strokeHigh, after.paperLow) << example.name;
        } else {
            EXPECT_GE(before.paperHigh, before.strokeLow) << example.name;
            EXPECT_LT(after.paperHigh, after.strokeLow) << example.name;
        }
    }
}

}  // namespace
}  // namespace glyphscan
