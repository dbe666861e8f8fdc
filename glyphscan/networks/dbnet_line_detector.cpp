#include "glyphscan/networks/dbnet_line_detector.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

#include "glyphscan/networks/opencv_mat.h"
#include "glyphscan/networks/opencv_quiet.h"
#include "glyphscan/networks/own_layers.h"

namespace glyphscan {
namespace {

// The pictures go in with their longer side at most this long, never enlarged, both sides
// rounded to multiples of 32.
constexpr int kLongestSide = 960;
constexpr int kSideMultiple = 32;
// A pixel is text when its probability is above this; a line is kept when its mean
// probability is at least kMinimumScore and its shorter side at least kMinimumSide pixels.
constexpr float kTextProbability = 0.3f;
constexpr double kMinimumScore = 0.6;
constexpr float kMinimumSide = 3.0f;
// The network marks a shrunk core of each line; it is grown back by area * ratio / perimeter.
constexpr double kUnclipRatio = 1.5;
// Lines at least this much taller than wide are read turned by a quarter.
constexpr double kStandingLine = 1.5;
constexpr std::size_t kMaximumLines = 1000;

int roundedSide(double side) {
    return std::max(kSideMultiple,
                    static_cast<int>(std::lround(side / kSideMultiple)) * kSideMultiple);
}

cv::Mat networkInput(const cv::Mat& image, cv::Size size) {
    cv::Mat resized;
    cv::resize(image, resized, size);
    cv::Mat scaled;
    resized.convertTo(scaled, CV_32FC3, 1.0 / 255.0);
    // ImageNet's mean and deviation, listed red first but applied to the channels as stored
    // (blue first), as the model was trained.
    scaled -= cv::Scalar(0.485, 0.456, 0.406);
    cv::divide(scaled, cv::Scalar(0.229, 0.224, 0.225), scaled);
    return cv::dnn::blobFromImage(scaled);
}

double meanInside(const cv::Mat& probability, const std::vector<cv::Point>& contour) {
    const cv::Rect bounds =
        cv::boundingRect(contour) & cv::Rect(0, 0, probability.cols, probability.rows);
    if (bounds.empty()) {
        return 0.0;
    }
    cv::Mat mask = cv::Mat::zeros(bounds.size(), CV_8UC1);
    std::vector<cv::Point> shifted;
    shifted.reserve(contour.size());
    for (const cv::Point& point : contour) {
        shifted.emplace_back(point.x - bounds.x, point.y - bounds.y);
    }
    cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{shifted}, cv::Scalar(1));
    return cv::mean(probability(bounds), mask)[0];
}

// The rectangle's corners clockwise from the top-left one.
std::array<cv::Point2f, 4> orderedCorners(const cv::RotatedRect& rectangle) {
    std::array<cv::Point2f, 4> points;
    rectangle.points(points.data());
    std::sort(
        points.begin(), points.end(),
        [](const cv::Point2f& first, const cv::Point2f& second) { return first.x < second.x; });
    // The two left-most points give top-left and bottom-left, the others top-right and
    // bottom-right.
    const auto [topLeft, bottomLeft] = points[0].y <= points[1].y ? std::pair(points[0], points[1])
                                                                  : std::pair(points[1], points[0]);
    const auto [topRight, bottomRight] = points[2].y <= points[3].y
                                             ? std::pair(points[2], points[3])
                                             : std::pair(points[3], points[2]);
    return {topLeft, topRight, bottomRight, bottomLeft};
}

}  // namespace

DbnetLineDetector::DbnetLineDetector(std::string modelPath) : modelPath_(std::move(modelPath)) {}

