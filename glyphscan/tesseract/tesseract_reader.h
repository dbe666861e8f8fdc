#pragma once

#include <map>
#include <memory>
#include <string>

#include "glyphscan/recognition/reading_stages.h"

namespace tesseract {
class TessBaseAPI;
}

namespace glyphscan {

struct TessBaseApiCloser {
    void operator()(tesseract::TessBaseAPI* api) const;
};

// Tesseract's LSTM engine, reading whole pages with its own layout analysis and single lines.
// Each language model is loaded once, on first use, and kept for the reader's lifetime.
class TesseractReader final : public PageReader, public LineReader {
  public:
    explicit TesseractReader(std::string dataDirectory);
    ~TesseractReader() override;

    Result<std::vector<PageLine>, RecognitionError> readPage(
        const Picture& picture, const ReadingRequest& request) override;
    Result<TextCandidate, RecognitionError> readLine(const Picture& crop,
                                                     const ReadingRequest& request) override;

  private:
    using Api = std::unique_ptr<tesseract::TessBaseAPI, TessBaseApiCloser>;
    Result<tesseract::TessBaseAPI*, RecognitionError> api(const ReadingRequest& request);

    std::string dataDirectory_;
    std::map<std::pair<std::string, LanguageCorrection>, Api> apis_;
};

}  // namespace glyphscan
