#include "glyphscan/recognition/line_direction.h"

#include <algorithm>
#include <cmath>

namespace glyphscan {
namespace {

double distance(const PixelPoint& first, const PixelPoint& second) {
    return std::hypot(first.x - second.x, first.y - second.y);
}

double logOdds(float chance) {
    const double sure = std::clamp(static_cast<double>(chance), 1e-6, 1.0 - 1e-6);
    return std::log(sure / (1.0 - sure));
}

}  // namespace

DetectedLine readFromCorner(const DetectedLine& line, int quarters) {
    DetectedLine turned = line;
    for (std::size_t corner = 0; corner < 4; ++corner) {
        turned.corners[corner] = line.corners[(corner + static_cast<std::size_t>(quarters)) % 4];
    }
    return turned;
}

bool standsOnEnd(const DetectedLine& line) {
    return distance(line.corners[0], line.corners[3]) >=
           kStandingLine * distance(line.corners[0], line.corners[1]);
}

std::vector<bool> turnedOver(const std::vector<float>& upsideDown,
                             const std::vector<double>& lengths) {
    double weighted = 0.0;
    double total = 0.0;
    for (std::size_t index = 0; index < upsideDown.size(); ++index) {
        weighted += lengths[index] * logOdds(upsideDown[index]);
        total += lengths[index];
    }
    const double picture = total > 0.0 ? weighted / total : 0.0;
    std::vector<bool> turned;
    turned.reserve(upsideDown.size());
    for (const float chance : upsideDown) {
        turned.push_back(logOdds(chance) + picture > 0.0);
    }
    return turned;
}

Result<std::vector<DetectedLine>, RecognitionError> uprightLines(
    const Picture& picture, const std::vector<DetectedLine>& lines, LineDetector& detector,
    LineDirectionClassifier& classifier, PhotoLineReader& recognizer) {
    std::vector<DetectedLine> upright;
    std::vector<Picture> crops;
    upright.reserve(lines.size());
    crops.reserve(lines.size());
    for (const DetectedLine& line : lines) {
        upright.push_back(standsOnEnd(line) ? readFromCorner(line, 1) : line);
        crops.push_back(detector.cropLine(picture, upright.back()));
    }
    auto chances = classifier.upsideDown(crops);
    if (!chances.hasValue()) {
        return chances.error();
    }
    for (const bool standing : {false, true}) {
        std::vector<std::size_t> members;
        std::vector<float> chance;
        std::vector<double> lengths;
        for (std::size_t index = 0; index < lines.size(); ++index) {
            if (standsOnEnd(lines[index]) == standing) {
                members.push_back(index);
                chance.push_back(chances.value()[index]);
                lengths.push_back(static_cast<double>(crops[index].width) /
                                  std::max(1, crops[index].height));
            }
        }
        const std::vector<bool> turned = turnedOver(chance, lengths);
        // The longest lines to be turned over, read both ways by the recogniser: where it reads
        // them no better turned, the classifier is guessing (blur, moire, specks) and no line
        // of the group turns.
        std::vector<std::size_t> sample;
        for (std::size_t member = 0; member < members.size(); ++member) {
            if (turned[member]) {
                sample.push_back(member);
            }
        }
        if (sample.empty()) {
            continue;
        }
        std::sort(sample.begin(), sample.end(), [&](std::size_t first, std::size_t second) {
            return lengths[first] > lengths[second];
        });
        sample.resize(std::min(sample.size(), kCheckedLines));
        std::vector<Picture> bothWays;
        for (const std::size_t member : sample) {
            bothWays.push_back(crops[members[member]]);
            bothWays.push_back(
                detector.cropLine(picture, readFromCorner(upright[members[member]], 2)));
        }
        auto readings = recognizer.readLines(bothWays, PhotoScript::any);
        if (!readings.hasValue()) {
            return readings.error();
        }
        double asFound = 0.0;
        double turnedOverConfidence = 0.0;
        for (std::size_t index = 0; index + 1 < readings.value().size(); index += 2) {
            asFound += readings.value()[index].confidence;
            turnedOverConfidence += readings.value()[index + 1].confidence;
        }
        if (turnedOverConfidence <= asFound) {
            continue;
        }
        for (std::size_t member = 0; member < members.size(); ++member) {
            if (turned[member]) {
                upright[members[member]] = readFromCorner(upright[members[member]], 2);
            }
        }
    }
    return upright;
}

}  // namespace glyphscan
