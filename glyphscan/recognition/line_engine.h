#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "glyphscan/recognition/automatic_language.h"
#include "glyphscan/recognition/reading_path.h"
#include "glyphscan/recognition/reading_stages.h"
#include "glyphscan/recognition/text_recognizer.h"

namespace glyphscan {

struct ReadingStages {
    LineDetector& detector;
    PageReader& pageReader;
    LineReader& lineReader;
    PhotoLineReader& photoReader;
    LineDirectionClassifier& directionClassifier;
};

// The values the engine works with besides its stages.
struct LineEngineTuning {
    // The path every picture takes, instead of the router's choice; for measuring the paths.
    std::optional<ReadingPath> forcedPath;
    // A line Tesseract reads with at least this confidence keeps Tesseract's text; any other
    // is read again by the photo recogniser, whose text is kept when it is at least
    // photoKeptFrom confident. A line neither reads well is left out: on photos it is
    // mostly texture taken for text.
    float tesseractKeptFrom = 0.80f;
    float photoKeptFrom = 0.75f;
    // On a grey picture (a scan of a page or a receipt: colourfulness at most greyPicture)
    // Tesseract reads most of the lines it doubts right, and the photo recogniser rarely mends
    // one: there a line keeps Tesseract's text from greyTesseractKeptFrom on.
    double greyPicture = 5.0;
    float greyTesseractKeptFrom = 0.70f;
    // A grey picture at least this many pixels on its shorter side is a scanned page: there the
    // photo recogniser mends next to none of the lines Tesseract's English reading doubts (tables,
    // forms, rules and marks neither reads) and costs the most, so Tesseract's lines stand.
    int scannedPageSide = 1200;
    // Tesseract reads each line's crop lengthened at its end by this share of its thickness.
    double tesseractRoomAtEnd = 0.15;
    // The model `recognize` reads with; the automatic language reading names its own.
    std::string language = "eng";
    PhotoScript photoScript = PhotoScript::latin;
};

// Detects the lines of a picture, chooses between the whole-page reading and the line path,
// reads each line with Tesseract and the doubtful ones again with the photo recogniser, and
// gives one observation per line in reading order.
class LineEngine final : public TextRecognizer, public ModelRecognizer {
  public:
    explicit LineEngine(ReadingStages stages, LineEngineTuning tuning = {});

    Result<std::vector<TextObservation>, RecognitionError> recognize(
        const Picture& picture, const RecognitionSettings& settings) override;
    // Tesseract reads pages and lines with `model`.
    Result<std::vector<TextObservation>, RecognitionError> recognizeWithModel(
        const Picture& picture, const RecognitionSettings& settings,
        const ReadingModel& model) override;

  private:
    Result<std::vector<TextObservation>, RecognitionError> readPage(
        const Picture& picture, std::uint64_t hash, const TesseractRequest& request);
    Result<std::vector<TextObservation>, RecognitionError> readLines(
        const Picture& picture, const std::vector<DetectedLine>& lines,
        const TesseractRequest& request, PhotoRereading photo, float tesseractKeptFrom);

    // The last whole-page reading: the automatic language reading asks for the page reading
    // of a picture the router already sent there, and a page reading takes seconds.
    struct PageReading {
        std::uint64_t picture = 0;
        std::string language;
        LanguageCorrection languageCorrection = LanguageCorrection::on;
        PageLayout layout = PageLayout::automatic;
        std::vector<TextObservation> observations;
    };

    // The detector's lines of the last picture it was given, before any height filter.
    struct Detection {
        std::uint64_t picture = 0;
        std::vector<DetectedLine> lines;
    };

    ReadingStages stages_;
    LineEngineTuning tuning_;
    std::optional<PageReading> lastPage_;
    std::optional<Detection> lastDetection_;
};

}  // namespace glyphscan
