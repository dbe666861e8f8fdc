#pragma once

#include <vector>

#include "glyphscan/recognition/picture.h"
#include "glyphscan/recognition/reading_path.h"
#include "glyphscan/recognition/reading_stages.h"
#include "glyphscan/recognition/script_models.h"
#include "glyphscan/recognition/text_recognizer.h"

namespace glyphscan {

// What every reading of a picture takes from its detection, whatever the model: the lines the
// detector found (those shorter than the minimum text height left out), the signals measured
// on them, and the path a reading with a line model takes.
struct PictureLines {
    std::vector<DetectedLine> lines;
    PathSignals signals;
    ReadingPath path = ReadingPath::lines;
    // The lines as the detector lay them, where setting them upright turned any of them; empty
    // otherwise. The direction classifier and the recogniser that checks it were trained on
    // Latin and Chinese text: a model of another script reads both (see
    // AutomaticLanguageRecognizer::read).
    std::vector<DetectedLine> asDetected;
    // Whether the classifier found lines upside down that the recogniser, which knows Latin
    // and Chinese letters, read no better turned over (see uprightLines).
    bool turnsDoubted = false;
};

// A line model's reading of a picture's lines, in reading order, before the photo recogniser
// has reread the lines the line reader doubts: those hold no candidate yet.
struct LineReading {
    std::vector<TextObservation> observations;
    std::vector<std::size_t> doubtful;  // positions in `observations`, in order
    std::vector<std::size_t> lineAt;    // for each position, its line in PictureLines::lines
    PhotoScript photoScript = PhotoScript::latin;
};

// A recogniser that reads a picture with the model it is given, in two steps: `detect` finds
// the picture's lines once, and each reading with a model takes them. A model reads the
// picture as a whole page when it asks for one or the lines' path is the page, and line by
// line otherwise.
class ModelRecognizer {
  public:
    virtual ~ModelRecognizer() = default;
    virtual Result<PictureLines, RecognitionError> detect(const Picture& picture,
                                                          const RecognitionSettings& settings) = 0;
    // `lines`, detected on `picture` for the page path, made ready for the line path.
    virtual Result<PictureLines, RecognitionError> alongLines(const Picture& picture,
                                                              PictureLines lines) {
        static_cast<void>(picture);
        lines.path = ReadingPath::lines;
        return lines;
    }
    // Each of `lines`, found on `picture`, read with `model`, in reading order.
    virtual Result<std::vector<TextObservation>, RecognitionError> readLines(
        const Picture& picture, const PictureLines& lines, const RecognitionSettings& settings,
        const ReadingModel& model) = 0;
    // The same reading in two steps: `readLinesFirst` leaves the doubtful lines to
    // `rereadDoubtful`, which gives what `readLines` gives. A recogniser without a second
    // reader has nothing left for it.
    virtual Result<LineReading, RecognitionError> readLinesFirst(
        const Picture& picture, const PictureLines& lines, const RecognitionSettings& settings,
        const ReadingModel& model) {
        auto read = readLines(picture, lines, settings, model);
        if (!read.hasValue()) {
            return read.error();
        }
        return LineReading{.observations = std::move(read.value()),
                           .doubtful = {},
                           .lineAt = {},
                           .photoScript = PhotoScript::latin};
    }
    virtual Result<std::vector<TextObservation>, RecognitionError> rereadDoubtful(
        const Picture& picture, const PictureLines& lines, LineReading reading) {
        static_cast<void>(picture);
        static_cast<void>(lines);
        return std::move(reading.observations);
    }
    // The picture read as a whole page with the request's model, page layout and correction.
    virtual Result<std::vector<TextObservation>, RecognitionError> readPage(
        const Picture& picture, const ReadingRequest& request) = 0;
};

// What the page and line readers are asked for when reading with `model`.
inline ReadingRequest readingRequest(const ReadingModel& model,
                                     const RecognitionSettings& settings) {
    return ReadingRequest{
        .language = model.name,
        .languageCorrection = settings.languageCorrection,
        .layout = model.layout,
    };
}

}  // namespace glyphscan
