// The automatic language reading's choice of a script model on the probe of a picture's lines.
#include "glyphscan/recognition/automatic_language.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "glyphscan/recognition/language_evidence.h"
#include "glyphscan/recognition/line_engine.h"
#include "glyphscan/recognition/picture_crop.h"
#include "glyphscan/recognition/script_probe.h"
#include "glyphscan/recognition/unicode_scripts.h"

namespace glyphscan {
namespace {

// A line the photo recogniser reads this surely is text in letters it knows: as sure as the
// line engine keeps its reading.
constexpr float kSurePhotoLine = kPhotoKeptFrom;

// The alphabets whose letters look like Latin ones: read by a model that knows only Latin
// letters, their text comes out in Latin letters.
bool looksLikeLatin(std::string_view script) {
    return script == "Latin" || script == "Cyrillic" || script == "Greek";
}

}  // namespace

std::optional<OrientationAndScript> AutomaticLanguageRecognizer::detectOnProbe(const Picture& probe,
                                                                               ProbeLines& sample) {
    std::optional<OrientationAndScript> detected = detector_.detect(probe);
    if (detected) {
        return detected;
    }
    const std::optional<Picture>& even = evenProbeOf(probe, sample);
    return even ? detector_.detect(*even) : std::nullopt;
}

std::optional<AutomaticLanguageRecognizer::ProbeChoice>
AutomaticLanguageRecognizer::sureOnProbeTurnedOver(
    const Picture& storedProbe, const Result<PictureLines, RecognitionError>& lines,
    const RecognitionSettings& settings) {
    const Picture turnedOverProbe = turnPicture(storedProbe, QuarterTurn::half);
    const std::optional<OrientationAndScript> script = detector_.detect(turnedOverProbe);
    std::vector<ReadingModel> candidates;
    if (script && script->scriptConfidence >= kTrustedScript &&
        !(linesFoundUpright(lines) && classifierKnows(script->script))) {
        candidates = scriptCandidates(script->script, installedModels_);
    } else if (lines.hasValue() && lines.value().turnsDoubted) {
        // The direction classifier found lines upside down that the recogniser read no better
        // turned over: of a script neither knows, every such script's model is compared.
        for (ReadingModel& model : scriptCandidates("", installedModels_)) {
            if (!classifierKnows(scriptOfModel(model.name))) {
                candidates.push_back(std::move(model));
            }
        }
    }
    if (candidates.empty()) {
        return std::nullopt;
    }
    ProbeLines noLines;
    ProbeChoice choice = bestOnProbe(turnedOverProbe, noLines, settings, std::move(candidates),
                                     LatinDoubt::none, nullptr, Widening::none);
    if (!choice.model || !choice.confidence || *choice.confidence < kSureOnProbe) {
        return std::nullopt;
    }
    return choice;
}

Result<AutomaticLanguageRecognizer::ProbeChoice, RecognitionError>
AutomaticLanguageRecognizer::scriptModelOnProbe(const std::optional<Picture>& probe,
                                                ProbeLines& sample,
                                                const std::optional<OrientationAndScript>& script,
                                                const RecognitionSettings& settings,
                                                Reading& english) {
    // An unsure guess is acted on where the English model read nothing: the installed
    // script models are compared on the probe instead. A picture with text does not
    // come out empty for want of a sure guess; a photo with a little English is not
    // read by ten models.
    const bool sure = script && script->scriptConfidence >= kTrustedScript;
    std::vector<ReadingModel> candidates;
    if (sure) {
        candidates = scriptCandidates(script->script, installedModels_);
        // A script none of whose models is installed is as good as no guess, and
        // often a wrong one (Greek in Noto Sans 13 px taken for Bengali).
        if (candidates.empty()) {
            candidates = scriptCandidates("", installedModels_);
        }
    } else {
        // Whether the English model read nothing, the photo recogniser included.
        if (english.left && english.summary.characters == 0) {
            if (std::optional<RecognitionError> failure = finish(english)) {
                return *failure;
            }
        }
        if (english.summary.characters == 0) {
            candidates = scriptCandidates("", installedModels_);
            // The unsure guess's model first: the first model that reads the probe surely ends
            // the comparison, and the guess is more often right than not (a photographed Thai
            // page's probe, named Thai at confidence 0.00, is read by its model at 0.89).
            if (script) {
                if (const std::optional<ReadingModel> guessed =
                        installedModelForScript(script->script, installedModels_)) {
                    std::stable_partition(
                        candidates.begin(), candidates.end(),
                        [&](const ReadingModel& model) { return model == *guessed; });
                }
            }
        }
    }
    // A Latin guess is in doubt where the English reading, finished, is unsure, leaves most
    // lines unread or holds no word the English model read (all of it figures or the photo
    // recogniser's, whose lines count no words, and which reads Cyrillic and Greek letters
    // surely as the Latin ones they look like: a photographed two-line Russian picture at
    // 0.80), and is in no language: the letters of another alphabet read as Latin ones; where
    // it read nothing at all, those of any script. A reading without a word the English model
    // read is in no language whatever the identifier names it: the photo recogniser runs a
    // line's letters together, and a photographed Russian picture's were taken for Malagasy.
    LatinDoubt latinDoubt = LatinDoubt::none;
    if (probe && candidates.size() == 1 && scriptOfModel(candidates.front().name) == "Latin") {
        if (std::optional<RecognitionError> failure = finish(english)) {
            return *failure;
        }
        bool inDoubt = english.summary.letterWords == 0;
        if (!inDoubt && (english.summary.confidence < kSureOnProbe ||
                         english.summary.unreadLines > english.summary.readLines)) {
            const std::optional<IdentifiedLanguage> language =
                languageIdentifier_.identify(joinedCandidate(english.observations).text);
            inDoubt = !(language && language->reliable);
        }
        if (inDoubt) {
            latinDoubt =
                english.summary.characters == 0 ? LatinDoubt::anyScript : LatinDoubt::lookAlikes;
        }
    }
    if (!probe) {
        return ProbeChoice{
            .model = candidates.empty() ? std::nullopt : std::optional(candidates.front()),
            .confidence = std::nullopt,
            .text = {}};
    }
    ProbeChoice choice =
        bestOnProbe(*probe, sample, settings, std::move(candidates), latinDoubt, &english);
    // The script the detection takes for the one it names, with confidence, is compared
    // whatever the named one's model reads: its model reads the other's letters as surely as its
    // own (Hebrew taken for Thai, read by the Thai model at 0.74 to 0.82, by the Hebrew one at
    // 0.74 and more). The other reads it more surely, or about as surely where the named one's
    // reading is spelt as no text of its script is (the Thai model's reading of Hebrew, where
    // a vowel follows no consonant).
    if (sure && choice.model && scriptOfModel(choice.model->name) == script->script) {
        if (const std::optional<std::string_view> other = lookAlikeScript(script->script)) {
            const ProbeChoice otherChoice =
                bestOnProbe(*probe, sample, settings, scriptCandidates(*other, installedModels_),
                            LatinDoubt::none, &english, Widening::none);
            if (otherChoice.model && otherChoice.confidence &&
                (!choice.confidence || *otherChoice.confidence > *choice.confidence ||
                 (*otherChoice.confidence + kClearlySurer >= *choice.confidence &&
                  thaiMisspellings(choice.text) > thaiMisspellings(otherChoice.text)))) {
                return otherChoice;
            }
        }
    }
    return choice;
}

AutomaticLanguageRecognizer::ProbeLines AutomaticLanguageRecognizer::probeLinesOf(
    const PictureToRead& target) {
    if (!target.lines.hasValue()) {
        return {};
    }
    std::vector<PixelBox> boxes;
    for (const DetectedLine& line : target.lines.value().lines) {
        boxes.push_back(line.bounds);
    }
    return ProbeLines{
        .lines = probeLines(target.picture, boxes), .photoReading = {}, .evenProbe = {}};
}

const Result<std::vector<TextCandidate>, RecognitionError>&
AutomaticLanguageRecognizer::photoReadingOf(ProbeLines& sample) {
    if (!sample.photoReading) {
        sample.photoReading = photoReader_.readLines(sample.lines, PhotoScript::any);
    }
    return *sample.photoReading;
}

const std::optional<Picture>& AutomaticLanguageRecognizer::evenProbeOf(const Picture& probe,
                                                                       ProbeLines& sample) {
    if (!sample.evenProbe) {
        sample.evenProbe =
            sample.lines.empty() ? std::nullopt : evenlyLitProbe(probe, sample.lines);
    }
    return *sample.evenProbe;
}

ReadingModel AutomaticLanguageRecognizer::hanVariant(ProbeLines& sample,
                                                     const ReadingModel& chosen) {
    if (sample.lines.empty()) {
        return chosen;
    }
    const auto& read = photoReadingOf(sample);
    if (!read.hasValue()) {
        return chosen;
    }
    std::string text;
    for (const TextCandidate& line : read.value()) {
        text += line.text;
        text += '\n';
    }
    const std::optional<IdentifiedLanguage> language = languageIdentifier_.identify(text);
    if (!language || !language->reliable) {
        return chosen;
    }
    const std::optional<ReadingModel> model =
        installedModelForLanguage(language->code, installedModels_);
    return model && scriptOfModel(model->name) == "Han" ? *model : chosen;
}

AutomaticLanguageRecognizer::SureLetters AutomaticLanguageRecognizer::sureLettersOf(
    ProbeLines& sample) {
    if (sample.lines.empty()) {
        return SureLetters::neither;
    }
    const auto& read = photoReadingOf(sample);
    if (!read.hasValue()) {
        return SureLetters::neither;
    }
    int characters = 0;
    ScriptCounts sure;
    for (const TextCandidate& line : read.value()) {
        const ScriptCounts counts = countScripts(line.text);
        characters += counts.han + counts.kana + counts.latin + counts.digits + counts.other;
        if (line.confidence >= kSurePhotoLine) {
            sure.han += counts.han;
            sure.kana += counts.kana;
            sure.latin += counts.latin;
            sure.digits += counts.digits;
        }
    }
    if (sure.latin > 0 && sure.han == 0 && sure.kana == 0 &&
        2 * (sure.latin + sure.digits) >= characters) {
        return SureLetters::latin;
    }
    if (sure.han + sure.kana > 0 && sure.latin == 0 && 2 * (sure.han + sure.kana) >= characters) {
        return SureLetters::hanOrKana;
    }
    return SureLetters::neither;
}

bool AutomaticLanguageRecognizer::readSomething(Reading* english) {
    if (english == nullptr || english->summary.characters > 0) {
        return true;
    }
    if (finish(*english)) {
        return true;
    }
    return english->summary.characters > 0;
}

AutomaticLanguageRecognizer::ProbeChoice AutomaticLanguageRecognizer::bestOnProbe(
    const Picture& probe, ProbeLines& probeSample, const RecognitionSettings& settings,
    std::vector<ReadingModel> candidates, LatinDoubt latinDoubt, Reading* english,
    Widening widening) {
    const ReadingModel base = readingModel(kBaseModel);
    // A probe in which a model finds no text is read again with its lines' paper evened out:
    // light falls unevenly across a photographed line, and one threshold for the whole probe
    // may then find the letters of none of its lines (a photographed Hebrew or Greek picture,
    // legible on its probe, was all taken for paper). Where the probe as it is shows text, it
    // stands.
    const auto readPageOfProbe = [&](const ReadingModel& model) {
        const ReadingRequest request = readingRequest(model, settings);
        auto read = reader_.readPage(probe, request);
        if (!read.hasValue() || summarizeReading(read.value()).characters > 0) {
            return read;
        }
        const std::optional<Picture>& evenProbe = evenProbeOf(probe, probeSample);
        if (!evenProbe) {
            return read;
        }
        auto again = reader_.readPage(*evenProbe, request);
        return again.hasValue() && summarizeReading(again.value()).characters > 0 ? again : read;
    };
    // The base model's reading of the probe, read once.
    std::optional<Result<std::vector<TextObservation>, RecognitionError>> byBase;
    const auto readProbe = [&](const ReadingModel& model) {
        if (model != base) {
            return readPageOfProbe(model);
        }
        if (!byBase) {
            byBase = readPageOfProbe(base);
        }
        return *byBase;
    };
    // A Latin guess is taken as it is, unless the English reading leaves it in doubt; then it
    // gives way only to a script model that reads the probe surely.
    const std::optional<ReadingModel> latinGuess =
        candidates.size() == 1 && scriptOfModel(candidates.front().name) == "Latin"
            ? std::optional(candidates.front())
            : std::nullopt;
    if (latinGuess && latinDoubt == LatinDoubt::none) {
        return ProbeChoice{.model = latinGuess, .confidence = std::nullopt, .text = {}};
    }
    std::optional<ReadingModel> best;
    ReadingSummary bestSummary;
    std::string bestText;
    // Candidates of several scripts are compared already; those of one script (its main
    // language's data, then its own) are widened to every script where they read it unsurely.
    // Whether every script is compared once the alphabets that look like Latin were (below).
    bool everyScriptNext = false;
    // The letters the photo recogniser reads the probe's lines in, once it was asked.
    std::optional<SureLetters> letters;
    // The installed script models not compared yet go last: only those of the alphabets that
    // look like Latin, or every one.
    const auto addScripts = [&](bool onlyLookAlikes) {
        for (ReadingModel& other : scriptCandidates("", installedModels_)) {
            if (onlyLookAlikes && !looksLikeLatin(scriptOfModel(other.name))) {
                continue;
            }
            if (std::find(candidates.begin(), candidates.end(), other) == candidates.end()) {
                candidates.push_back(std::move(other));
            }
        }
    };
    bool widened = widening == Widening::none ||
                   std::any_of(candidates.begin(), candidates.end(), [&](const ReadingModel& each) {
                       return scriptOfModel(each.name) != scriptOfModel(candidates.front().name);
                   });
    for (std::size_t index = 0; index < candidates.size(); ++index) {
        // The first model that reads the probe surely ends the comparison: each further one
        // costs a model load and a reading, and a model of another script reads a probe less
        // surely than that (see kSureOnProbe).
        if (bestSummary.confidence >= kSureOnProbe) {
            break;
        }
        const ReadingModel model = candidates[index];
        // The Latin script is read on the probe by the base model, which is loaded already:
        // the Latin model's data is twenty times larger, and which Latin language the text
        // is in is told from the words afterwards (see latinLanguageModel).
        const bool latin = scriptOfModel(model.name) == "Latin";
        auto sample = readProbe(latin ? base : model);
        if (!sample.hasValue()) {
            continue;
        }
        // Chinese read by the Japanese model: the Chinese model reads it.
        if (const std::optional<ReadingModel> chinese =
                chineseReadAsJapanese(model, sample.value(), installedModels_)) {
            if (std::find(candidates.begin(), candidates.end(), *chinese) == candidates.end()) {
                candidates.push_back(*chinese);
            }
            continue;
        }
        const ReadingSummary summary = summarizeReading(sample.value());
        // Confidence alone: dictionaries of different scripts count words differently (a Thai
        // reading of Hebrew is made of many short dictionary words).
        if (summary.characters > 0 && (!best || summary.confidence > bestSummary.confidence)) {
            best = model;
            bestSummary = summary;
            bestText = joinedCandidate(sample.value()).text;
        }
        // The detection names one script with confidence and yet takes Hebrew for Thai or
        // Turkish for Cyrillic: a model of another script than Latin that reads the probe
        // unsurely has every other script's model compared with it, unless the base model
        // reads the probe clearly more surely, and surely. Then the text is Latin (receipts in
        // capitals are often taken for Cyrillic): no script model, the English reading stays
        // and is read in its language (see readInItsLanguage). An unsure base reading tells
        // only that neither model knows the script where the English reading read nothing (a
        // photographed Japanese picture taken for Arabic: `ara` 0.17, `eng` 0.52); one that
        // read something stays, as with an unsure guess (see scriptModelOnProbe). Both models read
        // text of a script they do not know about equally unsurely (a Hebrew heading: Arabic 0.34,
        // English 0.36). A Latin guess in doubt that the base model reads unsurely on the probe has
        // the alphabets that look like Latin compared with it (the detection takes a photographed
        // Ukrainian page for Fraktur).
        if (index + 1 == candidates.size() && everyScriptNext &&
            bestSummary.confidence < kSureOnProbe) {
            everyScriptNext = false;
            addScripts(false);
        }
        if (index + 1 == candidates.size() && !widened && bestSummary.confidence < kSureOnProbe) {
            if (!latin) {
                auto byBaseModel = readProbe(base);
                if (byBaseModel.hasValue()) {
                    const ReadingSummary baseSummary = summarizeReading(byBaseModel.value());
                    if (baseSummary.characters > 0 &&
                        baseSummary.confidence >= bestSummary.confidence + kClearlySurer &&
                        (baseSummary.confidence >= kSureOnProbe || readSomething(english))) {
                        return ProbeChoice{.model = std::nullopt,
                                           .confidence = baseSummary.confidence,
                                           .text = {}};
                    }
                }
            }
            widened = true;
            // Latin letters read from a Latin guess in doubt are another alphabet's that look
            // alike: only those alphabets are compared. So are they where the photo recogniser,
            // which knows no letters but Latin and Chinese ones, reads the probe's lines surely
            // in Latin letters (sureLettersOf; street signs taken for Arabic or Cyrillic):
            // its readings of Arabic, Hebrew, Devanagari, Thai or Hangul are unsure scraps, and
            // the guessed script's unsure reading gives way to theirs (a sign in capitals taken
            // for Arabic, which the Arabic model reads at 0.47 and the English one at 0.42).
            // Where none of those alphabets reads the probe surely either and the English
            // reading read nothing, a Latin guess was wrong, unless the photo recogniser reads
            // the lines in Latin letters: every script is compared then, so that a picture with
            // text does not come out empty (photographed two-line Korean and Thai pictures
            // taken surely for Latin and Fraktur, whose probes those alphabets read at 0.13 to
            // 0.39).
            letters = sureLettersOf(probeSample);
            const bool inLatinLetters = letters == SureLetters::latin;
            const bool lookAlikes = latin || inLatinLetters;
            everyScriptNext = latin && latinDoubt == LatinDoubt::anyScript && !inLatinLetters;
            if (lookAlikes && best && !looksLikeLatin(scriptOfModel(best->name))) {
                best.reset();
                bestSummary = ReadingSummary{};
                bestText.clear();
            }
            addScripts(lookAlikes);
            if (everyScriptNext && index + 1 == candidates.size()) {
                everyScriptNext = false;
                addScripts(false);
            }
        }
    }
    const std::optional<double> confidence =
        best ? std::optional<double>(bestSummary.confidence) : std::nullopt;
    // A Latin guess stays unless a model reads the probe surely, or the photo recogniser reads
    // its lines surely in Chinese characters and an East Asian model reads it best, however
    // unsurely (a photographed traditional Chinese picture taken surely for Latin, read by
    // `HanS` at 0.61 and by the photo recogniser at 0.85 and 0.93).
    const bool eastAsian =
        best && (scriptOfModel(best->name) == "Han" || isJapaneseModel(best->name));
    if (latinGuess && (!best || bestSummary.confidence < kSureOnProbe) &&
        !(eastAsian && letters == SureLetters::hanOrKana)) {
        return ProbeChoice{.model = latinGuess, .confidence = confidence, .text = {}};
    }
    if (best) {
        best = modelForIdentifiedLanguage(*best, languageIdentifier_.identify(bestText),
                                          installedModels_);
    }
    return ProbeChoice{.model = best, .confidence = confidence, .text = std::move(bestText)};
}

}  // namespace glyphscan
