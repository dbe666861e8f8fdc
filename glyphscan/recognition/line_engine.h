#pragma once

#include <optional>
#include <string>

#include "glyphscan/recognition/model_recognizer.h"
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

// The confidence from which the photo recogniser's reading of a line is kept (see
// LineEngineTuning::photoKeptFrom).
inline constexpr float kPhotoKeptFrom = 0.75f;

// The values the engine works with besides its stages.
struct LineEngineTuning {
    // The path every picture takes, instead of the router's choice; for measuring the paths.
    std::optional<ReadingPath> forcedPath;
    // A line the line reader reads with at least this confidence keeps its text; any other
    // is read again by the photo recogniser, whose text is kept when it is at least
    // photoKeptFrom confident. A line neither reads well is left out: on photos it is
    // mostly texture taken for text.
    float lineReaderKeptFrom = 0.80f;
    float photoKeptFrom = kPhotoKeptFrom;
    // On a grey picture (a scan of a page or a receipt: colourfulness at most greyPicture)
    // the line reader reads most of the lines it doubts right, and the photo recogniser rarely
    // mends one: there a line keeps the line reader's text from greyLineReaderKeptFrom on.
    double greyPicture = 5.0;
    float greyLineReaderKeptFrom = 0.70f;
    // A grey picture at least this many pixels on its shorter side is a scanned page: there the
    // photo recogniser mends next to none of the lines the English reading doubts (tables,
    // forms, rules and marks neither reads) and costs the most, so the line reader's lines stand.
    int scannedPageSide = 1200;
    // The line reader reads each line's crop lengthened at its end by this share of its
    // thickness.
    double roomAtLineEnd = 0.15;
    // The model `recognize` reads with; the automatic language reading names its own.
    std::string language = "eng";
    PhotoScript photoScript = PhotoScript::latin;
};

// Detects the lines of a picture and chooses between the whole-page reading and the line path
// (`detect`); reads each line with the line reader and the doubtful ones again with the photo
// recogniser, giving one observation per line in reading order (`readLines`), or reads the
// picture as a whole page (`readPage`). Holds nothing of one picture for the next.
class LineEngine final : public TextRecognizer, public ModelRecognizer {
  public:
    explicit LineEngine(ReadingStages stages, LineEngineTuning tuning = {});

    // The picture detected and read with the tuning's model.
    Result<std::vector<TextObservation>, RecognitionError> recognize(
        const Picture& picture, const RecognitionSettings& settings) override;

    Result<PictureLines, RecognitionError> detect(const Picture& picture,
                                                  const RecognitionSettings& settings) override;
    // The lines turned upright, once for every model.
    Result<PictureLines, RecognitionError> alongLines(const Picture& picture,
                                                      PictureLines lines) override;
    Result<std::vector<TextObservation>, RecognitionError> readLines(
        const Picture& picture, const PictureLines& lines, const RecognitionSettings& settings,
        const ReadingModel& model) override;
    Result<LineReading, RecognitionError> readLinesFirst(const Picture& picture,
                                                         const PictureLines& lines,
                                                         const RecognitionSettings& settings,
                                                         const ReadingModel& model) override;
    Result<std::vector<TextObservation>, RecognitionError> rereadDoubtful(
        const Picture& picture, const PictureLines& lines, LineReading reading) override;
    Result<std::vector<TextObservation>, RecognitionError> readPage(
        const Picture& picture, const ReadingRequest& request) override;

  private:
    ReadingStages stages_;
    LineEngineTuning tuning_;
};

}  // namespace glyphscan
