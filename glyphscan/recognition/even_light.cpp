#include "glyphscan/recognition/even_light.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace glyphscan {
namespace {

// One channel of a picture, row by row.
struct Plane {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> values;

    std::uint8_t& at(int x, int y) {
        return values[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// The lightest (or the darkest) of each run of `window` values centred on each one, the runs
// cut at the ends.
void slidingExtreme(std::vector<std::uint8_t>& values, int window, bool lightest) {
    const auto better = [lightest](std::uint8_t a, std::uint8_t b) {
        return lightest ? a >= b : a <= b;
    };
    const int count = static_cast<int>(values.size());
    const int half = window / 2;
    std::vector<std::uint8_t> result(values.size());
    // Positions kept[front, back) whose values are in `better` order, the front best.
    std::vector<int> kept(values.size());
    std::size_t front = 0;
    std::size_t back = 0;
    int next = 0;
    for (int centre = 0; centre < count; ++centre) {
        for (; next < count && next <= centre + half; ++next) {
            while (back > front && !better(values[static_cast<std::size_t>(kept[back - 1])],
                                           values[static_cast<std::size_t>(next)])) {
                --back;
            }
            kept[back++] = next;
        }
        while (kept[front] < centre - half) {
            ++front;
        }
        result[static_cast<std::size_t>(centre)] = values[static_cast<std::size_t>(kept[front])];
    }
    values = std::move(result);
}

// Each value of the plane the lightest (or the darkest) of the `window` x `window` square
// around it: rows, then columns.
void filtered(Plane& plane, int window, bool lightest) {
    std::vector<std::uint8_t> run;
    for (int y = 0; y < plane.height; ++y) {
        run.assign(plane.values.begin() + static_cast<std::ptrdiff_t>(y) * plane.width,
                   plane.values.begin() + static_cast<std::ptrdiff_t>(y + 1) * plane.width);
        slidingExtreme(run, window, lightest);
        std::copy(run.begin(), run.end(),
                  plane.values.begin() + static_cast<std::ptrdiff_t>(y) * plane.width);
    }
    run.resize(static_cast<std::size_t>(plane.height));
    for (int x = 0; x < plane.width; ++x) {
        for (int y = 0; y < plane.height; ++y) {
            run[static_cast<std::size_t>(y)] = plane.at(x, y);
        }
        slidingExtreme(run, window, lightest);
        for (int y = 0; y < plane.height; ++y) {
            plane.at(x, y) = run[static_cast<std::size_t>(y)];
        }
    }
}

// How many of the values are each of the 256.
std::array<std::size_t, 256> histogramOf(const std::vector<std::uint8_t>& values) {
    std::array<std::size_t, 256> counts{};
    for (const std::uint8_t value : values) {
        ++counts[value];
    }
    return counts;
}

// The value at `share` of the way through the values in order.
int ranked(const std::array<std::size_t, 256>& counts, std::size_t total, double share) {
    const std::size_t at = std::min(total - 1, static_cast<std::size_t>(share * total));
    std::size_t below = 0;
    for (int value = 0; value < 256; ++value) {
        below += counts[static_cast<std::size_t>(value)];
        if (below > at) {
            return value;
        }
    }
    return 255;
}

}  // namespace

Picture evenlyLit(const Picture& line, int window) {
    if (line.width <= 0 || line.height <= 0 || window < 2) {
        return line;
    }
    const std::size_t bytes = static_cast<std::size_t>(bytesPerPixel(line.layout));
    const std::size_t pixels =
        static_cast<std::size_t>(line.width) * static_cast<std::size_t>(line.height);
    Picture even = line;
    for (std::size_t channel = 0; channel < bytes; ++channel) {
        Plane plane{.width = line.width,
                    .height = line.height,
                    .values = std::vector<std::uint8_t>(pixels)};
        for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
            plane.values[pixel] = line.pixels[pixel * bytes + channel];
        }
        const std::array<std::size_t, 256> counts = histogramOf(plane.values);
        const int paper = ranked(counts, pixels, 0.5);
        const int low = ranked(counts, pixels, 0.05);
        const int high = ranked(counts, pixels, 0.95);
        const bool darkInk = paper - low >= high - paper;
        // Closing (the lighter, then the darker of each square) takes dark strokes away;
        // opening takes light ones away.
        filtered(plane, window, darkInk);
        filtered(plane, window, !darkInk);
        for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
            const double under = std::max<int>(1, plane.values[pixel]);
            const double value = line.pixels[pixel * bytes + channel] * paper / under;
            even.pixels[pixel * bytes + channel] =
                static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
        }
    }
    return even;
}

}  // namespace glyphscan
