#include "glyphscan/networks/paddle_line_recognizer.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>

#include "glyphscan/networks/opencv_mat.h"
#include "glyphscan/networks/opencv_quiet.h"
#include "glyphscan/networks/own_layers.h"
#include "glyphscan/recognition/line_frame.h"

namespace glyphscan {
namespace {

constexpr int kLineHeight = 48;
// The narrowest input the model takes, and how many crops go through it at once. Batches cost
// no less per column than single crops on one thread, but the model reads short crops better
// with the little padding a batch gives them (photos_mmocr 0.44 against 0.51 one at a time).
constexpr int kMinimumWidth = 32;
constexpr std::size_t kBatch = 6;
// The detector's boxes fit the letters closely; with a margin of this share of the crop's
// height around them the model sees the gaps between words and gives their spaces.
constexpr double kMargin = 0.15;

// The first code point of a UTF-8 character.
char32_t codePoint(const std::string& character) {
    const auto byte = [&](std::size_t index) {
        return static_cast<char32_t>(static_cast<unsigned char>(character[index]));
    };
    if (character.empty()) {
        return 0;
    }
    if (byte(0) < 0x80 || character.size() < 2) {
        return byte(0);
    }
    if (byte(0) < 0xE0) {
        return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    }
    if (byte(0) < 0xF0 || character.size() < 4) {
        return character.size() < 3
                   ? 0
                   : ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    }
    return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) |
           (byte(3) & 0x3F);
}

// Latin letters, digits, punctuation and currency signs; full-width forms are taken as
// their ASCII letters.
bool isLatin(char32_t point) {
    return (point >= 0x20 && point < 0x250) || (point >= 0x2000 && point < 0x2070) ||
           (point >= 0x20A0 && point < 0x20D0) || point == 0x2122 ||
           (point >= 0xFF01 && point <= 0xFF5E);
}

std::string asciiForFullWidth(const std::string& character) {
    const char32_t point = codePoint(character);
    if (point >= 0xFF01 && point <= 0xFF5E) {
        return std::string(1, static_cast<char>(point - 0xFEE0));
    }
    return character;
}

// The crop inside a margin of its own edge pixels, repeated outwards.
cv::Mat withMargin(const Picture& crop) {
    if (crop.width <= 0 || crop.height <= 0) {
        return cv::Mat(1, 1, CV_8UC3, cv::Scalar(255, 255, 255));
    }
    cv::Mat image = blueGreenRedImage(crop);
    const int margin = std::max(1, static_cast<int>(std::lround(crop.height * kMargin)));
    cv::copyMakeBorder(image, image, margin, margin, margin, margin, cv::BORDER_REPLICATE);
    return image;
}

int inputWidth(const cv::Mat& crop) {
    const double ratio = static_cast<double>(crop.cols) / std::max(1, crop.rows);
    return std::max(kMinimumWidth, static_cast<int>(std::ceil(kLineHeight * ratio)));
}

// Scaled to the line height and the given width, values mapped to -1..1, padded with zeros
// (grey) up to the batch's width.
void fillInput(const cv::Mat& crop, int width, int batchWidth, float* target) {
    cv::Mat resized;
    cv::resize(crop, resized, cv::Size(width, kLineHeight));
    const std::size_t plane = static_cast<std::size_t>(kLineHeight) * batchWidth;
    std::fill(target, target + 3 * plane, 0.0f);
    for (int y = 0; y < kLineHeight; ++y) {
        const auto* row = resized.ptr<std::uint8_t>(y);
        for (int x = 0; x < width; ++x) {
            for (int channel = 0; channel < 3; ++channel) {
                target[channel * plane + static_cast<std::size_t>(y) * batchWidth + x] =
                    row[x * 3 + channel] / 127.5f - 1.0f;
            }
        }
    }
}

}  // namespace

PaddleLineRecognizer::PaddleLineRecognizer(std::string modelPath, std::string charactersPath,
                                           int cores)
    : modelPath_(std::move(modelPath)), charactersPath_(std::move(charactersPath)), cores_(cores) {}

void PaddleLineRecognizer::prepare() {
    if (cores_ > 1) {
        static_cast<void>(load());
    }
}

