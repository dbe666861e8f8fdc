#pragma once

#include <opencv2/dnn.hpp>

#include <optional>
#include <string>
#include <vector>

#include "glyphscan/recognition/reading_stages.h"

namespace glyphscan {

// PP-OCR's text direction classifier on OpenCV's dnn module: each crop scaled to height 48 and
// at most 192 wide, padded on the right, read one at a time (its squeeze-excite scaling takes
// one crop per run); a crop longer than four times its height is read in up to three windows
// that long. Crops are read side by side on up to `workers` networks of their own (at most
// kMostWorkers), each loaded on first use and run only at that one shape: a crop's chance does not
// depend on which network reads it.
class DirectionClassifier final : public LineDirectionClassifier {
  public:
    static constexpr int kMostWorkers = 3;

    explicit DirectionClassifier(std::string modelPath, int workers = 1);

    Result<std::vector<float>, RecognitionError> upsideDown(
        std::span<const Picture> crops) override;

  private:
    std::string modelPath_;
    std::vector<std::optional<cv::dnn::Net>> nets_;
};

}  // namespace glyphscan
