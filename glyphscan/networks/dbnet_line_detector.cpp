#include "glyphscan/networks/dbnet_line_detector.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

#include "glyphscan/networks/letter_height.h"
#include "glyphscan/networks/opencv_mat.h"
#include "glyphscan/networks/opencv_quiet.h"
#include "glyphscan/networks/own_layers.h"
#include "glyphscan/recognition/line_direction.h"
#include "glyphscan/recognition/row_split.h"

namespace glyphscan {
namespace {

// The pictures go in at the scale that gives their letters (medianLetterHeight) this height,
// never enlarged, never smaller than with the longer side kLongestSide long and never with more
// than kLargestInput pixels; both sides rounded to multiples of 32.
constexpr double kLetterHeight = 6.5;
constexpr int kLongestSide = 960;
constexpr double kLargestInput = 2560.0 * 1440.0;
constexpr int kSideMultiple = 32;
// A pixel is text when its probability is above this; a line is kept when its mean
// probability is at least kMinimumScore and its shorter side at least kMinimumSide pixels.
constexpr float kTextProbability = 0.3f;
constexpr double kMinimumScore = 0.6;
constexpr float kMinimumSide = 3.0f;
// The network marks a shrunk core of each line; it is grown back by area * ratio / perimeter.
constexpr double kUnclipRatio = 1.5;
constexpr std::size_t kMaximumLines = 1000;

int roundedSide(double side) {
    return std::max(kSideMultiple,
                    static_cast<int>(std::lround(side / kSideMultiple)) * kSideMultiple);
}

// An input larger than kTileArea pixels goes through the network in tiles of at most that many
// pixels, all of one size (the network is run again only for the same size), overlapping by at
// least kTileOverlap: of the tilings that fit, the one with the fewest pixels in all. Each tile
// gives the probabilities from the middle of its overlaps inwards, where it sees enough around
// them. The network's squeeze-and-excitation layers weigh its channels by the means of the whole
// input, so a tile reads its text as part of a smaller picture: a 1280 x 720 photo or screenshot
// goes in whole.
constexpr int kTileArea = 1280 * 736;
constexpr int kTileOverlap = 64;
constexpr int kMostTiles = 16;

// The length of each of `count` tiles that cover `length` with the overlap, in multiples of 32.
int tileLength(int length, int count) {
    const int covered = (length + (count - 1) * kTileOverlap + count - 1) / count;
    return std::min(length, (covered + kSideMultiple - 1) / kSideMultiple * kSideMultiple);
}

// Where `count` tiles `tile` long start along a side `length` long, spread evenly.
std::vector<int> tileStarts(int length, int tile, int count) {
    std::vector<int> starts;
    for (int index = 0; index < count; ++index) {
        starts.push_back(count == 1 ? 0
                                    : static_cast<int>(std::lround(static_cast<double>(index) *
                                                                   (length - tile) / (count - 1))));
    }
    return starts;
}

// The stretch of a side tile `index` gives: from the middle of its overlap with the tile before
// to the middle of its overlap with the tile after.
cv::Range keptStretch(const std::vector<int>& starts, std::size_t index, int tile, int length) {
    const int begin = index == 0 ? 0 : (starts[index] + starts[index - 1] + tile) / 2;
    const int end =
        index + 1 == starts.size() ? length : (starts[index + 1] + starts[index] + tile) / 2;
    return cv::Range(begin, end);
}

// `image` red first or grey: each channel is resized alone, so the channels are put in the
// model's order on the small image.
cv::Mat networkInput(const cv::Mat& image, cv::Size size) {
    cv::Mat resized;
    cv::resize(image, resized, size);
    cv::Mat ordered;
    cv::cvtColor(resized, ordered, image.channels() == 3 ? cv::COLOR_RGB2BGR : cv::COLOR_GRAY2BGR);
    cv::Mat scaled;
    ordered.convertTo(scaled, CV_32FC3, 1.0 / 255.0);
    // ImageNet's mean and deviation, listed red first but applied to the channels as stored
    // (blue first), as the model was trained.
    scaled -= cv::Scalar(0.485, 0.456, 0.406);
    cv::divide(scaled, cv::Scalar(0.229, 0.224, 0.225), scaled);
    return scaled;
}

// OpenCV's loops on up to `threads` threads of its pool while it lives, on the calling thread
// again after.
class LoopThreads {
  public:
    explicit LoopThreads(int threads) { cv::setNumThreads(threads); }
    ~LoopThreads() { cv::setNumThreads(1); }
    LoopThreads(const LoopThreads&) = delete;
    LoopThreads& operator=(const LoopThreads&) = delete;
};

// The network's text probability for each pixel of `input`, tile by tile, on one network read
// from `modelPath` and run only at the tiles' one size, its layers' loops on up to `threads`
// threads; each tile's probabilities land at its own place.
cv::Mat textProbability(const std::string& modelPath, const cv::Mat& input, int threads) {
    int across = 1;
    int down = 1;
    long fewest = -1;
    for (int columnCount = 1; columnCount <= kMostTiles; ++columnCount) {
        for (int rowCount = 1; rowCount * columnCount <= kMostTiles; ++rowCount) {
            const long area = static_cast<long>(tileLength(input.cols, columnCount)) *
                              tileLength(input.rows, rowCount);
            const long total = area * columnCount * rowCount;
            if ((area <= kTileArea || columnCount * rowCount == kMostTiles) &&
                (fewest < 0 || total < fewest)) {
                fewest = total;
                across = columnCount;
                down = rowCount;
            }
        }
    }
    const int tileWidth = tileLength(input.cols, across);
    const int tileHeight = tileLength(input.rows, down);
    const std::vector<int> columns = tileStarts(input.cols, tileWidth, across);
    const std::vector<int> rows = tileStarts(input.rows, tileHeight, down);
    cv::Mat probability(input.rows, input.cols, CV_32FC1);
    const std::size_t tiles = rows.size() * columns.size();
    cv::dnn::Net net = cv::dnn::readNetFromONNX(modelPath);
    const LoopThreads loops(threads);
    for (std::size_t index = 0; index < tiles; ++index) {
        const std::size_t row = index / columns.size();
        const std::size_t column = index % columns.size();
        const cv::Rect tile(columns[column], rows[row], tileWidth, tileHeight);
        net.setInput(cv::dnn::blobFromImage(input(tile)));
        const cv::Mat output = net.forward();
        const cv::Mat tileProbability(tileHeight, tileWidth, CV_32FC1,
                                      const_cast<float*>(output.ptr<float>()));
        const cv::Range keptRows = keptStretch(rows, row, tileHeight, input.rows);
        const cv::Range keptColumns = keptStretch(columns, column, tileWidth, input.cols);
        tileProbability(cv::Range(keptRows.start - tile.y, keptRows.end - tile.y),
                        cv::Range(keptColumns.start - tile.x, keptColumns.end - tile.x))
            .copyTo(probability(keptRows, keptColumns));
    }
    return probability;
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

PixelBox boundsOf(const std::array<PixelPoint, 4>& corners) {
    double left = corners[0].x;
    double top = corners[0].y;
    double right = left;
    double bottom = top;
    for (const PixelPoint& corner : corners) {
        left = std::min(left, corner.x);
        top = std::min(top, corner.y);
        right = std::max(right, corner.x);
        bottom = std::max(bottom, corner.y);
    }
    return PixelBox{.left = static_cast<int>(std::floor(left)),
                    .top = static_cast<int>(std::floor(top)),
                    .right = static_cast<int>(std::ceil(right)),
                    .bottom = static_cast<int>(std::ceil(bottom))};
}

double inputScale(double width, double height, const cv::Mat& grey) {
    double scale = std::min(1.0, kLongestSide / std::max(width, height));
    const double letters = medianLetterHeight(grey);
    if (letters > 0.0) {
        scale = std::clamp(kLetterHeight / letters, scale, 1.0);
    }
    return std::min(scale, std::sqrt(kLargestInput / (width * height)));
}

// The line's rectangle warped upright, as it lies (a line standing on end stays so).
cv::Mat uprightRegion(const cv::Mat& image, const DetectedLine& line) {
    const auto distance = [](const PixelPoint& first, const PixelPoint& second) {
        return std::hypot(first.x - second.x, first.y - second.y);
    };
    const auto& corner = line.corners;
    const int width = std::max(1, static_cast<int>(std::max(distance(corner[0], corner[1]),
                                                            distance(corner[3], corner[2]))));
    const int height = std::max(1, static_cast<int>(std::max(distance(corner[0], corner[3]),
                                                             distance(corner[1], corner[2]))));
    std::array<cv::Point2f, 4> source;
    double minimumX = image.cols;
    double minimumY = image.rows;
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
    // Only the neighbourhood of the corners is warped, not the whole picture; beyond the
    // picture's edge its last pixels are repeated.
    const int left = std::clamp(static_cast<int>(std::floor(minimumX)) - 1, 0, image.cols - 1);
    const int top = std::clamp(static_cast<int>(std::floor(minimumY)) - 1, 0, image.rows - 1);
    const int right = std::clamp(static_cast<int>(std::ceil(maximumX)) + 1, left + 1, image.cols);
    const int bottom = std::clamp(static_cast<int>(std::ceil(maximumY)) + 1, top + 1, image.rows);
    for (cv::Point2f& point : source) {
        point -= cv::Point2f(float(left), float(top));
    }
    const cv::Mat transform = cv::getPerspectiveTransform(source.data(), target.data());
    cv::Mat upright;
    cv::warpPerspective(image(cv::Rect(left, top, right - left, bottom - top)), upright, transform,
                        cv::Size(width, height), cv::INTER_CUBIC, cv::BORDER_REPLICATE);
    return upright;
}

// The region, or its rows where it holds several (rowCuts). Ink is the smaller share of the
// region's pixels at Otsu's threshold.
std::vector<DetectedLine> rowsOf(const cv::Mat& grey, const DetectedLine& line) {
    const cv::Mat region = uprightRegion(grey, line);
    cv::Mat ink;
    cv::threshold(region, ink, 0, 1, cv::THRESH_BINARY | cv::THRESH_OTSU);
    if (cv::countNonZero(ink) * 2 > region.rows * region.cols) {
        ink = 1 - ink;
    }
    std::vector<int> inkPerRow(static_cast<std::size_t>(region.rows));
    for (int row = 0; row < region.rows; ++row) {
        inkPerRow[static_cast<std::size_t>(row)] = cv::countNonZero(ink.row(row));
    }
    return cutAcross(line, rowCuts(inkPerRow, region.cols), region.rows);
}

}  // namespace

DbnetLineDetector::DbnetLineDetector(std::string modelPath, int threads)
    : modelPath_(std::move(modelPath)), threads_(std::clamp(threads, 1, kMostThreads)) {}

Result<std::vector<DetectedLine>, RecognitionError> DbnetLineDetector::regionsIn(
    const cv::Mat& image, const cv::Mat& grey) {
    std::vector<DetectedLine> regions;
    const double shrink = inputScale(image.cols, image.rows, grey);
    const cv::Size size(roundedSide(image.cols * shrink), roundedSide(image.rows * shrink));

    cv::Mat probability;
    try {
        const OpenCvQuiet quiet;
        registerOwnLayers();
        probability = textProbability(modelPath_, networkInput(image, size), threads_);
    } catch (const cv::Exception&) {
        return RecognitionError{"the text line model could not be run from " + modelPath_ + "."};
    }

    cv::Mat text = probability > kTextProbability;
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(text, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
    const double scaleX = static_cast<double>(image.cols) / size.width;
    const double scaleY = static_cast<double>(image.rows) / size.height;
    for (const std::vector<cv::Point>& contour : contours) {
        if (regions.size() == kMaximumLines) {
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
        const std::array<cv::Point2f, 4> corners = orderedCorners(grown);
        for (std::size_t corner = 0; corner < corners.size(); ++corner) {
            line.corners[corner] =
                PixelPoint{.x = std::clamp(corners[corner].x * scaleX, 0.0, double(image.cols)),
                           .y = std::clamp(corners[corner].y * scaleY, 0.0, double(image.rows))};
        }
        line.bounds = boundsOf(line.corners);
        if (line.bounds.right > line.bounds.left && line.bounds.bottom > line.bounds.top) {
            regions.push_back(line);
        }
    }
    return regions;
}

Result<std::vector<DetectedLine>, RecognitionError> DbnetLineDetector::detectLines(
    const Picture& picture) {
    std::vector<DetectedLine> lines;
    if (picture.width <= 0 || picture.height <= 0) {
        return lines;
    }
    // The picture's own pixels, not a copy: at 48 megapixels a copy takes 144 MB.
    cv::Mat image = pictureView(picture);
    cv::Mat grey;
    if (picture.layout == PixelLayout::rgb24) {
        cv::cvtColor(image, grey, cv::COLOR_RGB2GRAY);
    } else {
        grey = image;
    }
    auto regions = regionsIn(image, grey);
    if (!regions.hasValue()) {
        return regions.error();
    }
    // The network finds lines lying across; on a picture whose text stands on end it finds
    // pieces, and is run again on the picture turned a quarter anticlockwise. The lines found
    // there are brought back, their corners still listed from where the text starts as seen
    // turned.
    const bool turned = textStandsOnEnd(regions.value());
    if (turned) {
        cv::Mat turnedImage;
        cv::rotate(image, turnedImage, cv::ROTATE_90_COUNTERCLOCKWISE);
        cv::Mat turnedGrey;
        cv::rotate(grey, turnedGrey, cv::ROTATE_90_COUNTERCLOCKWISE);
        image = turnedImage;
        grey = turnedGrey;
        regions = regionsIn(image, grey);
        if (!regions.hasValue()) {
            return regions.error();
        }
    }
    image.release();
    for (const DetectedLine& region : regions.value()) {
        for (DetectedLine row : rowsOf(grey, region)) {
            if (lines.size() == kMaximumLines) {
                break;
            }
            if (turned) {
                for (PixelPoint& corner : row.corners) {
                    corner = PixelPoint{.x = picture.width - corner.y, .y = corner.x};
                }
                row.bounds = boundsOf(row.corners);
            }
            lines.push_back(row);
        }
    }
    return lines;
}

Picture DbnetLineDetector::cropLine(const Picture& picture, const DetectedLine& line) {
    // Only the neighbourhood of the corners is converted, not the whole picture.
    double minimumX = picture.width;
    double minimumY = picture.height;
    double maximumX = 0.0;
    double maximumY = 0.0;
    for (const PixelPoint& corner : line.corners) {
        minimumX = std::min(minimumX, corner.x);
        minimumY = std::min(minimumY, corner.y);
        maximumX = std::max(maximumX, corner.x);
        maximumY = std::max(maximumY, corner.y);
    }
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
    DetectedLine shifted = line;
    for (PixelPoint& corner : shifted.corners) {
        corner.x -= left;
        corner.y -= top;
    }
    cv::Mat upright = uprightRegion(blueGreenRedImage(region), shifted);
    if (upright.rows >= kStandingLine * upright.cols) {
        cv::rotate(upright, upright, cv::ROTATE_90_COUNTERCLOCKWISE);
    }
    return pictureFromMat(upright, picture.layout);
}

}  // namespace glyphscan
