#include "glyphscan/recognition/line_engine.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "glyphscan/recognition/colourfulness.h"
#include "glyphscan/recognition/line_direction.h"
#include "glyphscan/recognition/line_end.h"
#include "glyphscan/recognition/line_frame.h"
#include "glyphscan/recognition/picture_hash.h"
#include "glyphscan/recognition/reading_order.h"

namespace glyphscan {
namespace {

double shorterSide(const DetectedLine& line) {
    const double top =
        std::hypot(line.corners[1].x - line.corners[0].x, line.corners[1].y - line.corners[0].y);
    const double side =
        std::hypot(line.corners[2].x - line.corners[1].x, line.corners[2].y - line.corners[1].y);
    return std::min(top, side);
}

std::vector<DetectedLine> tallEnough(std::vector<DetectedLine> lines, const Picture& picture,
                                     float minimumTextHeight) {
    const double minimum = minimumTextHeight * picture.height;
    std::erase_if(lines, [&](const DetectedLine& line) { return shorterSide(line) < minimum; });
    return lines;
}

std::vector<TextObservation> pageObservations(const std::vector<PageLine>& page,
                                              const Picture& picture) {
    std::vector<TextObservation> observations;
    observations.reserve(page.size());
    for (const PageLine& line : page) {
        observations.push_back(TextObservation{
            .candidates = {line.candidate},
            .box = normalizeTopLeftPixelBox(line.box, picture.width, picture.height),
        });
    }
    return observations;
}

}  // namespace

LineEngine::LineEngine(ReadingStages stages, LineEngineTuning tuning)
    : stages_(stages), tuning_(std::move(tuning)) {}

Result<std::vector<TextObservation>, RecognitionError> LineEngine::recognize(
    const Picture& picture, const RecognitionSettings& settings) {
    return recognizeWithModel(picture, settings, readingModel(tuning_.language));
}

Result<std::vector<TextObservation>, RecognitionError> LineEngine::recognizeWithModel(
    const Picture& picture, const RecognitionSettings& settings, const ReadingModel& model) {
    const TesseractRequest request{
        .language = model.name,
        .languageCorrection = settings.languageCorrection,
        .layout = model.layout,
    };
    const std::uint64_t hash = pictureHash(picture);
    if (model.wholePage) {
        return readPage(picture, hash, request);
    }
    // The automatic language reading asks again for the lines of a picture it has read
    // already, with another model: the detector's lines are the same.
    if (!lastDetection_ || lastDetection_->picture != hash) {
        auto detected = stages_.detector.detectLines(picture);
        if (!detected.hasValue()) {
            return detected.error();
        }
        lastDetection_ = Detection{.picture = hash, .lines = std::move(detected.value())};
    }
    const std::vector<DetectedLine> lines =
        tallEnough(lastDetection_->lines, picture, settings.minimumTextHeight);

    const PathSignals signals{
        .colourfulness = colourfulness(picture),
        .columnSplit = hasColumnSplit(lines, picture.width),
        .textDensity = textDensity(lines, picture.width, picture.height),
        .detectedLines = static_cast<int>(lines.size()),
    };
    if (tuning_.forcedPath.value_or(choosePath(signals)) == ReadingPath::page) {
        return readPage(picture, hash, request);
    }
    const bool grey = signals.colourfulness <= tuning_.greyPicture;
    const float tesseractKeptFrom =
        grey ? tuning_.greyTesseractKeptFrom : tuning_.tesseractKeptFrom;
    PhotoRereading photo = model.photo;
    if (grey && photo == PhotoRereading::latinCharacters &&
        std::min(picture.width, picture.height) >= tuning_.scannedPageSide) {
        photo = PhotoRereading::none;
    }
    auto upright = uprightLines(picture, lines, stages_.detector, stages_.directionClassifier,
                                stages_.photoReader);
    if (!upright.hasValue()) {
        return upright.error();
    }
    return readLines(picture, upright.value(), request, photo, tesseractKeptFrom);
}

Result<std::vector<TextObservation>, RecognitionError> LineEngine::readPage(
    const Picture& picture, std::uint64_t hash, const TesseractRequest& request) {
    if (lastPage_ && lastPage_->picture == hash && lastPage_->language == request.language &&
        lastPage_->languageCorrection == request.languageCorrection &&
        lastPage_->layout == request.layout) {
        return lastPage_->observations;
    }
    auto page = stages_.pageReader.readPage(picture, request);
    if (!page.hasValue()) {
        return page.error();
    }
    std::vector<TextObservation> observations = pageObservations(page.value(), picture);
    lastPage_ = PageReading{.picture = hash,
                            .language = request.language,
                            .languageCorrection = request.languageCorrection,
                            .layout = request.layout,
                            .observations = observations};
    return observations;
}

Result<std::vector<TextObservation>, RecognitionError> LineEngine::readLines(
    const Picture& picture, const std::vector<DetectedLine>& lines, const TesseractRequest& request,
    PhotoRereading photo, float tesseractKeptFrom) {
    std::vector<PixelBox> bounds;
    bounds.reserve(lines.size());
    for (const DetectedLine& line : lines) {
        bounds.push_back(line.bounds);
    }
    const std::vector<std::size_t> order = readingOrder(lines, picture.width, picture.height);

    std::vector<std::optional<TextCandidate>> readings(order.size());
    std::vector<std::size_t> doubtful;
    std::vector<Picture> doubtfulCrops;
    for (std::size_t position = 0; position < order.size(); ++position) {
        const DetectedLine& line = lines[order[position]];
        // The room past the line's end stops at a rule there.
        Picture lengthened =
            stages_.detector.cropLine(picture, withRoomAtEnd(line, tuning_.tesseractRoomAtEnd));
        const int room =
            static_cast<int>(std::lround(tuning_.tesseractRoomAtEnd * lengthened.height));
        Picture crop = beforeRule(lengthened, lengthened.width - room);
        auto reading = stages_.lineReader.readLine(crop, request);
        if (!reading.hasValue()) {
            return reading.error();
        }
        if (reading.value().confidence >= tesseractKeptFrom || photo == PhotoRereading::none) {
            readings[position] = std::move(reading.value());
        } else {
            doubtful.push_back(position);
            // The photo recogniser reads the detector's own box, as it was trained.
            doubtfulCrops.push_back(stages_.detector.cropLine(picture, line));
        }
    }

    // Lines Tesseract doubts go once more through the recogniser trained on photos.
    if (!doubtful.empty()) {
        const PhotoScript script =
            photo == PhotoRereading::anyCharacters ? PhotoScript::any : tuning_.photoScript;
        auto rereadings = stages_.photoReader.readLines(doubtfulCrops, script);
        if (!rereadings.hasValue()) {
            return rereadings.error();
        }
        for (std::size_t index = 0; index < doubtful.size(); ++index) {
            TextCandidate& reread = rereadings.value()[index];
            if (reread.confidence >= tuning_.photoKeptFrom) {
                readings[doubtful[index]] = std::move(reread);
            }
        }
    }

    std::vector<TextObservation> observations;
    observations.reserve(order.size());
    for (std::size_t position = 0; position < order.size(); ++position) {
        // A line neither recogniser read stays without a candidate: no token, but the
        // automatic language reading learns that there was text the model could not read.
        std::vector<TextCandidate> candidates;
        if (readings[position]) {
            candidates.push_back(std::move(*readings[position]));
        }
        observations.push_back(TextObservation{
            .candidates = std::move(candidates),
            .box = normalizeTopLeftPixelBox(bounds[order[position]], picture.width, picture.height),
        });
    }
    return observations;
}

}  // namespace glyphscan
