#pragma once

#include <opencv2/core.hpp>

namespace glyphscan {

// The median height in pixels of the letters of a grey picture: the picture is split into ink
// and paper at Otsu's threshold (ink is the smaller share, so light text on dark counts as
// well), and each connected blot of ink no wider than twice its height, at least 3 pixels and
// at most a quarter of the picture tall, counts as one letter. 0 when there is none.
double medianLetterHeight(const cv::Mat& grey);

}  // namespace glyphscan
