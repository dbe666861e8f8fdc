#pragma once

#include <opencv2/dnn.hpp>

#include <optional>
#include <string>
#include <vector>

#include "glyphscan/recognition/reading_stages.h"

namespace glyphscan {

// The PP-OCRv4 line recogniser on OpenCV's dnn module: crops at height 48, sorted by width
// and read in batches, decoded greedily (CTC) over the model's character list. Network and
// characters are loaded on first use, or ahead of it (prepare) when the process has `cores` to
// spare for it. The batches are read one after the other on that one network: a second and
// third network beside it, about 35 MB each, took 20 to 90 MiB more for at most 0.04 s of wall
// time (the doubtful lines of a picture make few batches, each copy's load and first run as
// long as one).
class PaddleLineRecognizer final : public PhotoLineReader {
  public:
    PaddleLineRecognizer(std::string modelPath, std::string charactersPath, int cores = 1);

    Result<std::vector<TextCandidate>, RecognitionError> readLines(std::span<const Picture> crops,
                                                                   PhotoScript script) override;
    // With a core to spare, network and characters are loaded; the reading may not need them.
    void prepare() override;

  private:
    std::optional<RecognitionError> load();
    TextCandidate decode(const float* steps, int stepCount, int classCount,
                         PhotoScript script) const;

    std::string modelPath_;
    std::string charactersPath_;
    int cores_;
    std::optional<cv::dnn::Net> net_;      // loaded by load()
    std::vector<std::string> characters_;  // index 0 is the CTC blank
    std::vector<bool> latin_;              // whether each class belongs to the Latin script
};

}  // namespace glyphscan
