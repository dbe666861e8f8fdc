#pragma once

#include <opencv2/dnn.hpp>

#include <string>

#include "glyphscan/recognition/reading_stages.h"

namespace glyphscan {

// The PP-OCRv4 text line detector (DBNet) on OpenCV's dnn module. The network is read for each
// picture and let go after it: OpenCV 4.6 keeps stale state in its transposed convolutions and
// gives wrong output for a second input size, and the buffers it holds for one picture (150 MB
// at 736 x 960) are then free for the recogniser and Tesseract to reuse. The line engine keeps
// the lines of the last picture. A picture the network reads in tiles has them read one after the
// other on that one network: a second network's working memory, about as much again, would
// take most of what the whole reading of a screenshot holds. The layers' loops run on up to
// `threads` threads of OpenCV's pool meanwhile (at most kMostThreads), and on the calling
// thread otherwise. The network's layers (convolutions, transposed convolutions, pooling,
// element by element) split their outputs among the threads, not an output's sum: the
// probabilities are the same on any number of them.
class DbnetLineDetector final : public LineDetector {
  public:
    // On fourteen cores a photographed receipt took 0.83, 0.75 and 0.79 s on 4, 8 and 14
    // threads, for 1.9, 2.3 and 3.3 s of processor time.
    static constexpr int kMostThreads = 4;

    explicit DbnetLineDetector(std::string modelPath, int threads = 1);

    Result<std::vector<DetectedLine>, RecognitionError> detectLines(
        const Picture& picture) override;
    Picture cropLine(const Picture& picture, const DetectedLine& line) override;

  private:
    // The regions the network finds in the picture as it is given (red first, or grey), in its
    // pixels.
    Result<std::vector<DetectedLine>, RecognitionError> regionsIn(const cv::Mat& image,
                                                                  const cv::Mat& grey);

    std::string modelPath_;
    int threads_;
};

}  // namespace glyphscan
