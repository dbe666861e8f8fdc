#pragma once

#include <opencv2/dnn.hpp>

#include <optional>
#include <string>
#include <vector>

#include "glyphscan/process/worker_budget.h"
#include "glyphscan/recognition/reading_stages.h"

namespace glyphscan {

// The PP-OCRv4 line recogniser on OpenCV's dnn module: crops at height 48, sorted by width
// and read in batches, decoded greedily (CTC) over the model's character list. Characters are
// loaded on first use, and a network by each worker on its first batch. The batches are made
// before they are read, so the candidates do not depend on how many workers read them.
class PaddleLineRecognizer final : public PhotoLineReader {
  public:
    // Each worker's network holds about 35 MB of its own (weights and buffers): on the full-HD
    // editor screenshot a second one passes a quarter more than one worker's peak beside the
    // line reader's workers, so at most two.
    static constexpr int kMostWorkers = 2;

    PaddleLineRecognizer(std::string modelPath, std::string charactersPath, int workers = 1,
                         WorkerStart start = WorkerStart::whenWorthIt);

    Result<std::vector<TextCandidate>, RecognitionError> readLines(std::span<const Picture> crops,
                                                                   PhotoScript script) override;

  private:
    // One worker's network, loaded on its first batch, and the processor time that took.
    struct Worker {
        std::optional<cv::dnn::Net> net;
        double loadSeconds = 0.0;
    };

    std::optional<RecognitionError> loadCharacters();
    std::optional<RecognitionError> loadNetwork(Worker& worker) const;
    TextCandidate decode(const float* steps, int stepCount, int classCount,
                         PhotoScript script) const;

    std::string modelPath_;
    std::string charactersPath_;
    WorkerStart start_;
    std::vector<Worker> workers_;
    std::vector<std::string> characters_;  // index 0 is the CTC blank
    std::vector<bool> latin_;              // whether each class belongs to the Latin script
};

}  // namespace glyphscan