Result<std::vector<DetectedLine>, RecognitionError> DbnetLineDetector::detectLines(
    const Picture& picture) {
    std::vector<DetectedLine> lines;
    if (picture.width <= 0 || picture.height <= 0) {
        return lines;
    }
    const double shrink =
        std::min(1.0, static_cast<double>(kLongestSide) / std::max(picture.width, picture.height));
    const cv::Size size(roundedSide(picture.width * shrink), roundedSide(picture.height * shrink));

    cv::Mat probability;
    try {
        const OpenCvQuiet quiet;
        registerOwnLayers();
        cv::dnn::Net net = cv::dnn::readNetFromONNX(modelPath_);
        net.setInput(networkInput(blueGreenRedImage(picture), size));
        const cv::Mat output = net.forward();
        probability =
            cv::Mat(size.height, size.width, CV_32FC1, const_cast<float*>(output.ptr<float>()))
                .clone();
    } catch (const cv::Exception&) {
        return RecognitionError{"the text line model could not be run from " + modelPath_ + "."};
    }

    cv::Mat text = probability > kTextProbability;
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(text, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
    const double scaleX = static_cast<double>(picture.width) / size.width;
    const double scaleY = static_cast<double>(picture.height) / size.height;
    for (const std::vector<cv::Point>& contour : contours) {
        if (lines.size() == kMaximumLines) {
            break;
        }
        const cv::RotatedRect core = cv::minAreaRect(contour);
        if (std::min(core.size.width, core.size.height) < kMinimumSide) {
            continue;
        }
        const double score = meanInside(probability, contour);
        if (score < kMinimumScore) {
            continue;
        }
        const double area = core.size.area();
        const double perimeter = 2.0 * (core.size.width + core.size.height);
        const auto grow = static_cast<float>(2.0 * area * kUnclipRatio / perimeter);
        const cv::RotatedRect grown(
            core.center, cv::Size2f(core.size.width + grow, core.size.height + grow), core.angle);
        if (std::min(grown.size.width, grown.size.height) < kMinimumSide + 2) {
            continue;
        }
        DetectedLine line;
        line.score = static_cast<float>(score);
        double left = picture.width;
        double top = picture.height;
        double right = 0.0;
        double bottom = 0.0;
        const std::array<cv::Point2f, 4> corners = orderedCorners(grown);
        for (std::size_t corner = 0; corner < corners.size(); ++corner) {
            const double x = std::clamp(corners[corner].x * scaleX, 0.0, double(picture.width));
            const double y = std::clamp(corners[corner].y * scaleY, 0.0, double(picture.height));
            line.corners[corner] = PixelPoint{.x = x, .y = y};
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
        line.bounds = PixelBox{
            .left = static_cast<int>(std::floor(left)),
            .top = static_cast<int>(std::floor(top)),
            .right = static_cast<int>(std::ceil(right)),
            .bottom = static_cast<int>(std::ceil(bottom)),
        };
        if (line.bounds.right > line.bounds.left && line.bounds.bottom > line.bounds.top) {
            lines.push_back(line);
        }
    }
    return lines;
}

Picture DbnetLineDetector::cropLine(const Picture& picture, const DetectedLine& line) {
    const auto distance = [](const PixelPoint& first, const PixelPoint& second) {
        return std::hypot(first.x - second.x, first.y - second.y);
    };
    const auto& corner = line.corners;
    const int width = std::max(1, static_cast<int>(std::max(distance(corner[0], corner[1]),
                                                            distance(corner[3], corner[2]))));
    const int height = std::max(1, static_cast<int>(std::max(distance(corner[0], corner[3]),
                                                             distance(corner[1], corner[2]))));
    std::array<cv::Point2f, 4> source;
    double minimumX = picture.width;
    double minimumY = picture.height;
    double maximumX = 0.0;
    double maximumY = 0.0;
    for (std::size_t index = 0; index < corner.size(); ++index) {
        source[index] =
            cv::Point2f(static_cast<float>(corner[index].x), static_cast<float>(corner[index].y));
        minimumX = std::min(minimumX, corner[index].x);
        minimumY = std::min(minimumY, corner[index].y);
        maximumX = std::max(maximumX, corner[index].x);
        maximumY = std::max(maximumY, corner[index].y);
    }
    const std::array<cv::Point2f, 4> target = {cv::Point2f(0, 0), cv::Point2f(float(width), 0),
                                               cv::Point2f(float(width), float(height)),
                                               cv::Point2f(0, float(height))};
    // Only the neighbourhood of the corners is converted, not the whole picture; beyond the
    // picture's edge its last pixels are repeated.
    const int left = std::clamp(static_cast<int>(std::floor(minimumX)) - 1, 0, picture.width - 1);
    const int top = std::clamp(static_cast<int>(std::floor(minimumY)) - 1, 0, picture.height - 1);
    const int right =
        std::clamp(static_cast<int>(std::ceil(maximumX)) + 1, left + 1, picture.width);
    const int bottom =
        std::clamp(static_cast<int>(std::ceil(maximumY)) + 1, top + 1, picture.height);
    Picture region{.width = right - left,
                   .height = bottom - top,
                   .layout = picture.layout,
                   .pixels = {},
                   .pixelsPerInch = 0};
    const int pixelBytes = bytesPerPixel(picture.layout);
    region.pixels.reserve(static_cast<std::size_t>(region.width) * region.height * pixelBytes);
    for (int y = top; y < bottom; ++y) {
        const auto* row = picture.pixels.data() +
                          (static_cast<std::size_t>(y) * picture.width + left) * pixelBytes;
        region.pixels.insert(region.pixels.end(), row, row + region.width * pixelBytes);
    }
    for (cv::Point2f& point : source) {
        point -= cv::Point2f(float(left), float(top));
    }
    const cv::Mat transform = cv::getPerspectiveTransform(source.data(), target.data());
    cv::Mat upright;
    cv::warpPerspective(blueGreenRedImage(region), upright, transform, cv::Size(width, height),
                        cv::INTER_CUBIC, cv::BORDER_REPLICATE);
    if (upright.rows >= kStandingLine * upright.cols) {
        cv::rotate(upright, upright, cv::ROTATE_90_COUNTERCLOCKWISE);
    }
    return pictureFromMat(upright, picture.layout);
}

}  // namespace glyphscan
