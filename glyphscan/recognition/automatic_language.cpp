#include "glyphscan/recognition/automatic_language.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "glyphscan/recognition/greek_mu.h"
#include "glyphscan/recognition/language_evidence.h"
#include "glyphscan/recognition/line_engine.h"
#include "glyphscan/recognition/picture_crop.h"
#include "glyphscan/recognition/script_probe.h"
#include "glyphscan/recognition/unicode_scripts.h"
#include "glyphscan/recognition/unsure_readings.h"

namespace glyphscan {
namespace {

std::vector<TextObservation> inStoredPicture(std::vector<TextObservation> observations,
                                             QuarterTurn turn) {
    for (TextObservation& observation : observations) {
        observation.box = boxBeforeTurn(observation.box, turn);
    }
    return observations;
}

// The readings with each letter mu that a Greek model wrote as the micro sign mended.
std::vector<TextObservation> greekMuMended(std::vector<TextObservation> observations) {
    for (TextObservation& observation : observations) {
        for (TextCandidate& candidate : observation.candidates) {
            candidate.text = withGreekMu(candidate.text);
        }
    }
    return observations;
}

// A line read with this confidence or more by a model is taken for text it knows.
constexpr float kSureLineReading = 0.8f;

// Whether the lines' turns, set by a classifier and a recogniser trained on Latin and Chinese
// text, are left for the model to check: a model of another script, which they do not know.
bool turnsUnchecked(std::string_view model) {
    const std::string_view script = scriptOfModel(model);
    return script != "Latin" && script != "Han";
}

// Lines that stand on end, taller than this times their width: text stored sideways, which an
// engine may read line by line, but in the wrong order.
constexpr double kStandingLine = 1.5;

bool standsOnEnd(const TextObservation& observation, const Picture& picture) {
    return observation.box.height * picture.height >
           kStandingLine * observation.box.width * picture.width;
}

bool mostLinesStandOnEnd(const std::vector<TextObservation>& observations, const Picture& picture) {
    int standing = 0;
    int read = 0;
    for (const TextObservation& observation : observations) {
        if (observation.candidates.empty()) {
            continue;
        }
        ++read;
        if (standsOnEnd(observation, picture)) {
            ++standing;
        }
    }
    return standing * 2 > read;
}

// Whether most of the lines found, read or not, lie along the picture.
bool mostLinesFoundLieAlong(const std::vector<TextObservation>& observations,
                            const Picture& picture) {
    const auto lying =
        std::count_if(observations.begin(), observations.end(),
                      [&](const TextObservation& line) { return !standsOnEnd(line, picture); });
    return lying * 2 > static_cast<std::ptrdiff_t>(observations.size());
}

// Whether most lines stand on end, whichever of the `doubtful` lines (without a candidate until
// then) the photo recogniser reads: std::nullopt when that decides it. Each doubtful line it
// reads counts one more read line, and one more standing line where it stands.
std::optional<bool> mostLinesStandOnEndWhicheverRead(
    const std::vector<TextObservation>& observations, const std::vector<std::size_t>& doubtful,
    const Picture& picture) {
    int margin = 0;  // twice the standing lines less the read ones
    for (const TextObservation& observation : observations) {
        if (!observation.candidates.empty()) {
            margin += standsOnEnd(observation, picture) ? 1 : -1;
        }
    }
    int most = margin;
    int least = margin;
    for (const std::size_t position : doubtful) {
        if (standsOnEnd(observations[position], picture)) {
            ++most;
        } else {
            --least;
        }
    }
    if (least > 0) {
        return true;
    }
    if (most <= 0) {
        return false;
    }
    return std::nullopt;
}

// The whole picture as one line lying along it, read on the line path.
PictureLines oneLine(const Picture& picture) {
    const double width = picture.width;
    const double height = picture.height;
    return PictureLines{
        .lines = {DetectedLine{
            .corners = {PixelPoint{0, 0}, PixelPoint{width, 0}, PixelPoint{width, height},
                        PixelPoint{0, height}},
            .bounds = {.left = 0, .top = 0, .right = picture.width, .bottom = picture.height},
            .score = 1.0f}},
        .signals = {},
        .path = ReadingPath::lines,
        .asDetected = {}};
}

// The turn that sets the text upright, from the detection on the picture as stored and on the
// probe of its lines, where they lie along the picture: the surer of the two. The probe's
// lines are about 40 px high whatever the size they are stored at, where the detection on the
// picture finds too few characters or takes upside-down pages for upright ones (13 px Russian,
// Thai, Korean pages turned over). The probe tells upright from upside down only (its lines do
// not stand on end), and for the scripts the direction classifier knows counts only where it
// agrees with the classifier (street scenes' few words come out upside down on their probe at
// 0.46 to 0.66). A turn that no model then reads surely is checked once more (see recognize).
// Lines read lying along the picture are not text stored a quarter turned, whose lines stand
// on end: the picture's detection turns a photographed Korean picture of two lines a quarter.
QuarterTurn uprightTurn(const std::optional<OrientationAndScript>& picture,
                        const std::optional<OrientationAndScript>& probe, bool classifiedUpright,
                        bool linesLieAlong) {
    const bool pictureTrusted = picture && picture->orientationConfidence >= kTrustedOrientation;
    QuarterTurn turn =
        pictureTrusted ? quarterTurnClockwise(picture->uprightTurnDegrees) : QuarterTurn::none;
    if (linesLieAlong && (turn == QuarterTurn::quarter || turn == QuarterTurn::threeQuarters)) {
        turn = QuarterTurn::none;
    }
    if (!probe || probe->orientationConfidence < kTrustedOrientation ||
        (classifiedUpright && classifierKnows(probe->script))) {
        return turn;
    }
    const QuarterTurn probeTurn = quarterTurnClockwise(probe->uprightTurnDegrees);
    if ((probeTurn == QuarterTurn::none || probeTurn == QuarterTurn::half) &&
        (!pictureTrusted || probe->orientationConfidence > picture->orientationConfidence)) {
        turn = probeTurn;
    }
    return turn;
}

// Whether the lines as stored are read upright: the line engine turned none of them over and
// the English model reads them surely. The orientation detection turns upright pages of small
// Latin text over with confidence (13 and 20 px German, Dutch, Polish pages: 1.08). The line
// engine's direction classifier knows Latin and Chinese letters, not Hangul, Hebrew,
// Devanagari or Thai, which it leaves as they lie upside down; the English model reads
// those unsurely, and the detection's turn is taken.
bool readUpright(const Result<PictureLines, RecognitionError>& stored,
                 const ReadingSummary& english) {
    return linesFoundUpright(stored) && english.confidence >= kSureOnProbe &&
           english.unreadLines <= english.readLines;
}

// Whether a whole-page reading leaves out a line that `lines`, the same model's reading of the
// detected lines, read surely: no box of the page's holds that line's middle. Tesseract's page
// layout drops short lines beside long ones (a dialog's two-letter labels), which a count of
// characters does not show.
bool leavesOutALine(const std::vector<TextObservation>& page,
                    const std::vector<TextObservation>& lines) {
    const auto holdsText = [](const TextObservation& observation) {
        return !observation.candidates.empty() &&
               observation.candidates.front().text.find_first_not_of(" \t\n\r") !=
                   std::string::npos;
    };
    return std::any_of(lines.begin(), lines.end(), [&](const TextObservation& line) {
        if (!holdsText(line) || line.candidates.front().confidence < kSureLineReading) {
            return false;
        }
        const double x = line.box.x + line.box.width / 2;
        const double y = line.box.y + line.box.height / 2;
        return std::none_of(page.begin(), page.end(), [&](const TextObservation& read) {
            return holdsText(read) && x >= read.box.x && x <= read.box.x + read.box.width &&
                   y >= read.box.y && y <= read.box.y + read.box.height;
        });
    });
}

// Whether a reading by `model` loses text that the reading it would replace (by `keptModel`)
// holds: more than one line's worth of characters (the kept reading's mean a line), or, being
// that model's whole-page reading of its lines, a line they read surely (leavesOutALine).
// Confidence does not show lost text: on a photographed page Tesseract's page layout loses
// whole lines and reads the rest more surely (it keeps the accents that tight line crops cut
// off, and replaces the lines' reading only when it loses no line), and a picture turned by a
// wrong guess has a few characters read surely where it reads dozens as stored.
bool losesText(const ReadingModel& model, const std::vector<TextObservation>& reading,
               const ReadingSummary& summary, std::string_view keptModel,
               const std::vector<TextObservation>& kept, const ReadingSummary& keptSummary) {
    if (keptSummary.readLines > 0 &&
        summary.characters <
            keptSummary.characters - keptSummary.characters / keptSummary.readLines) {
        return true;
    }
    return model.wholePage && model.name == keptModel && leavesOutALine(reading, kept);
}

// Around a doubtful line the crop keeps a quarter of the line's height on every side.
constexpr double kLineMargin = 0.25;
// A line's reading by another script's model replaces the English one only when it is sure
// (kSureLineReading) and mostly in that script.

}  // namespace

AutomaticLanguageRecognizer::AutomaticLanguageRecognizer(ModelRecognizer& reader,
                                                         OrientationScriptDetector& detector,
                                                         PhotoLineReader& photoReader,
                                                         TextLanguageIdentifier& languageIdentifier,
                                                         std::set<std::string> installedModels)
    : reader_(reader),
      detector_(detector),
      photoReader_(photoReader),
      languageIdentifier_(languageIdentifier),
      installedModels_(std::move(installedModels)) {}

Result<std::vector<TextObservation>, RecognitionError> AutomaticLanguageRecognizer::recognize(
    const Picture& picture, const RecognitionSettings& settings) {
    PictureToRead stored = withLines(picture, settings);
    auto first = readFirst(stored, settings);
    if (!first.hasValue()) {
        return first.error();
    }
    Reading best = std::move(first.value());
    if (settings.languageDetection != LanguageDetection::automatic) {
        if (std::optional<RecognitionError> failure = finish(best)) {
            return *failure;
        }
        return keptWhereNoneIsSure(std::move(best.observations));
    }
    std::optional<Picture> upright;
    std::optional<PictureToRead> turned;
    // The photo recogniser's lines count no words: whether the reading stands is told by the
    // lines left to it as well before as after it reads them (see baseReadingStands).
    const bool stands = baseReadingStands(best.summary);
    std::optional<bool> standing =
        best.left
            ? mostLinesStandOnEndWhicheverRead(best.observations, best.left->doubtful, picture)
            : std::optional(mostLinesStandOnEnd(best.observations, picture));
    if (!standing) {
        if (std::optional<RecognitionError> failure = finish(best)) {
            return *failure;
        }
        standing = mostLinesStandOnEnd(best.observations, picture);
    }
    // An English reading that does not stand, of lines the line engine found upright, in a
    // Latin language the identifier is sure of is that language's text: another alphabet read
    // as Latin letters makes no words of any language. It is read in its language
    // (readInItsLanguage) without the orientation and script detections, which would only
    // name the Latin script. Lines the engine turned over may lie on a page stored upside
    // down, which the detections turn whole.
    const bool latinLanguage = !stands && !*standing && linesFoundUpright(stored.lines) &&
                               otherLatinLanguageModel(best).has_value();
    if ((!stands || *standing) && !latinLanguage) {
        // The orientation from the picture as stored and from its lines, enlarged; the script
        // from its lines.
        const std::optional<OrientationAndScript> detected = detector_.detect(picture);
        // The probe of the lines as stored, where they lie along the picture: their script,
        // and whether they are upside down.
        ProbeLines storedSample;
        std::optional<Picture> storedProbe;
        std::optional<OrientationAndScript> storedScript;
        if (!*standing) {
            storedSample = probeLinesOf(stored);
            storedProbe = stackedProbe(stored.picture, storedSample.lines);
            storedScript = storedProbe ? detectOnProbe(*storedProbe, storedSample) : std::nullopt;
        }
        QuarterTurn turn = uprightTurn(detected, storedScript, linesFoundUpright(stored.lines),
                                       mostLinesFoundLieAlong(best.observations, picture));
        // Whether lines the engine found upright read so is told once the photo recogniser has
        // read the lines left to it: on street scenes most lines are left to it.
        if (turn == QuarterTurn::half && linesFoundUpright(stored.lines) && best.left) {
            if (std::optional<RecognitionError> failure = finish(best)) {
                return *failure;
            }
        }
        if (turn == QuarterTurn::half && readUpright(stored.lines, best.summary)) {
            turn = QuarterTurn::none;
        }
        if (turn != QuarterTurn::none) {
            upright = turnPicture(picture, turn);
            turned.emplace(withLines(*upright, settings));
        }
        // Standing lines in a reading that stands, on a picture found upright: narrow table
        // cells or a column of single letters, not text stored sideways.
        if (turn != QuarterTurn::none || !stands) {
            PictureToRead* toRead = turned ? &*turned : &stored;
            const bool asStored = !turned && !*standing;
            ProbeLines turnedSample;
            if (!asStored) {
                turnedSample = probeLinesOf(*toRead);
            }
            ProbeLines* sample = asStored ? &storedSample : &turnedSample;
            const std::optional<Picture> probe =
                asStored ? storedProbe : stackedProbe(toRead->picture, sample->lines);
            std::optional<OrientationAndScript> script = asStored ? storedScript
                                                         : probe  ? detectOnProbe(*probe, *sample)
                                                                  : std::nullopt;
            // A probe's detection that names the script the picture's names surely, only
            // unsurely, agrees with it: the picture's confidence stands (a photographed Russian
            // picture, Cyrillic at 8.33 on the picture and 0.00 on its probe).
            if (!script || (script->scriptConfidence < kTrustedScript && detected &&
                            detected->scriptConfidence >= kTrustedScript &&
                            detected->script == script->script)) {
                script = detected;
            }
            auto choice = scriptModelOnProbe(probe, *sample, script, settings, best);
            if (!choice.hasValue()) {
                return choice.error();
            }
            // Every model reads the probe of a picture turned over unsurely: the probe of the
            // lines as stored is read too, and where a model reads it surely, the detections
            // took an upright picture for one upside down (a Korean page in Nanum Gothic).
            if (turn == QuarterTurn::half && storedProbe && choice.value().confidence &&
                *choice.value().confidence < kSureOnProbe) {
                auto storedChoice =
                    scriptModelOnProbe(storedProbe, storedSample, storedScript, settings, best);
                if (!storedChoice.hasValue()) {
                    return storedChoice.error();
                }
                if (storedChoice.value().model && storedChoice.value().confidence &&
                    *storedChoice.value().confidence >= kSureOnProbe) {
                    turn = QuarterTurn::none;
                    toRead = &stored;
                    sample = &storedSample;
                    choice = std::move(storedChoice);
                }
            } else if (turn == QuarterTurn::none && asStored && storedProbe &&
                       choice.value().confidence && *choice.value().confidence < kSureOnProbe) {
                // Every model reads the probe of the lines as stored unsurely, and neither
                // detection found the picture upside down: where a model reads the probe turned
                // over surely, the picture is read turned over (a photographed Ukrainian page
                // stored upside down, whose probe both detections take for upright).
                if (std::optional<ProbeChoice> turnedChoice =
                        sureOnProbeTurnedOver(*storedProbe, stored.lines, settings)) {
                    turn = QuarterTurn::half;
                    upright = turnPicture(picture, turn);
                    turned.emplace(withLines(*upright, settings));
                    toRead = &*turned;
                    turnedSample = probeLinesOf(*toRead);
                    sample = &turnedSample;
                    choice = std::move(*turnedChoice);
                }
            }
            std::optional<ReadingModel> scriptModel = choice.value().model;
            if (scriptModel && scriptOfModel(scriptModel->name) == "Han") {
                scriptModel = hanVariant(*sample, *scriptModel);
            }
            if (scriptModel && scriptOfModel(scriptModel->name) == "Latin") {
                if (std::optional<RecognitionError> failure = finish(best)) {
                    return *failure;
                }
                scriptModel = latinLanguageModel(best, *scriptModel);
            }
            auto again = readAgain(*toRead, settings, std::move(best), turn, scriptModel);
            if (!again.hasValue()) {
                return again.error();
            }
            best = std::move(again.value());
        }
        if (best.turn == QuarterTurn::none) {
            turned.reset();
            upright.reset();
        }
    }
    auto inLanguage = readInItsLanguage(turned ? *turned : stored, settings, std::move(best));
    if (!inLanguage.hasValue()) {
        return inLanguage.error();
    }
    best = std::move(inLanguage.value());
    if (scriptOfModel(best.model) == "Latin") {
        const PictureToRead& readFrom = turned ? *turned : stored;
        rereadLinesOfOtherScripts(readFrom.picture, settings, best.observations,
                                  linesFoundUpright(readFrom.lines));
    }
    return inStoredPicture(greekMuMended(keptWhereNoneIsSure(std::move(best.observations))),
                           best.turn);
}

AutomaticLanguageRecognizer::PictureToRead AutomaticLanguageRecognizer::withLines(
    const Picture& picture, const RecognitionSettings& settings) {
    return PictureToRead{
        .picture = picture, .lines = reader_.detect(picture, settings), .pages = {}};
}

Result<AutomaticLanguageRecognizer::Reading, RecognitionError>
AutomaticLanguageRecognizer::readFirst(PictureToRead& target, const RecognitionSettings& settings) {
    const ReadingModel base = readingModel(kBaseModel);
    Reading reading{.model = std::string(kBaseModel)};
    if (!target.lines.hasValue() || target.lines.value().path == ReadingPath::page) {
        auto whole = read(target, settings, base);
        if (!whole.hasValue()) {
            return whole.error();
        }
        reading.observations = std::move(whole.value());
        reading.summary = summarizeReading(reading.observations);
        // The page reader's layout finds no text on some photos of print (posters side by
        // side) where the detector found lines: those are read one by one instead, with
        // every later model.
        if (reading.summary.characters > 0 || !target.lines.hasValue() ||
            target.lines.value().lines.empty()) {
            return reading;
        }
        target.lines = reader_.alongLines(target.picture, std::move(target.lines.value()));
        if (!target.lines.hasValue()) {
            return target.lines.error();
        }
    }
    auto first = reader_.readLinesFirst(target.picture, target.lines.value(), settings, base);
    if (!first.hasValue()) {
        return first.error();
    }
    reading.observations = std::move(first.value().observations);
    if (!first.value().doubtful.empty()) {
        reading.left = std::move(first.value());
        reading.picture = &target.picture;
        reading.lines = &target.lines.value();
    }
    reading.summary = summarizeReading(reading.observations);
    return reading;
}

std::optional<RecognitionError> AutomaticLanguageRecognizer::finish(Reading& reading) {
    if (!reading.left) {
        return std::nullopt;
    }
    LineReading left = std::move(*reading.left);
    reading.left.reset();
    left.observations = std::move(reading.observations);
    auto reread = reader_.rereadDoubtful(*reading.picture, *reading.lines, std::move(left));
    if (!reread.hasValue()) {
        return reread.error();
    }
    reading.observations = std::move(reread.value());
    reading.summary = summarizeReading(reading.observations);
    return std::nullopt;
}

Result<std::vector<TextObservation>, RecognitionError> AutomaticLanguageRecognizer::read(
    PictureToRead& target, const RecognitionSettings& settings, const ReadingModel& model) {
    if (!model.wholePage) {
        if (!target.lines.hasValue()) {
            return target.lines.error();
        }
        if (target.lines.value().path == ReadingPath::lines) {
            auto upright = reader_.readLines(target.picture, target.lines.value(), settings, model);
            if (!upright.hasValue() || target.lines.value().asDetected.empty() ||
                !turnsUnchecked(model.name)) {
                return upright;
            }
            // The model of the script checks the turns: its reading of the lines as they
            // were found replaces the upright one when it reads better.
            PictureLines asDetected = target.lines.value();
            asDetected.lines = std::move(asDetected.asDetected);
            asDetected.asDetected.clear();
            auto found = reader_.readLines(target.picture, asDetected, settings, model);
            if (found.hasValue() &&
                readsBetter(summarizeReading(found.value()), summarizeReading(upright.value()))) {
                return found;
            }
            return upright;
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

std::optional<ReadingModel> AutomaticLanguageRecognizer::otherLatinLanguageModel(
    const Reading& english) {
    const std::optional<IdentifiedLanguage> language =
        languageIdentifier_.identify(joinedCandidate(english.observations).text);
    if (!language || !language->reliable) {
        return std::nullopt;
    }
    std::optional<ReadingModel> model = installedModelForLanguage(language->code, installedModels_);
    if (!model || model->name == kBaseModel || scriptOfModel(model->name) != "Latin") {
        return std::nullopt;
    }
    return model;
}

ReadingModel AutomaticLanguageRecognizer::latinLanguageModel(const Reading& english,
                                                             const ReadingModel& chosen) {
    if (english.model != kBaseModel) {
        return chosen;
    }
    return otherLatinLanguageModel(english).value_or(chosen);
}

Result<AutomaticLanguageRecognizer::Reading, RecognitionError>
AutomaticLanguageRecognizer::readAgain(PictureToRead& upright, const RecognitionSettings& settings,
                                       Reading best, QuarterTurn turn,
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
    bool chineseTried = false;
    for (std::size_t index = 0; index < tries.size(); ++index) {
        const ReadingModel model = tries[index];
        // A model that fails to load or read leaves the reading there is: never a failure.
        auto again = read(upright, settings, model);
        if (!again.hasValue()) {
            continue;
        }
        // A Japanese reading of Chinese is read again by the Chinese model instead.
        if (const std::optional<ReadingModel> chinese =
                chineseReadAsJapanese(model, again.value(), installedModels_)) {
            if (!chineseTried) {
                chineseTried = true;
                tries.push_back(*chinese);
                ReadingModel chinesePage = *chinese;
                chinesePage.wholePage = true;
                tries.push_back(chinesePage);
            }
            continue;
        }
        const ReadingSummary summary = summarizeReading(again.value());
        Reading reading{.observations = std::move(again.value()),
                        .summary = summary,
                        .turn = turn,
                        .model = model.name};
        // An upright English reading settles it only when it found text: a turn that leaves
        // nothing to read was a wrong guess.
        const bool settled =
            model == base && reading.summary.characters > 0 && baseReadingStands(reading.summary);
        // A reading better than any the photo recogniser can make of the lines left to it
        // replaces the English reading unfinished.
        if (!settled && best.left && !readsBetterThanAnyRereading(reading.summary, best.summary)) {
            if (std::optional<RecognitionError> failure = finish(best)) {
                return *failure;
            }
        }
        // The Latin script's data is read for the letters the English model lacks: its reading
        // of the English model's reading without one holds nothing that one could not, and its
        // dictionary of every Latin language finds words in junk (a street sign's "TOPSHOP"
        // read as "HP").
        const bool lettersOfEnglish = model.name == kLatinScriptData && best.model == kBaseModel &&
                                      !holdsBeyondAscii(joinedCandidate(reading.observations).text);
        if (settled || (!lettersOfEnglish && readsBetter(reading.summary, best.summary) &&
                        !losesText(model, reading.observations, reading.summary, best.model,
                                   best.observations, best.summary))) {
            best = std::move(reading);
        }
        if (settled) {
            break;
        }
    }
    return best;
}

Result<AutomaticLanguageRecognizer::Reading, RecognitionError>
AutomaticLanguageRecognizer::readInItsLanguage(PictureToRead& target,
                                               const RecognitionSettings& settings, Reading best) {
    // The language is told from the lines the English model read itself, where they tell it:
    // the photo recogniser knows no words and runs them together without their accents
    // ("cunkukoprudekitrafik" for "çünkü köprüdeki trafik"), which makes a Turkish reading
    // no language's. The whole reading tells it where those lines do not.
    std::optional<IdentifiedLanguage> language;
    if (best.left && best.summary.characters > 0) {
        language = languageIdentifier_.identify(joinedCandidate(best.observations).text);
    }
    if (std::optional<RecognitionError> failure = finish(best)) {
        return *failure;
    }
    if (!language || !language->reliable) {
        language = languageIdentifier_.identify(joinedCandidate(best.observations).text);
    }
    if (!language || !language->reliable) {
        return best;
    }
    const std::optional<ReadingModel> model =
        installedModelForLanguage(language->code, installedModels_);
    // Only the English model lacks letters of the other languages of its script: a script
    // model's reading keeps them. The language's model reads the script the picture was read
    // in, or the identifier mistook a reading of another script for words.
    if (best.model != kBaseModel || !model || model->name == best.model ||
        scriptOfModel(model->name) != scriptOfModel(best.model)) {
        return best;
    }
    ReadingModel wholePage = *model;
    wholePage.wholePage = true;
    std::optional<Reading> inLanguage;
    for (const ReadingModel& reading : {*model, wholePage}) {
        auto again = read(target, settings, reading);
        if (!again.hasValue()) {
            continue;
        }
        const ReadingSummary summary = summarizeReading(again.value());
        // The language's model knows the words and the letters: its reading reads better
        // (see readsBetter), or is still surely of the language (Vietnamese syllables count
        // as few dictionary words) and read as surely as a model reads a script it knows.
        // Junk read from a photo whose few words misled the identifier is neither: a sign's
        // brand name in another language names that language, and its model reads the
        // sign's other lines as junk of it. Neither replaces a reading that holds more text.
        const Reading& kept = inLanguage ? *inLanguage : best;
        const std::optional<IdentifiedLanguage> identifiedAgain =
            languageIdentifier_.identify(joinedCandidate(again.value()).text);
        const bool stillTheLanguage = !inLanguage && identifiedAgain && identifiedAgain->reliable &&
                                      identifiedAgain->code == language->code &&
                                      summary.confidence >= kSureOnProbe;
        if (summary.characters > 0 && (readsBetter(summary, kept.summary) || stillTheLanguage) &&
            !losesText(reading, again.value(), summary, kept.model, kept.observations,
                       kept.summary)) {
            inLanguage = Reading{.observations = std::move(again.value()),
                                 .summary = summary,
                                 .turn = best.turn,
                                 .model = reading.name};
        }
    }
    if (inLanguage) {
        return std::move(*inLanguage);
    }
    return best;
}

void AutomaticLanguageRecognizer::rereadLinesOfOtherScripts(
    const Picture& picture, const RecognitionSettings& settings,
    std::vector<TextObservation>& observations, bool linesUpright) {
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
        const PixelBox whole{.left = 0, .top = 0, .right = crop.width, .bottom = crop.height};
        const std::optional<Picture> probe = scriptProbe(crop, std::span(&whole, 1));
        const std::optional<OrientationAndScript> detected =
            probe ? detector_.detect(*probe) : std::nullopt;
        // Latin lines keep the English reading: the Latin model costs more to load than a
        // whole English page takes to read.
        if (!detected || detected->scriptConfidence < kTrustedScript ||
            detected->script == "Latin" || detected->script == "Fraktur") {
            continue;
        }
        // On one line the detection confuses Chinese, Japanese and Korean as it does on a
        // picture's probe: their models are compared, as there (see bestOnProbe). The crop is
        // read as it is stored: enlarged, Latin capitals read as Greek surely ("ΤΑΜΑΝ ΠΑΥΑ").
        // Where the picture's lines lie upright in it, the crop is read whole, as the one line
        // it is: its lines detected again cut a mixed page's Chinese line short and lost its
        // Greek line. Where the line engine turned lines over, the crop's own lines are
        // detected and set upright.
        const PictureLines asOneLine = oneLine(crop);
        std::optional<PictureToRead> cropToRead;
        if (!linesUpright) {
            cropToRead.emplace(withLines(crop, settings));
        }
        std::vector<std::pair<std::string, TextCandidate>> readings;  // by model
        bool japanese = false;
        for (const ReadingModel& model : scriptCandidates(detected->script, installedModels_)) {
            // A script's own data reads the line where its main language's did not surely.
            const bool readSurely =
                std::any_of(readings.begin(), readings.end(), [&](const auto& reading) {
                    return scriptOfModel(reading.first) == scriptOfModel(model.name) &&
                           reading.second.confidence >= kSureLineReading;
                });
            if (model.name == kBaseModel || readSurely) {
                continue;
            }
            auto again = cropToRead ? read(*cropToRead, settings, model)
                                    : reader_.readLines(crop, asOneLine, settings, model);
            if (!again.hasValue()) {
                continue;
            }
            TextCandidate joined = joinedCandidate(again.value());
            if (isJapaneseModel(model.name)) {
                const ScriptCounts counts = countScripts(joined.text);
                if (hanWithoutKana(counts) && installedModelForScript("Han", installedModels_)) {
                    continue;
                }
                japanese =
                    japanese || (writtenInKana(counts) && joined.confidence >= kSureLineReading);
            }
            if (!joined.text.empty()) {
                readings.emplace_back(model.name, std::move(joined));
            }
        }
        // A sure Japanese reading written in kana is Japanese: the Chinese models know hardly
        // any kana, and read such a line more surely for leaving them out ("の森上春树" for
        // "ノルウェイの森 村上春樹"). An unsure one leaves the Chinese readings compared.
        std::optional<TextCandidate> best;
        std::string bestModel;
        for (const auto& [model, joined] : readings) {
            if (japanese && scriptOfModel(model) == "Han") {
                continue;
            }
            if (!best || joined.confidence > best->confidence) {
                best = joined;
                bestModel = model;
            }
        }
        if (!best) {
            continue;
        }
        // The model for the language the identifier names on the reading (see
        // modelForIdentifiedLanguage) reads the line, unless it has; its reading replaces the
        // other where it reads the line at least as surely.
        const ReadingModel inItsLanguage = modelForIdentifiedLanguage(
            readingModel(bestModel), languageIdentifier_.identify(best->text), installedModels_);
        if (inItsLanguage.name != bestModel) {
            std::optional<TextCandidate> byLanguage;
            const auto made = std::find_if(readings.begin(), readings.end(), [&](const auto& each) {
                return each.first == inItsLanguage.name;
            });
            if (made != readings.end()) {
                byLanguage = made->second;
            } else if (auto again =
                           cropToRead ? read(*cropToRead, settings, inItsLanguage)
                                      : reader_.readLines(crop, asOneLine, settings, inItsLanguage);
                       again.hasValue()) {
                byLanguage = joinedCandidate(again.value());
            }
            if (byLanguage && !byLanguage->text.empty() &&
                byLanguage->confidence >= best->confidence) {
                best = std::move(byLanguage);
            }
        }
        TextCandidate joined = std::move(*best);
        const ReadingSummary reread =
            summarizeReading({TextObservation{.candidates = {joined}, .box = observation.box}});
        if (joined.confidence >= kSureLineReading && mostlyBeyondAscii(joined.text) &&
            readsBetter(reread, line)) {
            observation.candidates = {std::move(joined)};
        }
    }
}

}  // namespace glyphscan
