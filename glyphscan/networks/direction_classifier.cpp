#include "glyphscan/networks/direction_classifier.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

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

}  // namespace

DirectionClassifier::DirectionClassifier(std::string modelPath)
    : modelPath_(std::move(modelPath)) {}

Result<std::vector<float>, RecognitionError> DirectionClassifier::upsideDown(
    std::span<const Picture> crops) {
    std::vector<float> chances;
    chances.reserve(crops.size());
    try {
        const OpenCvQuiet quiet;
        if (!net_) {
            registerOwnLayers();
            net_ = cv::dnn::readNetFromONNX(modelPath_);
        }
        for (const Picture& crop : crops) {
            if (crop.width <= 0 || crop.height <= 0) {
                chances.push_back(0.5f);
                continue;
            }
            // A long line squeezed into 192 columns shows letters a few pixels wide: it is read
            // in windows of the model's own shape at its start, middle and end instead, whose
            // log-odds add up.
            const cv::Mat image = blueGreenRedImage(crop);
            const int window = std::min(image.cols, kWidth * image.rows / kHeight);
            const int windows = std::min(kWindows, (image.cols + window - 1) / window);
            double logOdds = 0.0;
            for (int index = 0; index < windows; ++index) {
                const int left = windows == 1 ? 0 : index * (image.cols - window) / (windows - 1);
                net_->setInput(networkInput(image(cv::Rect(left, 0, window, image.rows))));
                const cv::Mat output = net_->forward();
                const double down = std::clamp(double(output.ptr<float>()[1]), 1e-6, 1.0 - 1e-6);
                logOdds += std::log(down / (1.0 - down));
            }
            chances.push_back(static_cast<float>(1.0 / (1.0 + std::exp(-logOdds))));
        }
    } catch (const cv::Exception&) {
        net_.reset();
        return RecognitionError{"the text direction model could not be run from " + modelPath_ +
                                "."};
    }
    return chances;
}

}  // namespace glyphscan