std::optional<RecognitionError> PaddleLineRecognizer::load() {
    if (net_) {
        return std::nullopt;
    }
    std::ifstream file(charactersPath_);
    if (!file) {
        return RecognitionError{"the character list could not be read from " + charactersPath_ +
                                "."};
    }
    std::vector<std::string> characters{""};
    for (std::string line; std::getline(file, line);) {
        characters.push_back(line);
    }
    characters.push_back(" ");  // the model's last class is the space
    latin_.clear();
    for (const std::string& character : characters) {
        latin_.push_back(!character.empty() && isLatin(codePoint(character)));
    }
    try {
        const OpenCvQuiet quiet;
        registerOwnLayers();
        net_ = cv::dnn::readNetFromONNX(modelPath_);
    } catch (const cv::Exception&) {
        return RecognitionError{"the text recognition model could not be loaded from " +
                                modelPath_ + "."};
    }
    for (std::string& character : characters) {
        character = asciiForFullWidth(character);
    }
    characters_ = std::move(characters);
    return std::nullopt;
}

TextCandidate PaddleLineRecognizer::decode(const float* steps, int stepCount, int classCount,
                                           PhotoScript script) const {
    // Greedy CTC: the best class of each step, repeats merged, blanks dropped. A character of
    // another script than the one asked for is left out and counts as a character read with
    // no confidence, so that a line of noise read as Chinese scores low.
    TextCandidate candidate;
    double confidenceSum = 0.0;
    int counted = 0;
    int previous = 0;
    for (int step = 0; step < stepCount; ++step) {
        const float* probabilities = steps + static_cast<std::size_t>(step) * classCount;
        const int best = static_cast<int>(
            std::max_element(probabilities, probabilities + classCount) - probabilities);
        if (best != 0 && best != previous && best < static_cast<int>(characters_.size())) {
            ++counted;
            if (script == PhotoScript::any || latin_[best]) {
                candidate.text += characters_[best];
                confidenceSum += probabilities[best];
            }
        }
        previous = best;
    }
    candidate.confidence = counted == 0 ? 0.0f : static_cast<float>(confidenceSum / counted);
    return candidate;
}

Result<std::vector<TextCandidate>, RecognitionError> PaddleLineRecognizer::readLines(
    std::span<const Picture> crops, PhotoScript script) {
    std::vector<TextCandidate> readings(crops.size());
    if (crops.empty()) {
        return readings;
    }
    if (auto error = load()) {
        return *error;
    }
    std::vector<cv::Mat> framed;
    std::vector<int> widths;
    framed.reserve(crops.size());
    widths.reserve(crops.size());
    for (const Picture& crop : crops) {
        framed.push_back(withMargin(crop));
        widths.push_back(inputWidth(framed.back()));
    }
    // Crops of like widths share a batch, so little of each batch is padding.
    std::vector<std::size_t> byWidth(crops.size());
    std::iota(byWidth.begin(), byWidth.end(), std::size_t{0});
    std::stable_sort(byWidth.begin(), byWidth.end(), [&](std::size_t first, std::size_t second) {
        return widths[first] < widths[second];
    });

    const std::size_t batches = (byWidth.size() + kBatch - 1) / kBatch;
    const OpenCvQuiet quiet;
    try {
        for (std::size_t batch = 0; batch < batches; ++batch) {
            const std::size_t start = batch * kBatch;
            const std::size_t count = std::min(kBatch, byWidth.size() - start);
            const int batchWidth = widths[byWidth[start + count - 1]];
            const int shape[] = {static_cast<int>(count), 3, kLineHeight, batchWidth};
            cv::Mat input(4, shape, CV_32F);
            const std::size_t perCrop = 3 * static_cast<std::size_t>(kLineHeight) * batchWidth;
            for (std::size_t slot = 0; slot < count; ++slot) {
                const std::size_t index = byWidth[start + slot];
                fillInput(framed[index], widths[index], batchWidth,
                          input.ptr<float>() + slot * perCrop);
            }
            net_->setInput(input);
            const cv::Mat output = net_->forward();  // crops x steps x classes
            const int steps = output.size[1];
            const int classes = output.size[2];
            for (std::size_t slot = 0; slot < count; ++slot) {
                readings[byWidth[start + slot]] =
                    decode(output.ptr<float>() + slot * steps * classes, steps, classes, script);
            }
        }
    } catch (const cv::Exception&) {
        return RecognitionError{"the text recognition model could not be run from " + modelPath_ +
                                "."};
    }
    return readings;
}

}  // namespace glyphscan
