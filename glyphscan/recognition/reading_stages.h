#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "glyphscan/recognition/box_mapping.h"
#include "glyphscan/recognition/picture.h"
#include "glyphscan/recognition/script_models.h"
#include "glyphscan/recognition/text_recognizer.h"

// The stages of the line engine, each behind its own small interface so that the logic that
// joins them runs in tests with fakes and each model or library sits in one adapter.
namespace glyphscan {

// A point in picture pixels, origin at the top-left corner.
struct PixelPoint {
    double x = 0.0;
    double y = 0.0;
};

// One text line as the detector found it: its rotated rectangle (corners clockwise, starting
// with the one that is top-left when the line is read upright), the axis-aligned pixel box
// around it, and the detector's mean probability over it.
struct DetectedLine {
    std::array<PixelPoint, 4> corners;
    PixelBox bounds;
    float score = 0.0f;
};

// Finds text lines and cuts them out upright.
class LineDetector {
  public:
    virtual ~LineDetector() = default;
    virtual Result<std::vector<DetectedLine>, RecognitionError> detectLines(
        const Picture& picture) = 0;
    // The line warped to an upright rectangle; a line standing on end is turned to run
    // left to right.
    virtual Picture cropLine(const Picture& picture, const DetectedLine& line) = 0;
};

// Tells, for line crops cut upright as the detector lies them (cropLine), how likely each one
// shows its text upside down: 0 to 1 each, in the order given.
class LineDirectionClassifier {
  public:
    virtual ~LineDirectionClassifier() = default;
    virtual Result<std::vector<float>, RecognitionError> upsideDown(
        std::span<const Picture> crops) = 0;
};

// One line of a whole-page reading, in picture pixels.
struct PageLine {
    TextCandidate candidate;
    PixelBox box;
};

// What a page or line reading is asked for: the language model by its data name ("eng",
// "eng+deu", "script/Latin"), whether its dictionaries are used, and how a whole page is
// split into lines.
struct ReadingRequest {
    std::string language = "eng";
    LanguageCorrection languageCorrection = LanguageCorrection::on;
    PageLayout layout = PageLayout::automatic;
    // A line crop in which Tesseract's own layout finds no line of text (an Arabic line whose
    // dots and marks it takes for lines of their own) is read again as the one line it is,
    // where no other recogniser rereads the lines this reader leaves empty.
    bool rawLineWhereNoneFound = false;

    bool operator==(const ReadingRequest&) const = default;
};

// Reads a whole page with its own layout analysis.
class PageReader {
  public:
    virtual ~PageReader() = default;
    virtual Result<std::vector<PageLine>, RecognitionError> readPage(
        const Picture& picture, const ReadingRequest& request) = 0;
};

// Reads cropped lines, each as a single line of text.
class LineReader {
  public:
    virtual ~LineReader() = default;
    virtual Result<TextCandidate, RecognitionError> readLine(const Picture& crop,
                                                             const ReadingRequest& request) = 0;
    // Every crop, one candidate each in the order given, as readLine reads it alone; a reader
    // may read them at once. The first failure in that order fails them all.
    virtual Result<std::vector<TextCandidate>, RecognitionError> readLines(
        std::span<const Picture> crops, const ReadingRequest& request) {
        std::vector<TextCandidate> candidates;
        candidates.reserve(crops.size());
        for (const Picture& crop : crops) {
            auto candidate = readLine(crop, request);
            if (!candidate.hasValue()) {
                return candidate.error();
            }
            candidates.push_back(std::move(candidate.value()));
        }
        return candidates;
    }
};

// Which of its characters the photo recogniser may give: its model also knows some six
// thousand Chinese characters, which it finds in the noise of a Latin picture.
enum class PhotoScript { latin, any };

// The recogniser trained on photographed text; reads many crops at once, one candidate each,
// in the order given.
class PhotoLineReader {
  public:
    virtual ~PhotoLineReader() = default;
    virtual Result<std::vector<TextCandidate>, RecognitionError> readLines(
        std::span<const Picture> crops, PhotoScript script) = 0;
    // May load what reading takes ahead of the first reading. The line engine calls it on a
    // thread of its own while the line reader reads; the reader is not called otherwise
    // meanwhile. Failures are left for the reading.
    virtual void prepare() {}
};

}  // namespace glyphscan
