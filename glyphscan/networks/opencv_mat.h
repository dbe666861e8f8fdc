#pragma once

#include <opencv2/core.hpp>

#include "glyphscan/recognition/picture.h"

namespace glyphscan {

// The picture as a three-channel image in OpenCV's blue, green, red order, the order the
// PP-OCRv4 models were trained on. Always a copy: the picture stays untouched.
cv::Mat blueGreenRedImage(const Picture& picture);

// The picture's own pixels seen as an image, red first or grey, not copied: only to be read,
// and only while the picture lives.
cv::Mat pictureView(const Picture& picture);

// An upright crop in the picture's own layout.
Picture pictureFromMat(const cv::Mat& image, PixelLayout layout);

}  // namespace glyphscan
