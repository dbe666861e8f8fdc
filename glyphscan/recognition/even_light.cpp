#include "glyphscan/recognition/even_light.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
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

// The extreme (`better` picks it) of each run of `window` values centred on each one, the
// runs cut at the ends.
void slidingExtreme(std::vector<std::uint8_t>& values, int window,
                    const std::function<bool(std::uint8_t, std::uint8_t)>& better) {
    const int count = static_cast<int>(values.size());
    const int half = window / 2;
    std::vector<std::uint8_t> result(values.size());
    std::deque<int> kept;  // positions whose values are in `better` order, front best
    int next = 0;
    for (int centre = 0; centre < count; ++centre) {
        for (; next < count && next <= centre + half; ++next) {
            while (!kept.empty() && !better(values[static_cast<std::size_t>(kept.back())],
                                            values[static_cast<std::size_t>(next)])) {
                kept.pop_back();
            }
            kept.push_back(next);
        }
        while (kept.front() < centre - half) {
            kept.pop_front();
        }
        result[static_cast<std::size_t>(centre)] = values[static_cast<std::size_t>(kept.front())];
    }
    values = std::move(result);
}

// The plane filtered by a `window` x `window` square: rows, then columns.
void filtered(Plane& plane, int window,
              const std::function<bool(std::uint8_t, std::uint8_t)>& better) {
    std::vector<std::uint8_t> run;
    for (int y = 0; y < plane.height; ++y) {
        run.assign(plane.values.begin() + static_cast<std::ptrdiff_t>(y) * plane.width,
                   plane.values.begin() + static_cast<std::ptrdiff_t>(y + 1) * plane.width);
        slidingExtreme(run, window, better);
        std::copy(run.begin(), run.end(),
                  plane.values.begin() + static_cast<std::ptrdiff_t>(y) * plane.width);
    }
    run.resize(static_cast<std::size_t>(plane.height));
    for (int x = 0; x < plane.width; ++x) {
        for (int y = 0; y < plane.height; ++y) {
            run[static_cast<std::size_t>(y)] = plane.at(x, y);
        }
        slidingExtreme(run, window, better);
        for (int y = 0; y < plane.height; ++y) {
            plane.at(x, y) = run[static_cast<std::size_t>(y)];
        }
    }
}

std::uint8_t ranked(std::vector<std::uint8_t> values, double share) {
    const auto at =
        values.begin() + static_cast<std::ptrdiff_t>(std::min(
                             values.size() - 1, static_cast<std::size_t>(share * values.size())));
    std::nth_element(values.begin(), at, values.end());
    return *at;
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
    const auto lighter = [](std::uint8_t a, std::uint8_t b) { return a >= b; };
    const auto darker = [](std::uint8_t a, std::uint8_t b) { return a <= b; };
    for (std::size_t channel = 0; channel < bytes; ++channel) {
        Plane plane{.width = line.width,
                    .height = line.height,
                    .values = std::vector<std::uint8_t>(pixels)};
        for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
            plane.values[pixel] = line.pixels[pixel * bytes + channel];
        }
        const int paper = ranked(plane.values, 0.5);
        const int low = ranked(plane.values, 0.05);
        const int high = ranked(plane.values, 0.95);
        const bool darkInk = paper - low >= high - paper;
        // Closing (the lighter, then the darker of each square) takes dark strokes away;
        // opening takes light ones away.
        filtered(plane, window,
                 darkInk ? std::function<bool(std::uint8_t, std::uint8_t)>(lighter)
                         : std::function<bool(std::uint8_t, std::uint8_t)>(darker));
        filtered(plane, window,
                 darkInk ? std::function<bool(std::uint8_t, std::uint8_t)>(darker)
                         : std::function<bool(std::uint8_t, std::uint8_t)>(lighter));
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
