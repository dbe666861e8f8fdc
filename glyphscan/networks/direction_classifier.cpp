#include "glyphscan/networks/direction_classifier.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "glyphscan/networks/networks_side_by_side.h"
#include "glyphscan/networks/opencv_mat.h"
#include "glyphscan/networks/opencv_quiet.h"
#include "glyphscan/networks/own_layers.h"

namespace glyphscan {
namespace {

constexpr int kHeight = 48;
constexpr int kWidth = 192;
constexpr int kWindows = 3;

// The crop as the model was trained: height 48, its width in proportion up to 192, values
// scaled to -1..1, zero beyond its right end.
cv::Mat networkInput(const cv::Mat& image) {
    const double ratio = static_cast<double>(image.cols) / std::max(1, image.rows);
    const int width = std::clamp(static_cast<int>(std::ceil(kHeight * ratio)), 1, kWidth);
    cv::Mat resized;
    cv::resize(image, resized, cv::Size(width, kHeight));
    cv::Mat input(kHeight, kWidth, CV_32FC3, cv::Scalar(0, 0, 0));
    resized.convertTo(input(cv::Rect(0, 0, width, kHeight)), CV_32FC3, 1.0 / 127.5, -1.0);
    return cv::dnn::blobFromImage(input);
}

// The chance that the crop is upside down, from `net`. A long line squeezed into 192 columns
// shows letters a few pixels wide: it is read in windows of the model's own shape at its start,
// middle and end instead, whose log-odds add up.
float upsideDownChance(cv::dnn::Net& net, const Picture& crop) {
    if (crop.width <= 0 || crop.height <= 0) {
        return 0.5f;
    }
    const cv::Mat image = blueGreenRedImage(crop);
    const int window = std::min(image.cols, kWidth * image.rows / kHeight);
    const int windows = std::min(kWindows, (image.cols + window - 1) / window);
    double logOdds = 0.0;
    for (int index = 0; index < windows; ++index) {
        const int left = windows == 1 ? 0 : index * (image.cols - window) / (windows - 1);
        net.setInput(networkInput(image(cv::Rect(left, 0, window, image.rows))));
        const cv::Mat output = net.forward();
        const double down = std::clamp(double(output.ptr<float>()[1]), 1e-6, 1.0 - 1e-6);
        logOdds += std::log(down / (1.0 - down));
    }
    return static_cast<float>(1.0 / (1.0 + std::exp(-logOdds)));
}

}  // namespace

DirectionClassifier::DirectionClassifier(std::string modelPath, int workers)
    : modelPath_(std::move(modelPath)),
      nets_(static_cast<std::size_t>(std::clamp(workers, 1, kMostWorkers))) {}

Result<std::vector<float>, RecognitionError> DirectionClassifier::upsideDown(
    std::span<const Picture> crops) {
    std::vector<float> chances(crops.size(), 0.5f);
    const OpenCvQuiet quiet;
    registerOwnLayers();
    // The crops go to whichever network is free next; each chance lands at its crop's place.
    std::atomic<std::size_t> next{0};
    const auto work = [&](std::optional<cv::dnn::Net>& net) {
        try {
            for (std::size_t index = next++; index < crops.size(); index = next++) {
                if (!net) {
                    net = cv::dnn::readNetFromONNX(modelPath_);
                }
                chances[index] = upsideDownChance(*net, crops[index]);
            }
            return true;
        } catch (const cv::Exception&) {
            next = crops.size();
            net.reset();
            return false;
        }
    };
    // The first network is loaded even for no crops: a model that cannot be loaded fails alike.
    if (!nets_.front()) {
        try {
            nets_.front() = cv::dnn::readNetFromONNX(modelPath_);
        } catch (const cv::Exception&) {
            next = crops.size();
        }
    }
    // A network's load costs about half of one crop's reading: one network for every two crops.
    const std::size_t helpers = std::clamp<std::size_t>(crops.size() / 2, 1, nets_.size()) - 1;
    // A first network that failed to load has left no crop to the others.
    const bool loaded = nets_.front().has_value();
    if (!onNetworksSideBySide(nets_, helpers, work) || !loaded) {
        return RecognitionError{"the text direction model could not be run from " + modelPath_ +
                                "."};
    }
    return chances;
}

}  // namespace glyphscan
