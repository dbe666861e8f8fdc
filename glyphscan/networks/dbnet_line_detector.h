#pragma once

#include <opencv2/dnn.hpp>

#include <string>

#include "glyphscan/recognition/reading_stages.h"

namespace glyphscan {

// The PP-OCRv4 text line detector (DBNet) on OpenCV's dnn module. The network is read for each
// picture and let go after it: OpenCV 4.6 keeps stale state in its transposed convolutions and
// gives wrong output for a second input size, and the buffers it holds for one picture (150 MB
// at 736 x 960) are then free for the recogniser and Tesseract to reuse. The line engine keeps
// the lines of the last picture. A picture the network reads in tiles has them read side by side
// on up to `workers` networks of their own (at most kMostWorkers), each run at the tiles' one
// size: the probabilities do not depend on how many there are.
class DbnetLineDetector final : public LineDetector {
  public:
    // Each network holds about 120 MB of its own at the tiles' size: a third one would take the
    // 4000 x 3000 photo's peak from 400 to 520 MiB for 0.02 s.
    static constexpr int kMostWorkers = 2;
    // Pictures of more pixels than this have their tiles read on one network.
    static constexpr long kMostPixelsSideBySide = 8'000'000;

    explicit DbnetLineDetector(std::string modelPath, int workers = 1);

    Result<std::vector<DetectedLine>, RecognitionError> detectLines(
        const Picture& picture) override;
    Picture cropLine(const Picture& picture, const DetectedLine& line) override;

  private:
    // The regions the network finds in the picture as it is given, in its pixels.
    Result<std::vector<DetectedLine>, RecognitionError> regionsIn(const cv::Mat& image,
                                                                  const cv::Mat& grey);

    std::string modelPath_;
    int workers_;
};

}  // namespace glyphscan
