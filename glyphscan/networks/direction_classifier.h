#pragma once

#include <opencv2/dnn.hpp>

#include <optional>
#include <string>

#include "glyphscan/recognition/reading_stages.h"

namespace glyphscan {

// PP-OCR's text direction classifier on OpenCV's dnn module: each crop scaled to height 48 and
// at most 192 wide, padded on the right, read one at a time (its squeeze-excite scaling takes
// one crop per run); a crop longer than four times its height is read in up to three windows
// that long. The network is loaded on first use.
class DirectionClassifier final : public LineDirectionClassifier {
  public:
    explicit DirectionClassifier(std::string modelPath);

    Result<std::vector<float>, RecognitionError> upsideDown(
        std::span<const Picture> crops) override;

  private:
    std::string modelPath_;
    std::optional<cv::dnn::Net> net_;
};

}  // namespace glyphscan
