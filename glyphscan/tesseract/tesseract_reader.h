#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "glyphscan/process/worker_budget.h"
#include "glyphscan/recognition/reading_stages.h"

namespace tesseract {
class TessBaseAPI;
}

namespace glyphscan {

struct TessBaseApiCloser {
    void operator()(tesseract::TessBaseAPI* api) const;
};

// Tesseract's LSTM engine, reading whole pages with its own layout analysis and single lines.
// A batch of lines is read on up to `workers` threads, each with a Tesseract instance of its
// own; every instance loads a model once, on first use, and keeps it for the reader's lifetime.
// The candidates do not depend on how many workers read them.
class TesseractReader final : public PageReader, public LineReader {
  public:
    // Each worker's instances hold about 17 MB of their own for the English model: beyond three
    // workers the process's peak memory would grow by more than a quarter on a large screenshot.
    static constexpr int kMostWorkers = 3;

    explicit TesseractReader(std::string dataDirectory, int workers = 1,
                             WorkerStart start = WorkerStart::whenWorthIt);
    ~TesseractReader() override;

    Result<std::vector<PageLine>, RecognitionError> readPage(
        const Picture& picture, const ReadingRequest& request) override;
    Result<TextCandidate, RecognitionError> readLine(const Picture& crop,
                                                     const ReadingRequest& request) override;
    Result<std::vector<TextCandidate>, RecognitionError> readLines(
        std::span<const Picture> crops, const ReadingRequest& request) override;

  private:
    using Api = std::unique_ptr<tesseract::TessBaseAPI, TessBaseApiCloser>;
    using ModelKey = std::pair<std::string, LanguageCorrection>;
    // One worker's Tesseract instances, one per model, the processor time each took to load
    // and the resident memory the process grew by meanwhile.
    struct Worker {
        std::map<ModelKey, Api> apis;
        std::map<ModelKey, double> loadSeconds;
        std::map<ModelKey, std::size_t> loadBytes;
    };

    // The worker's instance for the request's model, loaded on first use. Standard error is
    // already quiet.
    Result<tesseract::TessBaseAPI*, RecognitionError> api(Worker& worker,
                                                          const ReadingRequest& request);
    Result<TextCandidate, RecognitionError> readLineOn(Worker& worker, const Picture& crop,
                                                       const ReadingRequest& request);
    // How many workers read the lines left after the first, given what reading it and loading
    // the model took.
    int workersFor(const ModelKey& model, std::size_t linesLeft, double lineSeconds,
                   double loadSeconds, std::size_t loadBytes) const;

    std::string dataDirectory_;
    WorkerStart start_;
    std::vector<Worker> workers_;  // the first also reads pages
};

}  // namespace glyphscan
