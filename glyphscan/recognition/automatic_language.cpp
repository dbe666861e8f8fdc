#include "glyphscan/recognition/automatic_language.h"

#include <string_view>
#include <utility>

#include "glyphscan/recognition/picture_crop.h"

namespace glyphscan {
namespace {

std::vector<TextObservation> inStoredPicture(std::vector<TextObservation> observations,
                                             QuarterTurn turn) {
    for (TextObservation& observation : observations) {
        observation.box = boxBeforeTurn(observation.box, turn);
    }
    return observations;
}

std::string_view withoutSpaceAround(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\r\f\v";
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// A doubtful line's crop is read as a little page: one candidate of all its text.
TextCandidate joinedCandidate(const std::vector<TextObservation>& observations) {
    TextCandidate joined;
    double weighted = 0.0;
    for (const TextObservation& observation : observations) {
        if (observation.candidates.empty()) {
            continue;
        }
        const TextCandidate& best = observation.candidates.front();
        const std::string_view text = withoutSpaceAround(best.text);
        if (text.empty()) {
            continue;
        }
        if (!joined.text.empty()) {
            joined.text += ' ';
        }
        joined.text += text;
        joined.letterWords += best.letterWords;
        joined.dictionaryWords += best.dictionaryWords;
        joined.sureDictionaryWords += best.sureDictionaryWords;
        weighted += best.confidence * static_cast<double>(best.text.size());
    }
    if (!joined.text.empty()) {
        joined.confidence = static_cast<float>(weighted / static_cast<double>(joined.text.size()));
    }
    return joined;
}

// Lines that stand on end, taller than this times their width: text stored sideways, which an
// engine may read line by line, but in the wrong order.
constexpr double kStandingLine = 1.5;

bool mostLinesStandOnEnd(const std::vector<TextObservation>& observations, const Picture& picture) {
    int standing = 0;
    int read = 0;
    for (const TextObservation& observation : observations) {
        if (observation.candidates.empty()) {
            continue;
        }
        ++read;
        if (observation.box.height * picture.height >
            kStandingLine * observation.box.width * picture.width) {
            ++standing;
        }
    }
    return standing * 2 > read;
}

// Around a doubtful line the crop keeps a quarter of the line's height on every side.
constexpr double kLineMargin = 0.25;
// A line's reading by another script's model replaces the English one only when it is sure
// and mostly in that script.
constexpr float kSureLineReading = 0.8f;

}  // namespace

AutomaticLanguageRecognizer::AutomaticLanguageRecognizer(ModelRecognizer& reader,
                                                         OrientationScriptDetector& detector,
                                                         std::set<std::string> installedModels)
    : reader_(reader), detector_(detector), installedModels_(std::move(installedModels)) {}

Result<std::vector<TextObservation>, RecognitionError> AutomaticLanguageRecognizer::recognize(
    const Picture& picture, const RecognitionSettings& settings) {
    const ReadingModel base = readingModel(kBaseModel);
    PictureToRead stored = withLines(picture, settings);
    auto first = read(stored, settings, base);
    if (!first.hasValue() || settings.languageDetection != LanguageDetection::automatic) {
        return first;
    }
    const ReadingSummary firstSummary = summarizeReading(first.value());
    Reading best{.observations = std::move(first.value()), .summary = firstSummary};
    std::optional<Picture> upright;
    const bool stands = baseReadingStands(best.summary);
    if (!stands || mostLinesStandOnEnd(best.observations, picture)) {
        if (const std::optional<OrientationAndScript> detected = detector_.detect(picture)) {
            const QuarterTurn turn = detected->orientationConfidence >= kTrustedOrientation
                                         ? quarterTurnClockwise(detected->uprightTurnDegrees)
                                         : QuarterTurn::none;
            const std::optional<ReadingModel> scriptModel =
                detected->scriptConfidence >= kTrustedScript
                    ? installedModelForScript(detected->script, installedModels_)
                    : std::nullopt;
            // Standing lines in a reading that stands, on a picture found upright: narrow
            // table cells or a column of single letters, not text stored sideways.
            if (turn == QuarterTurn::none && !stands) {
                best = readAgain(stored, settings, std::move(best), turn, scriptModel);
            } else if (turn != QuarterTurn::none) {
                upright = turnPicture(picture, turn);
                PictureToRead turned = withLines(*upright, settings);
                best = readAgain(turned, settings, std::move(best), turn, scriptModel);
            }
            if (best.turn == QuarterTurn::none) {
                upright.reset();
            }
        }
    }
    if (best.byBaseModel) {
        rereadLinesOfOtherScripts(upright ? *upright : picture, settings, best.observations);
    }
    return inStoredPicture(std::move(best.observations), best.turn);
}

AutomaticLanguageRecognizer::PictureToRead AutomaticLanguageRecognizer::withLines(
    const Picture& picture, const RecognitionSettings& settings) {
    return PictureToRead{
        .picture = picture, .lines = reader_.detect(picture, settings), .pages = {}};
}

Result<std::vector<TextObservation>, RecognitionError> AutomaticLanguageRecognizer::read(
    PictureToRead& target, const RecognitionSettings& settings, const ReadingModel& model) {
    if (!model.wholePage) {
        if (!target.lines.hasValue()) {
            return target.lines.error();
        }
        if (target.lines.value().path == ReadingPath::lines) {
            return reader_.readLines(target.picture, target.lines.value(), settings, model);
        }
    }
    const ReadingRequest request = readingRequest(model, settings);
    for (const PageReading& page : target.pages) {
        if (page.request == request) {
            return page.observations;
        }
    }
    auto page = reader_.readPage(target.picture, request);
    if (page.hasValue()) {
        target.pages.push_back(PageReading{.request = request, .observations = page.value()});
    }
    return page;
}

AutomaticLanguageRecognizer::Reading AutomaticLanguageRecognizer::readAgain(
    PictureToRead& upright, const RecognitionSettings& settings, Reading best, QuarterTurn turn,
    const std::optional<ReadingModel>& scriptModel) {
    const ReadingModel base = readingModel(kBaseModel);
    std::vector<ReadingModel> tries;
    if (turn != QuarterTurn::none) {
        tries.push_back(base);
    }
    if (scriptModel && *scriptModel != base) {
        // Both ways of finding the lines: the engine's own choice, and the page reader's own
        // layout, which keeps the accents and marks above the letters that tight line crops
        // cut off.
        tries.push_back(*scriptModel);
        ReadingModel wholePage = *scriptModel;
        wholePage.wholePage = true;
        tries.push_back(wholePage);
    }
    for (const ReadingModel& model : tries) {
        // A model that fails to load or read leaves the reading there is: never a failure.
        auto again = read(upright, settings, model);
        if (!again.hasValue()) {
            continue;
        }
        const ReadingSummary summary = summarizeReading(again.value());
        Reading reading{.observations = std::move(again.value()),
                        .summary = summary,
                        .turn = turn,
                        .byBaseModel = model == base};
        // An upright English reading settles it only when it found text: a turn that leaves
        // nothing to read was a wrong guess.
        const bool settled = reading.byBaseModel && reading.summary.characters > 0 &&
                             baseReadingStands(reading.summary);
        if (settled || readsBetter(reading.summary, best.summary)) {
            best = std::move(reading);
        }
        if (settled) {
            break;
        }
    }
    return best;
}

void AutomaticLanguageRecognizer::rereadLinesOfOtherScripts(
    const Picture& picture, const RecognitionSettings& settings,
    std::vector<TextObservation>& observations) {
    for (TextObservation& observation : observations) {
        // A line the engine could not read at all is in doubt too. One the English model reads
        // as figures and signs (dates, prices, codes, addresses) is Latin text: there the
        // orientation detector's guess at the script of a few shapes is mostly wrong, and each
        // wrong guess loads and runs another model for nothing.
        const ReadingSummary line = summarizeReading({observation});
        if (!observation.candidates.empty() &&
            (!lineInDoubt(line) || readsAsFigures(observation.candidates.front().text))) {
            continue;
        }
        const std::optional<PixelBox> around =
            pixelBoxAround(observation.box, picture.width, picture.height, kLineMargin);
        if (!around) {
            continue;
        }
        const Picture crop = cropPicture(picture, *around);
        const std::optional<OrientationAndScript> detected = detector_.detect(crop);
        // Latin lines keep the English reading: the Latin model costs more to load than a
        // whole English page takes to read.
        if (!detected || detected->scriptConfidence < kTrustedScript ||
            detected->script == "Latin" || detected->script == "Fraktur") {
            continue;
        }
        const std::optional<ReadingModel> model =
            installedModelForScript(detected->script, installedModels_);
        if (!model || model->name == kBaseModel) {
            continue;
        }
        PictureToRead cropToRead = withLines(crop, settings);
        auto again = read(cropToRead, settings, *model);
        if (!again.hasValue()) {
            continue;
        }
        TextCandidate joined = joinedCandidate(again.value());
        const ReadingSummary reread =
            summarizeReading({TextObservation{.candidates = {joined}, .box = observation.box}});
        if (joined.confidence >= kSureLineReading && mostlyBeyondAscii(joined.text) &&
            readsBetter(reread, line)) {
            observation.candidates = {std::move(joined)};
        }
    }
}

}  // namespace glyphscan
