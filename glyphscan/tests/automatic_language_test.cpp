#include "glyphscan/recognition/automatic_language.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "glyphscan/recognition/reading_summary.h"
#include "glyphscan/recognition/script_probe.h"
#include "glyphscan/tests/detected_lines.h"

namespace glyphscan {
namespace {

// One line of text with its word counts, as a page or line reading reports it.
TextObservation line(std::string text, float confidence, int letterWords, int dictionaryWords,
                     int sureDictionaryWords) {
    return TextObservation{
        .candidates = {TextCandidate{.text = std::move(text),
                                     .confidence = confidence,
                                     .letterWords = letterWords,
                                     .dictionaryWords = dictionaryWords,
                                     .sureDictionaryWords = sureDictionaryWords}},
        .box = NormalizedBox{.x = 0.1, .y = 0.8, .width = 0.5, .height = 0.1},
    };
}

// English read by the English model; German read by it (umlauts lost, few dictionary words);
// the same German read by the Latin model; garbage from a script the model does not know.
const TextObservation kEnglish = line("The morning train leaves", 0.96f, 4, 4, 4);
const TextObservation kGermanAsEnglish = line("Grosse Baume wachsen uber", 0.90f, 4, 1, 1);
const TextObservation kGermanAsLatin = line("Große Bäume wachsen über", 0.88f, 4, 4, 4);
const TextObservation kGarbage = line("SRR EMBL AEAIR", 0.30f, 3, 2, 0);
const TextObservation kChinese = line("今天早上我们坐火车", 0.91f, 1, 0, 0);

struct Call {
    std::string model;  // with " (page)" when read as a whole page
    int width;
    int height;
};

// A recogniser whose detection finds one line over the whole picture, on the path `path`,
// and whose readings come from `answer`. A reading given the lines of another picture than
// the one it reads is a failure of the test.
class FakeRecognizer : public ModelRecognizer {
  public:
    ReadingPath path = ReadingPath::lines;
    bool linesTurned = false;   // whether the line engine turned the line
    bool turnsDoubted = false;  // whether its classifier and recogniser disagreed on a turn
    std::vector<std::pair<int, int>> detected;  // the sizes of the pictures detected, in order
    std::optional<std::pair<int, int>> undetectable;  // the size whose detection fails

    Result<PictureLines, RecognitionError> detect(const Picture& picture,
                                                  const RecognitionSettings&) override {
        detected.emplace_back(picture.width, picture.height);
        if (undetectable == std::make_pair(picture.width, picture.height)) {
            return RecognitionError{"the detector broke"};
        }
        const DetectedLine line = boxLine(0, 0, picture.width, picture.height);
        return PictureLines{.lines = {line},
                            .signals = {},
                            .path = path,
                            .asDetected = linesTurned ? std::vector<DetectedLine>{line}
                                                      : std::vector<DetectedLine>{},
                            .turnsDoubted = turnsDoubted};
    }
    Result<std::vector<TextObservation>, RecognitionError> readLines(
        const Picture& picture, const PictureLines& lines, const RecognitionSettings&,
        const ReadingModel& model) override {
        const PixelBox& found = lines.lines.at(0).bounds;
        EXPECT_EQ(std::make_pair(found.right, found.bottom),
                  std::make_pair(picture.width, picture.height))
            << "the lines of another picture";
        return answer(picture, model.name, model.name);
    }
    Result<std::vector<TextObservation>, RecognitionError> readPage(
        const Picture& picture, const ReadingRequest& request) override {
        return answer(picture, request.language, request.language + " (page)");
    }

  protected:
    virtual Result<std::vector<TextObservation>, RecognitionError> answer(
        const Picture& picture, const std::string& model, const std::string& call) = 0;
};

class FakeReader final : public FakeRecognizer {
  public:
    std::map<std::string, std::vector<TextObservation>> readings;  // by model name
    // Whole-page readings by model name, where they differ from `readings`.
    std::map<std::string, std::vector<TextObservation>> pages;
    std::vector<Call> calls;

  private:
    Result<std::vector<TextObservation>, RecognitionError> answer(
        const Picture& picture, const std::string& model, const std::string& call) override {
        calls.push_back(Call{call, picture.width, picture.height});
        if (call != model && pages.contains(model)) {
            return pages.at(model);
        }
        const auto found = readings.find(model);
        if (found == readings.end()) {
            return RecognitionError{"no such model"};
        }
        return found->second;
    }
};

class FakeDetector final : public OrientationScriptDetector {
  public:
    std::optional<OrientationAndScript> answer;
    int calls = 0;

    std::optional<OrientationAndScript> detect(const Picture&) override {
        ++calls;
        return answer;
    }
};

// A language identifier that tells `answer` of every text and keeps the texts it was given.
class FakeLanguage final : public TextLanguageIdentifier {
  public:
    std::optional<IdentifiedLanguage> answer;
    std::set<std::string> unidentified;  // texts it tells nothing of
    std::vector<std::string> texts;

    std::optional<IdentifiedLanguage> identify(std::string_view text) override {
        texts.emplace_back(text);
        return unidentified.contains(std::string(text)) ? std::nullopt : answer;
    }
};

// A photo recogniser that reads every line as `text`, with `confidence`.
class FakePhoto final : public PhotoLineReader {
  public:
    std::string text = "今天早上我们坐火车";
    float confidence = 0.9f;
    int lines = 0;  // how many it was given

    Result<std::vector<TextCandidate>, RecognitionError> readLines(std::span<const Picture> crops,
                                                                   PhotoScript) override {
        lines += static_cast<int>(crops.size());
        return std::vector<TextCandidate>(crops.size(),
                                          TextCandidate{.text = text, .confidence = confidence});
    }
};

const std::set<std::string> kInstalled = {"eng", "osd", "Latin", "Cyrillic", "HanS"};
const RecognitionSettings kAutomatic{.languageDetection = LanguageDetection::automatic};
const Picture kWide{.width = 40, .height = 10, .pixels = std::vector<std::uint8_t>(400, 255)};

std::vector<std::string> modelsCalled(const FakeReader& reader) {
    std::vector<std::string> models;
    for (const Call& call : reader.calls) {
        models.push_back(call.model);
    }
    return models;
}

TEST(AutomaticLanguage, EnglishReadingStandsWithoutDetection) {
    FakeReader reader;
    reader.readings["eng"] = {kEnglish};
    FakeDetector detector;
    FakeLanguage language;
    FakePhoto photo;
    AutomaticLanguageRecognizer recognizer(reader, detector, photo, language, kInstalled);
    const auto result = recognizer.recognize(kWide, kAutomatic);
    ASSERT_TRUE(result.hasValue());
    EXPECT_EQ(result.value().at(0).candidates.at(0).text, kEnglish.candidates[0].text);
    EXPECT_EQ(detector.calls, 0);
    EXPECT_EQ(modelsCalled(reader), std::vector<std::string>{"eng"});
}

TEST(AutomaticLanguage, PictureWithoutTextIsNotDetected) {
    FakeReader reader;
    reader.readings["eng"] = {};
    FakeDetector detector;
    FakeLanguage language;
    FakePhoto photo;
    AutomaticLanguageRecognizer recognizer(reader, detector, photo, language, kInstalled);
    ASSERT_TRUE(recognizer.recognize(kWide, kAutomatic).hasValue());
    EXPECT_EQ(detector.calls, 0);
}

// The page reader's layout that finds no text where the detector found lines (a photo of
// posters) leaves the picture to the line path, for every model after it.
TEST(AutomaticLanguage, APageReadingWithoutTextLeavesTheLinesToBeReadOneByOne) {
    const TextObservation blank = line(" \n", 0.95f, 0, 0, 0);
    struct Case {
        const char* name;
        TextObservation page;
        std::vector<std::string> models;
        std::string kept;
    };
    const Case cases[] = {
        {"a page reading of white space", blank, {"eng (page)", "eng"}, "The morning train leaves"},
        {"a page reading of text stands", kGarbage, {"eng (page)"}, "SRR EMBL AEAIR"},
    };
    for (const Case& example : cases) {
        FakeReader reader;
        reader.path = ReadingPath::page;
        reader.readings["eng"] = {kEnglish};
        reader.pages["eng"] = {example.page};
        FakeDetector detector;
        FakeLanguage language;
        FakePhoto photo;
        AutomaticLanguageRecognizer recognizer(reader, detector, photo, language, kInstalled);
        const auto result = recognizer.recognize(kWide, RecognitionSettings{});
        ASSERT_TRUE(result.hasValue()) << example.name;
        EXPECT_EQ(modelsCalled(reader), example.models) << example.name;
        ASSERT_FALSE(result.value().empty()) << example.name;
        ASSERT_FALSE(result.value()[0].candidates.empty()) << example.name;
        EXPECT_EQ(result.value()[0].candidates[0].text, example.kept) << example.name;
    }
}

// A picture whose every line is in doubt, and that no other model reads, keeps its unsure
// readings rather than nothing, with language detection automatic or configured.
TEST(AutomaticLanguage, APictureOfDoubtfulLinesKeepsTheirUnsureReadings) {
    const TextObservation sign{.candidates = {},
                               .box = {},
                               .unsure = TextCandidate{.text = "BAN SOON", .confidence = 0.66f}};
    for (const LanguageDetection detection :
         {LanguageDetection::automatic, LanguageDetection::configured}) {
        FakeReader reader;
        reader.readings["eng"] = {sign};
        FakeDetector detector;
        FakeLanguage language;
        FakePhoto photo;
        AutomaticLanguageRecognizer recognizer(reader, detector, photo, language, kInstalled);
        const auto result =
            recognizer.recognize(kWide, RecognitionSettings{.languageDetection = detection});
        ASSERT_TRUE(result.hasValue());
        ASSERT_EQ(result.value().size(), 1u);
        ASSERT_FALSE(result.value()[0].candidates.empty());
        EXPECT_EQ(result.value()[0].candidates[0].text, "BAN SOON");
    }
}

TEST(AutomaticLanguage, OffMeansTheEnglishReadingWhateverItHolds) {
    FakeReader reader;
    reader.readings["eng"] = {kGarbage};
    FakeDetector detector;
    detector.answer = OrientationAndScript{.uprightTurnDegrees = 0, .script = "Han"};
    FakeLanguage language;
    FakePhoto photo;
    AutomaticLanguageRecognizer recognizer(reader, detector, photo, language, kInstalled);
    const auto result = recognizer.recognize(kWide, RecognitionSettings{});
    ASSERT_TRUE(result.hasValue());
    EXPECT_EQ(result.value().at(0).candidates.at(0).text, kGarbage.candidates[0].text);
    EXPECT_EQ(detector.calls, 0);
}

TEST(AutomaticLanguage, ReadsAgainWithTheScriptModelAndKeepsTheBetterReading) {
    FakeReader reader;
    reader.readings["eng"] = {kGermanAsEnglish};
    reader.readings["Latin"] = {kGermanAsLatin};
    reader.readings["HanS"] = {kChinese};
    FakeDetector detector;
    detector.answer = OrientationAndScript{.uprightTurnDegrees = 0, .script = "Latin"};
    FakeLanguage language;
    FakePhoto photo;
    AutomaticLanguageRecognizer recognizer(reader, detector, photo, language, kInstalled);
    auto result = recognizer.recognize(kWide, kAutomatic);
    ASSERT_TRUE(result.hasValue());
    EXPECT_EQ(result.value().at(0).candidates.at(0).text, "Große Bäume wachsen über");
    // The script's model reads both with the engine's choice of path and as a whole page.
    EXPECT_EQ(modelsCalled(reader), (std::vector<std::string>{"eng", "Latin", "Latin (page)"}));

    // The script's reading without a letter English lacks leaves the English reading, however
    // many words the dictionary of every Latin language finds in it.
    const TextObservation sign = line("TOPMAN TOSHOP 50% SA", 0.88f, 3, 1, 1);
    reader.readings["eng"] = {sign};
    reader.readings["Latin"] = {line("TOPMAN HP 50% BA", 0.80f, 3, 3, 2)};
    result = recognizer.recognize(kWide, kAutomatic);
    ASSERT_TRUE(result.hasValue());
    EXPECT_EQ(result.value().at(0).candidates.at(0).text, sign.candidates[0].text);

    reader.readings["eng"] = {kGarbage};
    detector.answer->script = "Han";
    result = recognizer.recognize(kWide, kAutomatic);
    ASSERT_TRUE(result.hasValue());
    EXPECT_EQ(result.value().at(0).candidates.at(0).text, kChinese.candidates[0].text);
}

// A picture whose one line was turned over when set upright: each model reads the line turned
// as the first of its readings and as the detector found it as the second; as a page, as
// `pages` has it.
class TurnedLineReader final : public ModelRecognizer {
  public:
    std::map<std::string, std::pair<TextObservation, TextObservation>> readings;
    std::map<std::string, TextObservation> pages;
    std::vector<std::string> calls;

    Result<PictureLines, RecognitionError> detect(const Picture& picture,
                                                  const RecognitionSettings&) override {
        const DetectedLine found = boxLine(0, 0, picture.width, picture.height);
        DetectedLine turned = found;
        std::rotate(turned.corners.begin(), turned.corners.begin() + 2, turned.corners.end());
        return PictureLines{
            .lines = {turned}, .signals = {}, .path = ReadingPath::lines, .asDetected = {found}};
    }
    Result<std::vector<TextObservation>, RecognitionError> readLines(
        const Picture&, const PictureLines& lines, const RecognitionSettings&,
        const ReadingModel& model) override {
        const bool asFound = lines.lines.at(0).corners[0].x == 0.0;
        calls.push_back(model.name + (asFound ? " (as found)" : ""));
        const auto& [turned, found] = readings.at(model.name);
        return std::vector<TextObservation>{asFound ? found : turned};
    }
    Result<std::vector<TextObservation>, RecognitionError> readPage(
        const Picture&, const ReadingRequest& request) override {
        calls.push_back(request.language + " (page)");
        return std::vector<TextObservation>{pages.at(request.language)};
    }
};

// The direction classifier and its check know Latin and Chinese: a model of another script
// reads the lines both as turned and as found, and the better reading is kept.
TEST(AutomaticLanguage, AModelOfAnotherScriptChecksTheLinesTurns) {
    const TextObservation kHebrew = line("ביום שישי בבוקר", 0.9f, 3, 1, 1);
    const TextObservation kHebrewTurned = line("wu CL .aCrL CE", 0.5f, 3, 1, 1);
    struct Case {
        const char* name;
        std::pair<TextObservation, TextObservation> hebrew;
        std::string kept;
    };
    const std::vector<Case> cases = {
        {"read better as found", {kHebrewTurned, kHebrew}, kHebrew.candidates[0].text},
        {"read better turned", {kHebrew, kHebrewTurned}, kHebrew.candidates[0].text},
    };
    for (const Case& example : cases) {
        TurnedLineReader reader;
        reader.readings["eng"] = {kGarbage, kEnglish};
        reader.readings["Hebrew"] = example.hebrew;
        // Sure enough of its script on the probe, worse than the lines as a page.
        reader.pages = {{"eng", kGarbage}, {"Hebrew", line("ביום", 0.75f, 1, 0, 0)}};
        FakeDetector detector;
        detector.answer = OrientationAndScript{.script = "Hebrew", .scriptConfidence = 2.0f};
        FakeLanguage language;
        FakePhoto photo;
        AutomaticLanguageRecognizer recognizer(reader, detector, photo, language,
                                               {"eng", "Hebrew"});
        const auto result = recognizer.recognize(kWide, kAutomatic);
        ASSERT_TRUE(result.hasValue()) << example.name;
        EXPECT_EQ(result.value().at(0).candidates.at(0).text, example.kept) << example.name;
        // The English model's lines are read only as turned: its turns were checked.
        EXPECT_EQ(reader.calls, (std::vector<std::string>{"eng", "Hebrew (page)", "Hebrew",
                                                          "Hebrew (as found)", "Hebrew (page)"}))
            << example.name;
    }
}

TEST(AutomaticLanguage, AWorseReadingByTheDetectedScriptIsDropped) {
    // Receipts and forms are sometimes taken for Cyrillic: the Cyrillic model's reading of
    // Latin letters knows fewer words and is less sure.
    FakeReader reader;
    reader.readings["eng"] = {kGermanAsEnglish};
    reader.readings["Cyrillic"] = {line("Тне могнінг", 0.40f, 2, 0, 0)};
    FakeDetector detector;
    detector.answer = OrientationAndScript{.uprightTurnDegrees = 0, .script = "Cyrillic"};
    FakeLanguage language;
    FakePhoto photo;
    AutomaticLanguageRecognizer recognizer(reader, detector, photo, language, kInstalled);
    const auto result = recognizer.recognize(kWide, kAutomatic);
    ASSERT_TRUE(result.hasValue());
    EXPECT_EQ(result.value().at(0).candidates.at(0).text, kGermanAsEnglish.candidates[0].text);
}

TEST(AutomaticLanguage, MissingOrFailingDataKeepsTheEnglishReading) {
    FakeReader reader;
    reader.readings["eng"] = {kGarbage};
    FakeDetector detector;
    // Greek has no installed model: the installed scripts are compared on the probe instead,
    // Latin by the English model; Cyrillic fails to load, and the Latin reading is no better.
    detector.answer = OrientationAndScript{.uprightTurnDegrees = 0, .script = "Greek"};
    FakeLanguage language;
    FakePhoto photo;
    AutomaticLanguageRecognizer recognizer(reader, detector, photo, language, kInstalled);
    auto result = recognizer.recognize(kWide, kAutomatic);
    ASSERT_TRUE(result.hasValue());
    EXPECT_EQ(result.value().at(0).candidates.at(0).text, kGarbage.candidates[0].text);
    EXPECT_EQ(modelsCalled(reader),
              (std::vector<std::string>{"eng", "eng (page)", "Cyrillic (page)", "HanS (page)",
                                        "Latin", "Latin (page)"}));
    reader.calls.clear();

    // Listed as installed but failing to load (the fake has no "HanS" reading).
    detector.answer->script = "Han";
    result = recognizer.recognize(kWide, kAutomatic);
    ASSERT_TRUE(result.hasValue());
    EXPECT_EQ(result.value().at(0).candidates.at(0).text, kGarbage.candidates[0].text);

    // No detection data, or too little text to tell.
    detector.answer.reset();
    result = recognizer.recognize(kWide, kAutomatic);
    ASSERT_TRUE(result.hasValue());
    EXPECT_EQ(result.value().at(0).candidates.at(0).text, kGarbage.candidates[0].text);
}

// A reader whose English reading reads the lines `readFirst` and leaves one more line to the
// photo recogniser, which reads it as `rereading` or fails; other models read as `readings`
// has it.
class LeavesALineToThePhotoReader final : public FakeRecognizer {
  public:
    std::map<std::string, std::vector<TextObservation>> readings;
    std::vector<TextObservation> readFirst;
    TextObservation rereading = kEnglish;
    bool rereadingFails = false;
    int rereads = 0;

    Result<LineReading, RecognitionError> readLinesFirst(const Picture& picture,
                                                         const PictureLines& lines,
                                                         const RecognitionSettings& settings,
                                                         const ReadingModel& model) override {
        if (model.name != "eng") {
            return FakeRecognizer::readLinesFirst(picture, lines, settings, model);
        }
        LineReading reading{.observations = readFirst,
                            .doubtful = {readFirst.size()},
                            .lineAt = std::vector<std::size_t>(readFirst.size() + 1, 0),
                            .photoScript = PhotoScript::latin};
        reading.observations.push_back(TextObservation{.candidates = {}, .box = kEnglish.box});
        return reading;
    }
    Result<std::vector<TextObservation>, RecognitionError> rereadDoubtful(
        const Picture&, const PictureLines&, LineReading reading) override {
        ++rereads;
        if (rereadingFails) {
            return RecognitionError{"the photo recogniser broke"};
        }
        reading.observations.at(reading.doubtful.at(0)) = rereading;
        return std::move(reading.observations);
    }

  private:
    Result<std::vector<TextObservation>, RecognitionError> answer(const Picture&,
                                                                  const std::string& model,
                                                                  const std::string&) override {
        const auto found = readings.find(model);
        if (found == readings.end()) {
            return RecognitionError{"no such model"};
        }
        return found->second;
    }
};

// The photo recogniser rereads the English reading's doubtful lines only where that reading is
// kept or compared: a picture whose script model reads better than any rereading could never
// needs it, nor fails for it.
TEST(AutomaticLanguage, TheEnglishReadingsDoubtfulLinesAreRereadOnlyWhereItCounts) {
    const TextObservation kRussian = line("Зимой в деревне", 0.95f, 3, 3, 3);
    struct Case {
        const char* name;
        std::optional<std::string> script;
        LanguageDetection detection;
        bool rereadingFails;
        std::optional<std::string> kept;  // std::nullopt: the failure is the result
        int rereads;
    };
    const std::vector<Case> cases = {
        {"another script read surely", "Cyrillic", LanguageDetection::automatic, false,
         "Зимой в деревне", 0},
        {"and the rereading would have failed", "Cyrillic", LanguageDetection::automatic, true,
         "Зимой в деревне", 0},
        {"no script found: the English reading kept", std::nullopt, LanguageDetection::automatic,
         false, kEnglish.candidates[0].text, 1},
        {"and its rereading fails", std::nullopt, LanguageDetection::automatic, true, std::nullopt,
         1},
        {"language detection off", "Cyrillic", LanguageDetection::configured, false,
         kEnglish.candidates[0].text, 1},
    };
    for (const Case& example : cases) {
        LeavesALineToThePhotoReader reader;
        reader.readings["Cyrillic"] = {kRussian};
        reader.rereadingFails = example.rereadingFails;
        FakeDetector detector;
        if (example.script) {
            detector.answer =
                OrientationAndScript{.script = *example.script, .scriptConfidence = 3.0f};
        }
        FakeLanguage language;
        FakePhoto photo;
        AutomaticLanguageRecognizer recognizer(reader, detector, photo, language,
                                               {"eng", "Cyrillic"});
        const auto result = recognizer.recognize(
            kWide, RecognitionSettings{.languageDetection = example.detection});
        EXPECT_EQ(reader.rereads, example.rereads) << example.name;
        if (!example.kept) {
            EXPECT_FALSE(result.hasValue()) << example.name;
            continue;
        }
        ASSERT_TRUE(result.hasValue()) << example.name;
        ASSERT_FALSE(result.value().empty()) << example.name;
        EXPECT_EQ(result.value().at(0).candidates.at(0).text, *example.kept) << example.name;
    }
}

// The language is told from the lines the English model read itself: the photo recogniser
// runs the words of the line it reads together, which the identifier finds in no language.
TEST(AutomaticLanguage, TheLanguageIsToldFromTheLinesTheEnglishModelRead) {
    LeavesALineToThePhotoReader reader;
    reader.readFirst = {line("Yarin sabah erkenden yola cikacagiz", 0.9f, 5, 0, 0)};
    reader.rereading = line("cunkukoprudekitrafik", 0.9f, 0, 0, 0);
    const TextObservation turkish = line("Yarın sabah erkenden yola çıkacağız", 0.92f, 5, 5, 5);
    reader.readings["tur"] = {turkish, line("çünkü köprüdeki trafik", 0.9f, 3, 3, 3)};
    FakeDetector detector;
    FakeLanguage language;
    language.answer = IdentifiedLanguage{.code = "tr", .reliable = true};
    language.unidentified = {"Yarin sabah erkenden yola cikacagiz cunkukoprudekitrafik"};
    FakePhoto photo;
    AutomaticLanguageRecognizer recognizer(reader, detector, photo, language, {"eng", "tur"});
    const auto result = recognizer.recognize(kWide, kAutomatic);
    ASSERT_TRUE(result.hasValue());
    ASSERT_FALSE(result.value().empty());
    EXPECT_EQ(result.value().at(0).candidates.at(0).text, turkish.candidates[0].text);
}

TEST(AutomaticLanguage, EnglishFailureIsTheResult) {
    FakeReader reader;  // no "eng" reading: the base model fails
    FakeDetector detector;
    FakeLanguage language;
    FakePhoto photo;
    AutomaticLanguageRecognizer recognizer(reader, detector, photo, language, kInstalled);
    const auto result = recognizer.recognize(kWide, kAutomatic);
    ASSERT_FALSE(result.hasValue());
    EXPECT_EQ(result.error().description, "no such model");
}

// A line as the detector finds text stored a quarter turned: standing on end, at `x` across the
// picture (a wide picture's line 2 by 8 px).
TextObservation standingOnEnd(TextObservation observation, double x = 0.1) {
    observation.box = NormalizedBox{.x = x, .y = 0.1, .width = 0.05, .height = 0.8};
    return observation;
}

TEST(AutomaticLanguage, ReadsATurnedPictureUprightWithBoxesInTheStoredGrid) {
    FakeReader reader;
    reader.readings["eng"] = {standingOnEnd(kGarbage)};
    reader.readings["Latin"] = {kGermanAsLatin};
    FakeDetector detector;
    detector.answer = OrientationAndScript{.uprightTurnDegrees = 90, .script = "Latin"};
    FakeLanguage language;
    FakePhoto photo;
    AutomaticLanguageRecognizer recognizer(reader, detector, photo, language, kInstalled);
    auto result = recognizer.recognize(kWide, kAutomatic);
    ASSERT_TRUE(result.hasValue());
    // English upright did not stand (the fake gives garbage again), so Latin was tried too,
    // after Cyrillic on the probe (the garbage leaves the Latin guess in doubt).
    ASSERT_EQ(reader.calls.size(), 6u);
    EXPECT_EQ(reader.calls[3].model, "eng");
    EXPECT_EQ(reader.calls[3].width, 10);
    EXPECT_EQ(reader.calls[3].height, 40);
    EXPECT_EQ(reader.calls[4].model, "Latin");
    EXPECT_EQ(reader.calls[5].model, "Latin (page)");
    EXPECT_EQ(reader.calls[5].height, 40);
    const TextObservation& kept = result.value().at(0);
    EXPECT_EQ(kept.candidates.at(0).text, "Große Bäume wachsen über");
    // The upright line at the top left runs up the left side of the stored picture.
    EXPECT_NEAR(kept.box.x, 0.1, 1e-12);
    EXPECT_NEAR(kept.box.y, 0.1, 1e-12);
    EXPECT_NEAR(kept.box.width, 0.1, 1e-12);
    EXPECT_NEAR(kept.box.height, 0.5, 1e-12);

    // Upright English stands: no other model is read.
    struct TurnAware final : FakeRecognizer {
        Result<std::vector<TextObservation>, RecognitionError> answer(const Picture& picture,
                                                                      const std::string& model,
                                                                      const std::string&) override {
            models.push_back(model);
            return std::vector<TextObservation>{
                picture.height > picture.width ? kEnglish : standingOnEnd(kGarbage)};
        }
        std::vector<std::string> models;
    } turnAware;
    AutomaticLanguageRecognizer turned(turnAware, detector, photo, language, kInstalled);
    result = turned.recognize(kWide, kAutomatic);
    ASSERT_TRUE(result.hasValue());
    EXPECT_EQ(result.value().at(0).candidates.at(0).text, kEnglish.candidates[0].text);
    // The stored picture's garbage leaves the Latin guess in doubt: the English model reads the
    // upright probe too, surely, and no other script's model is read.
    EXPECT_EQ(turnAware.models, (std::vector<std::string>{"eng", "eng", "eng"}));
}

// Lines found lying along the picture, read or not, are no text stored a quarter turned: the
// detection's quarter turn is not taken (a photographed Korean picture of two lines).
TEST(AutomaticLanguage, AQuarterTurnOfLinesLyingAlongThePictureIsNotTaken) {
    for (const TextObservation& english :
         {kGarbage, TextObservation{.candidates = {}, .box = kGarbage.box}}) {
        FakeReader reader;
        reader.readings["eng"] = {english};
        reader.readings["Latin"] = {kGarbage};
        FakeDetector detector;
        detector.answer = OrientationAndScript{.uprightTurnDegrees = 90, .script = "Latin"};
        FakeLanguage language;
        FakePhoto photo;
        AutomaticLanguageRecognizer recognizer(reader, detector, photo, language, kInstalled);
        ASSERT_TRUE(recognizer.recognize(kWide, kAutomatic).hasValue());
        EXPECT_EQ(reader.detected, (std::vector<std::pair<int, int>>{{40, 10}}));
        for (const Call& call : reader.calls) {
            EXPECT_LE(call.height, std::max(10, call.width)) << call.model;
        }
    }
}

// A picture turned by the detection is read turned only where that reading holds as much
// text: a wrong turn leaves a few characters read surely where the picture as stored holds
// lines of text read less surely (a street scene's sign read as one letter turned).
TEST(AutomaticLanguage, AReadingOfThePictureTurnedThatLosesTextLeavesTheStoredOne) {
    const auto placed = [](TextObservation observation, double y) {
        observation.box.y = y;
        return observation;
    };
    const std::vector<TextObservation> stored = {
        standingOnEnd(line("PROFESSIONNEL", 0.87f, 1, 0, 0), 0.2),
        standingOnEnd(line("Beaum Sane", 0.87f, 2, 0, 0), 0.4),
        standingOnEnd(line("$15 one $30", 0.87f, 1, 0, 0), 0.6)};
    struct Case {
        const char* name;
        std::vector<TextObservation> turned;
        std::vector<std::string> kept;
    };
    const std::vector<Case> cases = {
        {"turned, one letter read surely",
         {line("R", 0.99f, 0, 0, 0)},
         {"PROFESSIONNEL", "Beaum Sane", "$15 one $30"}},
        {"turned, as many lines read more surely",
         {placed(line("The morning train leaves", 0.96f, 4, 2, 2), 0.8),
          placed(line("from the old station", 0.96f, 4, 2, 2), 0.6),
          placed(line("at half past seven", 0.96f, 4, 2, 2), 0.4)},
         {"The morning train leaves", "from the old station", "at half past seven"}},
    };
    for (const Case& example : cases) {
        struct TurnAware final : FakeRecognizer {
            std::vector<TextObservation> wide;
            std::vector<TextObservation> tall;
            Result<std::vector<TextObservation>, RecognitionError> answer(
                const Picture& picture, const std::string&, const std::string&) override {
                return picture.height > picture.width ? tall : wide;
            }
        } reader;
        reader.wide = stored;
        reader.tall = example.turned;
        FakeDetector detector;
        detector.answer = OrientationAndScript{.uprightTurnDegrees = 90, .script = "Latin"};
        FakeLanguage language;
        FakePhoto photo;
        AutomaticLanguageRecognizer recognizer(reader, detector, photo, language, {"eng"});
        const auto result = recognizer.recognize(kWide, kAutomatic);
        ASSERT_TRUE(result.hasValue()) << example.name;
        std::vector<std::string> kept;
        for (const TextObservation& observation : result.value()) {
            kept.push_back(observation.candidates.at(0).text);
        }
        EXPECT_EQ(kept, example.kept) << example.name;
    }
}

// The readings made, each as "model WxH".
std::vector<std::string> callsWithSizes(const FakeReader& reader) {
    std::vector<std::string> calls;
    for (const Call& call : reader.calls) {
        calls.push_back(call.model + " " + std::to_string(call.width) + "x" +
                        std::to_string(call.height));
    }
    return calls;
}

// Each picture read (as stored, turned upright) has its lines detected once for all the models
// that read it, and a whole-page reading asked for again by the same request is the one made:
// the script's model on the page path, then as a whole page. A picture whose detection fails
// is still read as a whole page. (The English reading is garbage in no language: the Latin
// guess is in doubt, and the alphabets that look like Latin read the probe first.)
TEST(AutomaticLanguage, DetectsEachPictureOnceAndReadsAPageOncePerRequest) {
    struct Case {
        const char* name;
        ReadingPath path;
        int uprightTurnDegrees;
        std::vector<std::pair<int, int>> detected;
        std::vector<std::string> calls;
        std::optional<std::pair<int, int>> undetectable;
    };
    const std::vector<Case> cases = {
        {"upright, line by line",
         ReadingPath::lines,
         0,
         {{40, 10}},
         {"eng 40x10", "eng (page) 240x96", "Cyrillic (page) 240x96", "Latin 40x10",
          "Latin (page) 40x10"},
         std::nullopt},
        {"upright, as a page",
         ReadingPath::page,
         0,
         {{40, 10}},
         {"eng (page) 40x10", "eng (page) 240x96", "Cyrillic (page) 240x96", "Latin (page) 40x10"},
         std::nullopt},
        {"turned, line by line",
         ReadingPath::lines,
         90,
         {{40, 10}, {10, 40}},
         {"eng 40x10", "eng (page) 60x96", "Cyrillic (page) 60x96", "eng 10x40", "Latin 10x40",
          "Latin (page) 10x40"},
         std::nullopt},
        {"turned, as a page",
         ReadingPath::page,
         90,
         {{40, 10}, {10, 40}},
         {"eng (page) 40x10", "eng (page) 60x96", "Cyrillic (page) 60x96", "eng (page) 10x40",
          "Latin (page) 10x40"},
         std::nullopt},
        {"turned, its lines not found",
         ReadingPath::lines,
         90,
         {{40, 10}, {10, 40}},
         {"eng 40x10", "Latin (page) 10x40"},
         std::pair<int, int>{10, 40}},
    };
    for (const Case& example : cases) {
        FakeReader reader;
        reader.path = example.path;
        reader.undetectable = example.undetectable;
        // Text stored a quarter turned stands on end.
        const TextObservation garbage =
            example.uprightTurnDegrees == 90 ? standingOnEnd(kGarbage) : kGarbage;
        reader.readings["eng"] = {garbage};
        reader.readings["Latin"] = {garbage};
        FakeDetector detector;
        detector.answer = OrientationAndScript{.uprightTurnDegrees = example.uprightTurnDegrees,
                                               .script = "Latin"};
        FakeLanguage language;
        FakePhoto photo;
        AutomaticLanguageRecognizer recognizer(reader, detector, photo, language, kInstalled);
        ASSERT_TRUE(recognizer.recognize(kWide, kAutomatic).hasValue()) << example.name;
        EXPECT_EQ(reader.detected, example.detected) << example.name;
        EXPECT_EQ(callsWithSizes(reader), example.calls) << example.name;
    }
}

// A detector that answers by the picture's size: the whole picture, or a crop of one line.
class SizeDetector final : public OrientationScriptDetector {
  public:
    std::optional<OrientationAndScript> wholePicture;
    std::optional<OrientationAndScript> crop;
    std::vector<std::pair<int, int>> sizes;

    std::optional<OrientationAndScript> detect(const Picture& picture) override {
        sizes.emplace_back(picture.width, picture.height);
        return picture.width == 40 && picture.height == 40 ? wholePicture : crop;
    }
};

// An English page (40 x 40 pixels) with one line in another script: the English model reads
// it as garbage; the crop around it reads as `lineReading` by the model named.
class MixedPage final : public FakeRecognizer {
  public:
    std::vector<TextObservation> lineReading;
    std::map<std::string, std::vector<TextObservation>> lineReadingBy;  // by model, if given
    std::vector<std::string> models;
    std::vector<std::pair<int, int>> sizes;
    TextObservation englishReading = kGarbage;  // of the line in the other script

  private:
    Result<std::vector<TextObservation>, RecognitionError> answer(const Picture& picture,
                                                                  const std::string& model,
                                                                  const std::string&) override {
        models.push_back(model);
        sizes.emplace_back(picture.width, picture.height);
        if (model == "eng") {
            TextObservation doubtful = englishReading;
            // Rows 20 to 30 of the 40 pixels, the left half.
            doubtful.box = NormalizedBox{.x = 0.0, .y = 0.25, .width = 0.5, .height = 0.25};
            return std::vector<TextObservation>{kEnglish, kEnglish, doubtful, kEnglish};
        }
        const auto found = lineReadingBy.find(model);
        return found != lineReadingBy.end() ? found->second : lineReading;
    }
};

const Picture kSquare{.width = 40, .height = 40, .pixels = std::vector<std::uint8_t>(1600, 255)};

TEST(AutomaticLanguage, ReadsALineOfAnotherScriptWithItsModel) {
    MixedPage reader;
    reader.lineReading = {line("今天早上", 0.93f, 1, 0, 0), line("我们", 0.85f, 1, 0, 0)};
    SizeDetector detector;
    detector.crop = OrientationAndScript{.uprightTurnDegrees = 0, .script = "Han"};
    FakeLanguage language;
    FakePhoto photo;
    AutomaticLanguageRecognizer recognizer(reader, detector, photo, language, kInstalled);
    const auto result = recognizer.recognize(kSquare, kAutomatic);
    ASSERT_TRUE(result.hasValue());
    ASSERT_EQ(result.value().size(), 4u);
    EXPECT_EQ(result.value()[2].candidates.at(0).text, "今天早上 我们");
    EXPECT_EQ(result.value()[2].box.y, 0.25);  // the line keeps its box
    EXPECT_EQ(result.value()[1].candidates.at(0).text, kEnglish.candidates[0].text);
    EXPECT_EQ(reader.models, (std::vector<std::string>{"eng", "HanS"}));
    // The crop holds the line (columns 0 to 20, rows 20 to 30) and a quarter of its height
    // around it, rounded outward: columns 0 to 23, rows 17 to 33. Its script is detected on
    // it enlarged three times to the probe's line height, with half a line around.
    ASSERT_EQ(detector.sizes.size(), 1u);
    EXPECT_EQ(detector.sizes[0],
              (std::pair<int, int>{3 * 23 + kProbeLineHeight, 2 * kProbeLineHeight}));
    // The page is detected once; the crop is read whole, as the one line it is.
    EXPECT_EQ(reader.detected, (std::vector<std::pair<int, int>>{{40, 40}}));
    EXPECT_EQ(reader.sizes.back(), (std::pair<int, int>{23, 16}));

    // Where the line engine turned the page's lines over, the crop lies as stored: its own
    // lines are detected, and set upright.
    MixedPage turnedLines;
    turnedLines.linesTurned = true;
    turnedLines.lineReading = reader.lineReading;
    AutomaticLanguageRecognizer again(turnedLines, detector, photo, language, kInstalled);
    ASSERT_TRUE(again.recognize(kSquare, kAutomatic).hasValue());
    EXPECT_EQ(turnedLines.detected, (std::vector<std::pair<int, int>>{{40, 40}, {23, 16}}));
}

// A line of another script is read first with the data of the script's main language, then,
// where that reads it unsurely, with the script's. A reading whose language the identifier
// names otherwise is read again with that language's data or the script's, which replaces it
// where it reads the line at least as surely.
TEST(AutomaticLanguage, ReadsALineOfAnotherScriptAgainInItsLanguage) {
    const TextObservation byScript = line("Война и мир", 0.85f, 3, 3, 3);
    const TextObservation sure = line("Война и мир!", 0.90f, 3, 3, 3);
    const TextObservation unsure = line("Boйнa и мир", 0.70f, 3, 1, 1);
    const TextObservation lessSure = line("Boйнa и мир!", 0.82f, 3, 1, 1);
    struct Case {
        const char* name;
        TextObservation byLanguage;  // the Russian data's reading of the line
        IdentifiedLanguage identified;
        std::vector<std::string> models;
        std::string kept;
    };
    const Case cases[] = {
        {"the language's data reads it surely", sure, {"ru", true}, {"eng", "rus"}, "Война и мир!"},
        {"unsurely: the script's data reads it, and is not read again",
         unsure,
         {"ru", true},
         {"eng", "rus", "Cyrillic"},
         "Война и мир"},
        {"another language named: the script's data, surer",
         lessSure,
         {"uk", true},
         {"eng", "rus", "Cyrillic"},
         "Война и мир"},
        {"another language named: the script's data, less sure",
         sure,
         {"uk", true},
         {"eng", "rus", "Cyrillic"},
         "Война и мир!"},
        {"another language named unsurely",
         sure,
         {"uk", false},
         {"eng", "rus", "Cyrillic"},
         "Война и мир!"},
    };
    for (const Case& example : cases) {
        MixedPage reader;
        reader.lineReadingBy = {{"Cyrillic", {byScript}}, {"rus", {example.byLanguage}}};
        SizeDetector detector;
        detector.crop = OrientationAndScript{.uprightTurnDegrees = 0, .script = "Cyrillic"};
        FakeLanguage language;
        language.answer = example.identified;
        FakePhoto photo;
        AutomaticLanguageRecognizer recognizer(reader, detector, photo, language,
                                               {"eng", "Latin", "Cyrillic", "rus"});
        const auto result = recognizer.recognize(kSquare, kAutomatic);
        ASSERT_TRUE(result.hasValue()) << example.name;
        ASSERT_EQ(result.value().size(), 4u) << example.name;
        EXPECT_EQ(result.value()[2].candidates.at(0).text, example.kept) << example.name;
        EXPECT_EQ(reader.models, example.models) << example.name;
    }
}

// A line taken for one of Chinese, Japanese and Korean is read by the three models, and the
// surest reading is kept; a Japanese reading without kana is Chinese read by the wrong model,
// one written in kana is Japanese, whatever the Chinese model reads.
TEST(AutomaticLanguage, ComparesTheEastAsianModelsOnALine) {
    const TextObservation kJapaneseLine = line("ノルウェイの森", 0.90f, 1, 0, 0);
    const TextObservation kChineseLine = line("西遊記是中国古典小说", 0.86f, 1, 0, 0);
    const TextObservation kChineseAsJapanese = line("西遊記是中国古典小説", 0.95f, 1, 0, 0);
    const TextObservation kKoreanJunk = line("롤 총 취 래", 0.30f, 1, 0, 0);
    // The Chinese model reads the kanji of a Japanese line and leaves out most of the kana.
    const TextObservation kJapaneseAsChinese = line("の森上春树", 0.92f, 1, 0, 0);
    struct Case {
        const char* name;
        TextObservation japanese;
        TextObservation chinese;
        std::string kept;
    };
    const std::vector<Case> cases = {
        {"Japanese with kana", kJapaneseLine, kChineseLine, "ノルウェイの森"},
        {"Chinese that the Japanese model reads surer, without kana", kChineseAsJapanese,
         kChineseLine, "西遊記是中国古典小说"},
        {"Japanese written in kana, which the Chinese model reads surer without them",
         line("ノルウェイの森村上春樹", 0.81f, 1, 0, 0), kJapaneseAsChinese,
         "ノルウェイの森村上春樹"},
    };
    for (const Case& example : cases) {
        MixedPage reader;
        reader.lineReadingBy = {{"HanS", {example.chinese}},
                                {"Japanese", {example.japanese}},
                                {"Hangul", {kKoreanJunk}}};
        SizeDetector detector;
        detector.crop = OrientationAndScript{.uprightTurnDegrees = 0, .script = "Korean"};
        FakeLanguage language;
        FakePhoto photo;
        AutomaticLanguageRecognizer recognizer(reader, detector, photo, language,
                                               {"eng", "HanS", "Japanese", "Hangul"});
        const auto result = recognizer.recognize(kSquare, kAutomatic);
        ASSERT_TRUE(result.hasValue()) << example.name;
        EXPECT_EQ(result.value().at(2).candidates.at(0).text, example.kept) << example.name;
        // The guess first; on a line every model is compared.
        EXPECT_EQ(reader.models, (std::vector<std::string>{"eng", "Hangul", "HanS", "Japanese"}))
            << example.name;
    }
}

TEST(AutomaticLanguage, KeepsTheEnglishLineWhenTheOtherReadingIsNotSure) {
    struct Case {
        std::optional<std::string> script;
        std::vector<TextObservation> reading;
        std::vector<std::string> models;
    };
    const std::vector<Case> cases = {
        // Latin lines keep the English reading, without loading another model.
        {"Latin", {kGermanAsLatin}, {"eng"}},
        // Nothing detected in the crop, or no installed model for its script.
        {std::nullopt, {kChinese}, {"eng"}},
        {"Greek", {kChinese}, {"eng"}},
        // A reading under 0.8, mostly digits and punctuation, or nothing at all.
        {"Han", {line("今天", 0.6f, 1, 0, 0)}, {"eng", "HanS"}},
        {"Han", {line("15 16 位 18 19", 0.9f, 0, 0, 0)}, {"eng", "HanS"}},
        {"Han", {}, {"eng", "HanS"}},
    };
    for (const Case& example : cases) {
        MixedPage reader;
        reader.lineReading = example.reading;
        SizeDetector detector;
        if (example.script) {
            detector.crop =
                OrientationAndScript{.uprightTurnDegrees = 0, .script = *example.script};
        }
        FakeLanguage language;
        FakePhoto photo;
        AutomaticLanguageRecognizer recognizer(reader, detector, photo, language, kInstalled);
        const auto result = recognizer.recognize(kSquare, kAutomatic);
        ASSERT_TRUE(result.hasValue());
        EXPECT_EQ(result.value().at(2).candidates.at(0).text, kGarbage.candidates[0].text)
            << example.script.value_or("none");
        EXPECT_EQ(reader.models, example.models) << example.script.value_or("none");
    }
}

TEST(AutomaticLanguage, LinesReadAsFiguresAreNotCheckedForAnotherScript) {
    MixedPage reader;
    reader.englishReading = line("12/05/2023 $4.50", 0.40f, 0, 0, 0);
    reader.lineReading = {line("今天早上", 0.93f, 1, 0, 0)};
    SizeDetector detector;
    detector.crop = OrientationAndScript{.uprightTurnDegrees = 0, .script = "Han"};
    FakeLanguage language;
    FakePhoto photo;
    AutomaticLanguageRecognizer recognizer(reader, detector, photo, language, kInstalled);
    const auto result = recognizer.recognize(kSquare, kAutomatic);
    ASSERT_TRUE(result.hasValue());
    EXPECT_EQ(result.value().at(2).candidates.at(0).text, "12/05/2023 $4.50");
    EXPECT_TRUE(detector.sizes.empty());
    EXPECT_EQ(reader.models, std::vector<std::string>{"eng"});
}

TEST(AutomaticLanguage, StandingLinesOfAnUprightPictureAreNotReadAgain) {
    // English read line by line from a page whose boxes are tall and narrow (table cells).
    TextObservation cell = kEnglish;
    cell.box = NormalizedBox{.x = 0.1, .y = 0.1, .width = 0.05, .height = 0.5};
    FakeReader reader;
    reader.readings["eng"] = {cell, cell};
    reader.readings["Latin"] = {kGermanAsLatin};
    FakeDetector detector;
    detector.answer = OrientationAndScript{.uprightTurnDegrees = 0, .script = "Latin"};
    FakeLanguage language;
    FakePhoto photo;
    AutomaticLanguageRecognizer recognizer(reader, detector, photo, language, kInstalled);
    const auto result = recognizer.recognize(kSquare, kAutomatic);
    ASSERT_TRUE(result.hasValue());
    EXPECT_EQ(detector.calls, 1);
    EXPECT_EQ(modelsCalled(reader), std::vector<std::string>{"eng"});

    // Stored sideways: read upright.
    detector.answer->uprightTurnDegrees = 90;
    reader.calls.clear();
    ASSERT_TRUE(recognizer.recognize(kSquare, kAutomatic).hasValue());
    EXPECT_EQ(modelsCalled(reader), (std::vector<std::string>{"eng", "eng"}));
}

// A detector that answers for the picture as stored (40 x 10) and for the probe of its lines.
class ProbeDetector final : public OrientationScriptDetector {
  public:
    std::optional<OrientationAndScript> stored;
    std::optional<OrientationAndScript> probe;

    std::optional<OrientationAndScript> detect(const Picture& picture) override {
        return picture.width == kWide.width && picture.height == kWide.height ? stored : probe;
    }
};

// The turn that sets a picture upright: the surer of the detections on the picture and on
// the probe of its lines; the probe's only upright or upside down, and for Latin or Chinese
// not against the direction classifier. A half turn is not taken where the lines as stored
// read upright: none turned over by the line engine, read surely by the English model.
TEST(AutomaticLanguage, TheSurerOfThePictureAndItsProbeTurnsItOver) {
    struct Case {
        const char* name;
        std::optional<OrientationAndScript> stored;
        std::optional<OrientationAndScript> probe;
        bool linesTurned;
        bool turned;
        TextObservation english = kGarbage;
        ReadingPath path = ReadingPath::lines;
    };
    const auto detection = [](int degrees, float orientation, const char* script,
                              float scriptConfidence) {
        return OrientationAndScript{.uprightTurnDegrees = degrees,
                                    .script = script,
                                    .orientationConfidence = orientation,
                                    .scriptConfidence = scriptConfidence};
    };
    // Small Latin text the detection turns over, on the picture and on its probe alike.
    const OrientationAndScript latinOver = detection(180, 1.08f, "Latin", 1.0f);
    const std::vector<Case> cases = {
        {"too few characters on the picture, its probe upside down", std::nullopt,
         detection(180, 1.75f, "Cyrillic", 18.9f), false, true},
        {"the picture surely upright, its probe less surely upside down",
         detection(0, 0.82f, "Cyrillic", 3.6f), detection(180, 0.53f, "Cyrillic", 0.25f), false,
         false},
        {"the picture surely upside down, its probe less surely upright",
         detection(180, 1.20f, "Cyrillic", 3.6f), detection(0, 0.23f, "Cyrillic", 1.9f), false,
         true},
        {"a probe that names no script surely", std::nullopt, detection(180, 0.9f, "Arabic", 0.0f),
         false, true},
        {"Latin letters the classifier found upright", std::nullopt,
         detection(180, 0.59f, "Latin", 10.0f), false, false},
        {"Latin letters the classifier turned over", std::nullopt,
         detection(180, 0.59f, "Latin", 10.0f), true, true},
        {"a quarter turn of a probe, whose lines do not stand on end", std::nullopt,
         detection(90, 2.0f, "Cyrillic", 5.0f), false, false},
        {"German read surely by the English model, no line turned over", latinOver, latinOver,
         false, false, kGermanAsEnglish},
        {"an unsure reading: a script the line engine does not know lying upside down", latinOver,
         latinOver, false, true},
        {"lines the line engine turned over", latinOver, latinOver, true, true, kGermanAsEnglish},
        {"a page its layout reads, whose lines were not classified", latinOver, latinOver, false,
         true, kGermanAsEnglish, ReadingPath::page},
    };
    for (const Case& example : cases) {
        FakeReader reader;
        reader.readings["eng"] = {example.english};
        reader.readings["Latin"] = {kGermanAsLatin};
        reader.readings["Cyrillic"] = {line("Зимой в деревне", 0.95f, 3, 3, 3)};
        reader.linesTurned = example.linesTurned;
        reader.path = example.path;
        ProbeDetector detector;
        detector.stored = example.stored;
        detector.probe = example.probe;
        FakeLanguage language;
        FakePhoto photo;
        AutomaticLanguageRecognizer recognizer(reader, detector, photo, language, kInstalled);
        ASSERT_TRUE(recognizer.recognize(kWide, kAutomatic).hasValue()) << example.name;
        // A picture turned over is detected again.
        EXPECT_EQ(reader.detected.size(), example.turned ? 2u : 1u) << example.name;
    }
}

// Whether lines the engine found upright read upright is told once the photo recogniser has
// read the lines the English model left to it (a street sign the detection turns over).
TEST(AutomaticLanguage, LinesLeftToThePhotoRecogniserTellWhetherTheyReadUpright) {
    struct Case {
        const char* name;
        TextObservation rereading;
        bool turned;
    };
    const Case cases[] = {
        {"read surely", line("GIORGIO ARMANI", 0.95f, 2, 0, 0), false},
        {"read unsurely", line("OIOG ANMV", 0.45f, 2, 0, 0), true},
    };
    for (const Case& example : cases) {
        LeavesALineToThePhotoReader reader;
        reader.rereading = example.rereading;
        reader.readings["eng"] = {example.rereading};
        ProbeDetector detector;
        detector.stored = OrientationAndScript{.uprightTurnDegrees = 180,
                                               .script = "Latin",
                                               .orientationConfidence = 1.08f,
                                               .scriptConfidence = 1.0f};
        detector.probe = detector.stored;
        FakeLanguage language;
        FakePhoto photo;
        AutomaticLanguageRecognizer recognizer(reader, detector, photo, language, {"eng"});
        ASSERT_TRUE(recognizer.recognize(kWide, kAutomatic).hasValue()) << example.name;
        EXPECT_EQ(reader.detected.size(), example.turned ? 2u : 1u) << example.name;
    }
}

// Where every model reads the probe of a picture turned over unsurely and one reads the probe
// of the lines as stored surely, the picture was upright.
// A detection that answers the picture with `stored` and its probes, one call after another,
// with `probes` (nothing once they run out).
class ProbeAfterProbeDetector final : public OrientationScriptDetector {
  public:
    std::optional<OrientationAndScript> stored;
    std::vector<std::optional<OrientationAndScript>> probes;
    int probeCalls = 0;

    std::optional<OrientationAndScript> detect(const Picture& picture) override {
        if (picture.width == kWide.width && picture.height == kWide.height) {
            return stored;
        }
        const auto call = static_cast<std::size_t>(probeCalls++);
        return call < probes.size() ? probes[call] : std::nullopt;
    }
};

// A probe on which the detection finds nothing is detected again with its lines' paper evened
// out, and what that finds counts.
TEST(AutomaticLanguage, AProbeTheDetectionFindsNothingOnIsDetectedAgainEvenlyLit) {
    const TextObservation russian = line("Зимой в деревне", 0.95f, 3, 3, 3);
    FakeReader reader;
    reader.readings["eng"] = {line("3HMO B AepeBHe", 0.9f, 2, 0, 0)};
    reader.readings["Cyrillic"] = {russian};
    ProbeAfterProbeDetector detector;
    detector.probes = {std::nullopt,
                       OrientationAndScript{.script = "Cyrillic", .scriptConfidence = 3.0f}};
    FakeLanguage language;
    FakePhoto photo;
    AutomaticLanguageRecognizer recognizer(reader, detector, photo, language, {"eng", "Cyrillic"});
    const auto result = recognizer.recognize(kWide, kAutomatic);
    ASSERT_TRUE(result.hasValue());
    ASSERT_FALSE(result.value().empty());
    EXPECT_EQ(result.value().at(0).candidates.at(0).text, russian.candidates[0].text);
    EXPECT_EQ(detector.probeCalls, 2);
}

TEST(AutomaticLanguage, ATurnThatNoModelReadsIsCheckedOnTheLinesAsStored) {
    // Russian as stored: a dark corner at the top left, where the probe puts the line's own.
    Picture stored = kWide;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            stored.pixels[static_cast<std::size_t>(row * stored.width + column)] = 0;
        }
    }
    struct CornerAware final : FakeRecognizer {
        std::vector<std::string> calls;
        Result<std::vector<TextObservation>, RecognitionError> answer(
            const Picture& picture, const std::string& model, const std::string& call) override {
            calls.push_back(call);
            if (model == kBaseModel) {
                return std::vector<TextObservation>{TextObservation{}};
            }
            const bool probe = picture.height == kProbeLineHeight * 2;
            const int corner = probe ? kProbeLineHeight / 2 : 0;
            const bool upright =
                picture.pixels[static_cast<std::size_t>(corner * picture.width + corner)] < 128;
            return std::vector<TextObservation>{model == "Cyrillic" && upright
                                                    ? line("Зимой в деревне", 0.95f, 3, 3, 3)
                                                    : line("ввв", 0.30f, 1, 0, 0)};
        }
    } reader;
    ProbeDetector detector;
    detector.stored = OrientationAndScript{.uprightTurnDegrees = 180,
                                           .script = "Cyrillic",
                                           .orientationConfidence = 1.3f,
                                           .scriptConfidence = 0.83f};
    detector.probe = OrientationAndScript{.uprightTurnDegrees = 180,
                                          .script = "Devanagari",
                                          .orientationConfidence = 0.62f,
                                          .scriptConfidence = 0.0f};
    FakeLanguage language;
    FakePhoto photo;
    AutomaticLanguageRecognizer recognizer(reader, detector, photo, language, kInstalled);
    const auto result = recognizer.recognize(stored, kAutomatic);
    ASSERT_TRUE(result.hasValue());
    ASSERT_FALSE(result.value().empty());
    ASSERT_FALSE(result.value().at(0).candidates.empty());
    EXPECT_EQ(result.value().at(0).candidates.at(0).text, "Зимой в деревне");
}

// Where every model reads the probe of the lines as stored unsurely and neither detection
// finds the picture upside down, the probe turned over is detected and read by its script's
// models: where one reads it surely, the picture is read turned over.
TEST(AutomaticLanguage, AProbeNoModelReadsIsReadTurnedOver) {
    // Russian stored upside down: a dark corner at the bottom right, which turned over lies
    // where the probe puts the line's own top left.
    Picture stored = kWide;
    for (int row = stored.height - 4; row < stored.height; ++row) {
        for (int column = stored.width - 4; column < stored.width; ++column) {
            stored.pixels[static_cast<std::size_t>(row * stored.width + column)] = 0;
        }
    }
    const auto uprightAt = [](const Picture& picture, int corner) {
        return picture.pixels[static_cast<std::size_t>(corner * picture.width + corner)] < 128;
    };
    const auto cornerOf = [](const Picture& picture) {
        return picture.height == kProbeLineHeight * 2 ? kProbeLineHeight / 2 : 0;
    };
    struct CornerAware final : FakeRecognizer {
        std::function<bool(const Picture&)> upright;
        Result<std::vector<TextObservation>, RecognitionError> answer(const Picture& picture,
                                                                      const std::string& model,
                                                                      const std::string&) override {
            if (model == kBaseModel) {
                return std::vector<TextObservation>{TextObservation{}};
            }
            return std::vector<TextObservation>{model == "Cyrillic" && upright(picture)
                                                    ? line("Зимой в деревне", 0.95f, 3, 3, 3)
                                                    : line("ввв", 0.30f, 1, 0, 0)};
        }
    } reader;
    reader.upright = [&](const Picture& picture) { return uprightAt(picture, cornerOf(picture)); };
    // Both detections take the picture for upright, unsurely; only an upright probe has its
    // script named.
    struct CornerDetector final : OrientationScriptDetector {
        std::function<bool(const Picture&)> upright;
        bool namesScript = true;
        std::optional<OrientationAndScript> detect(const Picture& picture) override {
            const bool probe = namesScript && picture.height == kProbeLineHeight * 2;
            return OrientationAndScript{
                .uprightTurnDegrees = 0,
                .script = probe && upright(picture) ? "Cyrillic" : "Devanagari",
                .orientationConfidence = 0.2f,
                .scriptConfidence = probe && upright(picture) ? 0.83f : 0.0f};
        }
    };
    struct Case {
        const char* name;
        std::set<std::string> installed;
        bool namesScript;
        bool turnsDoubted;
        std::string kept;
    };
    const std::set<std::string> withoutCyrillic = {"eng", "osd", "Latin", "HanS"};
    const std::vector<Case> cases = {
        {"the script named on the probe turned over", kInstalled, true, false, "Зимой в деревне"},
        {"without its model the probe turned over tells nothing", withoutCyrillic, true, false, ""},
        {"no script named, the line engine's turns in doubt: the scripts neither knows", kInstalled,
         false, true, "Зимой в деревне"},
        {"no script named, no turn in doubt", kInstalled, false, false, ""},
    };
    for (const Case& example : cases) {
        CornerDetector detector;
        detector.upright = reader.upright;
        detector.namesScript = example.namesScript;
        reader.turnsDoubted = example.turnsDoubted;
        FakeLanguage language;
        FakePhoto photo;
        AutomaticLanguageRecognizer recognizer(reader, detector, photo, language,
                                               example.installed);
        const auto result = recognizer.recognize(stored, kAutomatic);
        ASSERT_TRUE(result.hasValue()) << example.name;
        std::string kept;
        for (const TextObservation& observation : result.value()) {
            if (!observation.candidates.empty() && observation.candidates[0].text != "ввв") {
                kept = observation.candidates[0].text;
            }
        }
        EXPECT_EQ(kept, example.kept) << example.name;
    }
}

// The script comes from the probe of the picture's lines; the language from the words of the
// reading. Each case: what the English model reads, the detections of the stored picture and
// of the probe, the language identified, the models installed and what the Japanese model
// reads; then the models read and the text kept.
TEST(AutomaticLanguage, ChoosesTheScriptFromTheLinesAndTheLanguageFromTheWords) {
    // The Japanese model is surer of its reading of Chinese than the Chinese model is.
    const TextObservation kJapanese = line("今朝は早く起きて駅まで歩きました", 0.95f, 1, 0, 0);
    const TextObservation kChineseAsJapanese =
        line("星期天早上天気很好我們帯着孩子", 0.97f, 1, 0, 0);
    // The Chinese model knows no kana: it reads Japanese unsurely.
    const TextObservation kJapaneseAsChinese = line("今朝早起駅歩", 0.42f, 1, 0, 0);
    const TextObservation kSpanishAsEnglish = line("El nino anadio azucar", 0.93f, 4, 3, 3);
    const TextObservation kSpanish = line("El niño añadió azúcar", 0.95f, 4, 4, 4);
    const TextObservation kRussianAsEnglish = line("3HMO B AepeBHe", 0.9f, 2, 0, 0);
    const TextObservation kRussian = line("Зимой в деревне", 0.95f, 3, 3, 3);
    // A photographed page of another alphabet read as Latin letters, unsurely.
    const TextObservation kCyrillicAsLatin = line("Bocenn mn s6upant", 0.45f, 3, 0, 0);
    const OrientationAndScript latin{.script = "Latin", .scriptConfidence = 5.0f};
    const OrientationAndScript cyrillic{.script = "Cyrillic", .scriptConfidence = 3.0f};
    const OrientationAndScript unsureCyrillic{.script = "Cyrillic", .scriptConfidence = 0.02f};
    const OrientationAndScript japanese{.script = "Japanese", .scriptConfidence = 1.0f};
    const OrientationAndScript unsureJapanese{.script = "Japanese", .scriptConfidence = 0.02f};
    const OrientationAndScript thai{.script = "Thai", .scriptConfidence = 0.8f};
    // Capitals and figures: few dictionary words, read surely.
    const TextObservation kReceipt = line("TOTAL RM 12.50 TQ", 0.88f, 3, 1, 1);
    const IdentifiedLanguage spanish{.code = "es", .reliable = true};
    const std::set<std::string> all = {"eng", "Latin", "spa", "Cyrillic", "HanS", "Japanese"};
    struct Case {
        const char* name;
        std::vector<TextObservation> english;
        std::optional<OrientationAndScript> stored;
        std::optional<OrientationAndScript> probe;
        std::optional<IdentifiedLanguage> language;
        std::set<std::string> installed;
        TextObservation japaneseReading;
        std::vector<std::string> models;
        std::string kept;
        std::optional<TextObservation> chineseReading = std::nullopt;
        std::optional<TextCandidate> photoReading = std::nullopt;
        std::optional<TextObservation> englishPage = std::nullopt;  // where the page reads apart
        std::optional<TextObservation> thaiReading = std::nullopt;
    };
    // A picture the English model read nothing of, named Thai surely on its probe.
    const auto namedThai = [&](const char* name, TextObservation thaiReading,
                               std::vector<std::string> models, std::string kept) {
        return Case{name,
                    {TextObservation{}},
                    std::nullopt,
                    thai,
                    std::nullopt,
                    {"eng", "Thai", "Hebrew"},
                    kJapanese,
                    std::move(models),
                    std::move(kept),
                    std::nullopt,
                    std::nullopt,
                    std::nullopt,
                    std::move(thaiReading)};
    };
    const std::vector<Case> cases = {
        {"small Cyrillic text the picture's detection takes for Latin",
         {kRussianAsEnglish},
         latin,
         cyrillic,
         std::nullopt,
         all,
         kJapanese,
         {"eng", "Cyrillic (page)", "Cyrillic", "Cyrillic (page)"},
         "Зимой в деревне"},
        {"too few characters on the picture for its detection",
         {kRussianAsEnglish},
         std::nullopt,
         cyrillic,
         std::nullopt,
         all,
         kJapanese,
         {"eng", "Cyrillic (page)", "Cyrillic", "Cyrillic (page)"},
         "Зимой в деревне"},
        {"a probe's unsure detection of the script the picture's names surely agrees with it",
         {kRussianAsEnglish},
         cyrillic,
         unsureCyrillic,
         std::nullopt,
         all,
         kJapanese,
         {"eng", "Cyrillic (page)", "Cyrillic", "Cyrillic (page)"},
         "Зимой в деревне"},
        {"but not one of another script",
         {kRussianAsEnglish},
         cyrillic,
         unsureJapanese,
         std::nullopt,
         all,
         kJapanese,
         {"eng"},
         kRussianAsEnglish.candidates[0].text},
        {"a Latin guess whose lines the photo recogniser reads surely in Chinese characters "
         "gives way to the Chinese model that reads the probe best, however unsurely",
         {TextObservation{}},
         latin,
         latin,
         std::nullopt,
         {"eng", "Latin", "HanS"},
         kJapanese,
         {"eng", "eng (page)", "eng (page)", "HanS (page)", "HanS", "HanS (page)"},
         "星期天早上天气很好",
         line("星期天早上天气很好", 0.6f, 1, 0, 0),
         TextCandidate{.text = "星期天早上天气很好", .confidence = 0.9f}},
        {"but not where it reads them unsurely",
         {TextObservation{}},
         latin,
         latin,
         std::nullopt,
         {"eng", "Latin", "HanS"},
         kJapanese,
         {"eng", "eng (page)", "eng (page)", "HanS (page)", "Latin", "Latin (page)"},
         kSpanish.candidates[0].text,
         line("星期天早上天气很好", 0.6f, 1, 0, 0),
         TextCandidate{.text = "星期天早上天气很好", .confidence = 0.5f}},
        {"an unsure guess where no line was read surely: the scripts compared on the probe, the "
         "guessed one's first, until one reads it surely",
         {TextObservation{}},
         std::nullopt,
         unsureJapanese,
         std::nullopt,
         {"eng", "HanS", "Japanese", "Hangul"},
         kJapanese,
         {"eng", "Japanese (page)", "Japanese", "Japanese (page)"},
         kJapanese.candidates[0].text,
         kJapaneseAsChinese},
        {"an unsure guess whose model reads the probe unsurely, then the others in their order",
         {TextObservation{}},
         std::nullopt,
         OrientationAndScript{.script = "Thai", .scriptConfidence = 0.02f},
         std::nullopt,
         {"eng", "HanS", "Japanese", "Thai"},
         kJapanese,
         {"eng", "Thai (page)", "HanS (page)", "Japanese (page)", "Japanese", "Japanese (page)"},
         kJapanese.candidates[0].text,
         kJapaneseAsChinese},
        {"a sure guess that reads the probe unsurely, as unsurely as the English model, is "
         "compared with every script, Latin read by the English model once",
         {kGarbage},
         std::nullopt,
         thai,
         std::nullopt,
         {"eng", "Latin", "Thai", "Hebrew"},
         kJapanese,
         {"eng", "Thai (page)", "eng (page)", "Hebrew (page)", "Hebrew", "Hebrew (page)"},
         "ביום שישי בבוקר"},
        {"and so where the photo recogniser reads the lines in Latin letters unsurely",
         {kGarbage},
         std::nullopt,
         thai,
         std::nullopt,
         {"eng", "Latin", "Thai", "Hebrew"},
         kJapanese,
         {"eng", "Thai (page)", "eng (page)", "Hebrew (page)", "Hebrew", "Hebrew (page)"},
         "ביום שישי בבוקר",
         std::nullopt,
         TextCandidate{.text = "SALE 70% OFF", .confidence = 0.5f}},
        {"but where it reads them surely, only the alphabets that look like Latin are compared, "
         "and the guess's unsure reading gives way to theirs (the probe turned over is read by "
         "the guess's model too, unsurely)",
         {kGarbage},
         std::nullopt,
         thai,
         std::nullopt,
         {"eng", "Latin", "Thai", "Hebrew"},
         kJapanese,
         {"eng", "Thai (page)", "eng (page)", "Thai (page)", "Latin", "Latin (page)"},
         kSpanish.candidates[0].text,
         std::nullopt,
         TextCandidate{.text = "SALE 70% OFF", .confidence = 0.9f}},
        {"and where it reads it unsurely too, the English reading of something stays",
         {line("SALE 50 OFF", 0.55f, 2, 0, 0)},
         std::nullopt,
         japanese,
         std::nullopt,
         {"eng", "Japanese", "Hebrew"},
         line("ひらがなカタカナ", 0.3f, 1, 0, 0),
         {"eng", "Japanese (page)", "eng (page)", "Japanese (page)", "Japanese"},
         "SALE 50 OFF"},
        {"but that of nothing has every script compared",
         {TextObservation{}},
         std::nullopt,
         japanese,
         std::nullopt,
         {"eng", "Japanese", "Hebrew"},
         line("ひらがなカタカナ", 0.3f, 1, 0, 0),
         {"eng", "Japanese (page)", "eng (page)", "Hebrew (page)", "Hebrew", "Hebrew (page)"},
         "ביום שישי בבוקר",
         std::nullopt,
         std::nullopt,
         line("SALE 50 OFF", 0.55f, 2, 0, 0)},
        {"a sure guess that reads the probe unsurely where the English model reads it surely: "
         "Latin text, the English reading stays and no other model is loaded",
         {kReceipt},
         std::nullopt,
         thai,
         std::nullopt,
         {"eng", "Latin", "Thai", "Hebrew"},
         kJapanese,
         {"eng", "Thai (page)", "eng (page)"},
         kReceipt.candidates[0].text},
        namedThai("Hebrew the detection takes for Thai, read by the Thai model surely: the Hebrew "
                  "model reads it more surely",
                  line("กบายขก าอ7 กรหวก", 0.8f, 3, 2, 2),
                  {"eng", "Thai (page)", "Hebrew (page)", "Hebrew", "Hebrew (page)"},
                  "ביום שישי בבוקר"),
        namedThai("or about as surely, where the Thai reading is spelt as no Thai text is",
                  line("วาบ ภกเาม7 อก", 0.95f, 3, 2, 2),
                  {"eng", "Thai (page)", "Hebrew (page)", "Hebrew", "Hebrew (page)"},
                  "ביום שישי בבוקר"),
        namedThai("Thai text read by the Thai model more surely than by the Hebrew one",
                  line("พรุ่งนี้เช้าเราจะไปตลาด", 0.95f, 1, 1, 1),
                  {"eng", "Thai (page)", "Hebrew (page)", "Thai", "Thai (page)"},
                  "พรุ่งนี้เช้าเราจะไปตลาด"),
        {"a guess that reads the probe surely, if not as surely as a line, is not widened",
         {kGarbage},
         std::nullopt,
         OrientationAndScript{.script = "Greek", .scriptConfidence = 2.0f},
         std::nullopt,
         {"eng", "Greek", "Hebrew"},
         kJapanese,
         {"eng", "Greek (page)", "Greek", "Greek (page)"},
         "Το καλοκαίρι πηγαίναμε"},
        {"Latin text whose English reading does not stand is read with its language's model, "
         "not the Latin script's",
         {kGermanAsEnglish},
         latin,
         latin,
         IdentifiedLanguage{.code = "de", .reliable = true},
         {"eng", "Latin", "deu"},
         kJapanese,
         {"eng", "deu", "deu (page)"},
         kGermanAsLatin.candidates[0].text},
        {"a Latin guess whose English reading is unsure and in no language gives way to a "
         "script model that reads the probe surely",
         {kCyrillicAsLatin},
         latin,
         latin,
         std::nullopt,
         {"eng", "Latin", "Cyrillic"},
         kJapanese,
         {"eng", "eng (page)", "Cyrillic (page)", "Cyrillic", "Cyrillic (page)"},
         "Зимой в деревне"},
        {"as is one whose English reading holds no word the English model read, however sure",
         {line("3HMO B AepeBHe", 0.85f, 0, 0, 0)},
         latin,
         latin,
         std::nullopt,
         {"eng", "Latin", "Cyrillic"},
         kJapanese,
         {"eng", "eng (page)", "Cyrillic (page)", "Cyrillic", "Cyrillic (page)"},
         "Зимой в деревне",
         std::nullopt,
         std::nullopt,
         line("3HMO B AepeBHe", 0.45f, 2, 0, 0)},
        {"and stays Latin where no other alphabet's model reads the probe surely; scripts "
         "that do not look like Latin are not compared where the English model read something",
         {kCyrillicAsLatin},
         latin,
         latin,
         std::nullopt,
         {"eng", "Latin", "Thai"},
         kJapanese,
         {"eng", "eng (page)", "Latin", "Latin (page)"},
         kSpanish.candidates[0].text},
        {"where it read nothing, the guess was wrong: every script is compared",
         {TextObservation{}},
         latin,
         latin,
         std::nullopt,
         {"eng", "Latin", "Hebrew"},
         kJapanese,
         {"eng", "eng (page)", "eng (page)", "Hebrew (page)", "Hebrew", "Hebrew (page)"},
         "ביום שישי בבוקר"},
        {"and where none of them reads the probe surely either, the guess stays",
         {TextObservation{}},
         latin,
         latin,
         std::nullopt,
         {"eng", "Latin", "Thai"},
         kJapanese,
         {"eng", "eng (page)", "eng (page)", "Thai (page)", "Latin", "Latin (page)"},
         kSpanish.candidates[0].text},
        {"but not where the photo recogniser reads the lines in Latin letters",
         {TextObservation{}},
         latin,
         latin,
         std::nullopt,
         {"eng", "Latin", "Thai"},
         kJapanese,
         {"eng", "eng (page)", "eng (page)", "Latin", "Latin (page)"},
         kSpanish.candidates[0].text,
         std::nullopt,
         TextCandidate{.text = "Bocenn mn s6upant", .confidence = 0.9f}},
        {"an unsure English reading in a language leaves the Latin guess in no doubt",
         {kCyrillicAsLatin},
         latin,
         latin,
         IdentifiedLanguage{.code = "de", .reliable = true},
         {"eng", "Latin", "deu", "Cyrillic"},
         kJapanese,
         {"eng", "deu", "deu (page)"},
         kGermanAsLatin.candidates[0].text},
        {"but one without a word the English model read leaves it in doubt, whatever language "
         "the photo recogniser's run-together letters are taken for",
         {line("3HMO B AepeBHe", 0.85f, 0, 0, 0)},
         latin,
         latin,
         IdentifiedLanguage{.code = "mg", .reliable = true},
         {"eng", "Latin", "Cyrillic"},
         kJapanese,
         {"eng", "eng (page)", "Cyrillic (page)", "Cyrillic", "Cyrillic (page)"},
         "Зимой в деревне",
         std::nullopt,
         std::nullopt,
         line("3HMO B AepeBHe", 0.45f, 2, 0, 0)},
        {"and with the Latin model where the language is English or not known",
         {kGermanAsEnglish},
         latin,
         latin,
         IdentifiedLanguage{.code = "de", .reliable = false},
         {"eng", "Latin", "deu"},
         kJapanese,
         {"eng", "Latin", "Latin (page)"},
         kSpanish.candidates[0].text},
        {"an unsure guess where the English model read something is not",
         {kRussianAsEnglish},
         std::nullopt,
         unsureCyrillic,
         std::nullopt,
         all,
         kJapanese,
         {"eng"},
         "3HMO B AepeBHe"},
        {"East Asian scripts compared on the probe, Japanese without kana left out",
         {kGarbage},
         std::nullopt,
         japanese,
         std::nullopt,
         {"eng", "Japanese", "HanS"},
         kChineseAsJapanese,
         {"eng", "Japanese (page)", "HanS (page)", "HanS", "HanS (page)"},
         kChinese.candidates[0].text},
        {"a Japanese reading with kana is Japanese: the guess read surely, no other model loaded",
         {kGarbage},
         std::nullopt,
         japanese,
         std::nullopt,
         {"eng", "Japanese", "HanS"},
         kJapanese,
         {"eng", "Japanese (page)", "Japanese", "Japanese (page)"},
         kJapanese.candidates[0].text},
        {"without a Chinese model, the Japanese reading without kana stays",
         {kGarbage},
         std::nullopt,
         japanese,
         std::nullopt,
         {"eng", "Japanese"},
         kChineseAsJapanese,
         {"eng", "Japanese (page)", "Japanese", "Japanese (page)"},
         kChineseAsJapanese.candidates[0].text},
        {"the photo recogniser's characters tell traditional Chinese from simplified",
         {kGarbage},
         std::nullopt,
         japanese,
         IdentifiedLanguage{.code = "zh-Hant", .reliable = true},
         {"eng", "HanS", "HanT", "Japanese"},
         kChineseAsJapanese,
         {"eng", "Japanese (page)", "HanS (page)", "HanT", "HanT (page)"},
         "星期天早上天氣很好"},
        {"Spanish that the English reading passes is read with the Spanish model",
         {kSpanishAsEnglish},
         std::nullopt,
         std::nullopt,
         spanish,
         all,
         kJapanese,
         {"eng", "spa", "spa (page)"},
         "El niño añadió azúcar"},
        {"without the Spanish model, the Latin script's",
         {kSpanishAsEnglish},
         std::nullopt,
         std::nullopt,
         spanish,
         {"eng", "Latin"},
         kJapanese,
         {"eng", "Latin", "Latin (page)"},
         "El niño añadió azúcar"},
        {"without either, the English reading",
         {kSpanishAsEnglish},
         std::nullopt,
         std::nullopt,
         spanish,
         {"eng"},
         kJapanese,
         {"eng"},
         "El nino anadio azucar"},
        {"an unreliable identification keeps the English reading",
         {kSpanishAsEnglish},
         std::nullopt,
         std::nullopt,
         IdentifiedLanguage{.code = "es", .reliable = false},
         all,
         kJapanese,
         {"eng"},
         "El nino anadio azucar"},
        {"a language of another script than the reading's is not acted on",
         {kSpanishAsEnglish},
         std::nullopt,
         std::nullopt,
         IdentifiedLanguage{.code = "zh", .reliable = true},
         all,
         kJapanese,
         {"eng"},
         "El nino anadio azucar"},
        {"a script model's reading keeps the letters of its language",
         {kRussianAsEnglish},
         std::nullopt,
         cyrillic,
         IdentifiedLanguage{.code = "ru", .reliable = true},
         {"eng", "Cyrillic"},
         kJapanese,
         {"eng", "Cyrillic (page)", "Cyrillic", "Cyrillic (page)"},
         "Зимой в деревне"},
        {"the language's data reads the probe surely, and the picture its words are in",
         {kRussianAsEnglish},
         std::nullopt,
         cyrillic,
         IdentifiedLanguage{.code = "ru", .reliable = true},
         {"eng", "Cyrillic", "rus"},
         kJapanese,
         {"eng", "rus (page)", "rus", "rus (page)"},
         "Зимой в деревне"},
        {"words of a language of the script without its data are read with the script's",
         {kRussianAsEnglish},
         std::nullopt,
         cyrillic,
         IdentifiedLanguage{.code = "uk", .reliable = true},
         {"eng", "Cyrillic", "rus"},
         kJapanese,
         {"eng", "rus (page)", "Cyrillic", "Cyrillic (page)"},
         "Зимой в деревне"},
        {"English identified in an English reading reads nothing more",
         {kEnglish},
         std::nullopt,
         std::nullopt,
         IdentifiedLanguage{.code = "en", .reliable = true},
         all,
         kJapanese,
         {"eng"},
         kEnglish.candidates[0].text},
    };
    for (const Case& example : cases) {
        FakeReader reader;
        reader.readings["eng"] = example.english;
        reader.readings["Cyrillic"] = {kRussian};
        reader.readings["rus"] = {kRussian};
        reader.readings["Japanese"] = {example.japaneseReading};
        reader.readings["HanS"] = {example.chineseReading.value_or(kChinese)};
        reader.readings["HanT"] = {line("星期天早上天氣很好", 0.9f, 1, 0, 0)};
        reader.readings["spa"] = {kSpanish};
        reader.readings["Thai"] = {
            example.thaiReading.value_or(line("ภา ฬา ฯ ภา า", 0.55f, 1, 1, 1))};
        reader.readings["Hebrew"] = {line("ביום שישי בבוקר", 0.92f, 3, 0, 0)};
        reader.readings["Latin"] = {kSpanish};
        reader.readings["deu"] = {kGermanAsLatin};
        reader.readings["Greek"] = {line("Το καλοκαίρι πηγαίναμε", 0.75f, 3, 3, 2)};
        if (example.englishPage) {
            reader.pages["eng"] = {*example.englishPage};
        }
        ProbeDetector detector;
        detector.stored = example.stored;
        detector.probe = example.probe;
        FakeLanguage language;
        FakePhoto photo;
        if (example.photoReading) {
            photo.text = example.photoReading->text;
            photo.confidence = example.photoReading->confidence;
        }
        language.answer = example.language;
        AutomaticLanguageRecognizer recognizer(reader, detector, photo, language,
                                               example.installed);
        const auto result = recognizer.recognize(kWide, kAutomatic);
        ASSERT_TRUE(result.hasValue()) << example.name;
        EXPECT_EQ(modelsCalled(reader), example.models) << example.name;
        ASSERT_FALSE(result.value().empty()) << example.name;
        ASSERT_FALSE(result.value().at(0).candidates.empty()) << example.name;
        EXPECT_EQ(result.value().at(0).candidates.at(0).text, example.kept) << example.name;
    }
}

// A script named surely has its main language's data read the probe first: it loads in a
// tenth of the script data's time. Where that reads the probe unsurely (the script's other
// languages), the script's data reads it; where both do, every script's data is compared.
TEST(AutomaticLanguage, ALanguagesDataReadsTheProbeBeforeItsScripts) {
    const TextObservation kUkrainianAsRussian = line("1жак шукав яблука пд", 0.60f, 4, 2, 2);
    const TextObservation kUkrainian = line("Їжак шукав яблука під", 0.93f, 4, 4, 4);
    const TextObservation kGreek = line("Το καλοκαίρι πηγαίναμε", 0.92f, 3, 3, 3);
    struct Case {
        const char* name;
        TextObservation byCyrillic;
        std::vector<std::string> models;
        std::string kept;
    };
    const Case cases[] = {
        {"the script's data reads the probe surely",
         kUkrainian,
         {"eng", "rus (page)", "Cyrillic (page)", "ukr", "ukr (page)"},
         kUkrainian.candidates[0].text},
        {"neither reads it surely",
         kUkrainianAsRussian,
         {"eng", "rus (page)", "Cyrillic (page)", "eng (page)", "Greek (page)", "Greek",
          "Greek (page)"},
         kGreek.candidates[0].text},
    };
    for (const Case& example : cases) {
        FakeReader reader;
        reader.readings["eng"] = {kGarbage};
        reader.readings["rus"] = {kUkrainianAsRussian};
        reader.readings["Cyrillic"] = {example.byCyrillic};
        reader.readings["ukr"] = {kUkrainian};
        reader.readings["Greek"] = {kGreek};
        ProbeDetector detector;
        detector.probe = OrientationAndScript{.script = "Cyrillic", .scriptConfidence = 3.0f};
        FakeLanguage language;
        language.answer = IdentifiedLanguage{.code = "uk", .reliable = true};
        FakePhoto photo;
        AutomaticLanguageRecognizer recognizer(reader, detector, photo, language,
                                               {"eng", "Latin", "Cyrillic", "rus", "ukr", "Greek"});
        const auto result = recognizer.recognize(kWide, kAutomatic);
        ASSERT_TRUE(result.hasValue()) << example.name;
        EXPECT_EQ(modelsCalled(reader), example.models) << example.name;
        ASSERT_FALSE(result.value().empty()) << example.name;
        ASSERT_FALSE(result.value()[0].candidates.empty()) << example.name;
        EXPECT_EQ(result.value()[0].candidates[0].text, example.kept) << example.name;
    }
}

// Greek data writes the letter mu as the micro sign, which the result mends.
TEST(AutomaticLanguage, AGreekReadingKeepsTheLetterMu) {
    FakeReader reader;
    reader.readings["eng"] = {kGarbage};
    reader.readings["Greek"] = {line("του Οµήρου", 0.92f, 2, 2, 2)};
    ProbeDetector detector;
    detector.probe = OrientationAndScript{.script = "Greek", .scriptConfidence = 3.0f};
    FakeLanguage language;
    FakePhoto photo;
    AutomaticLanguageRecognizer recognizer(reader, detector, photo, language, {"eng", "Greek"});
    const auto result = recognizer.recognize(kWide, kAutomatic);
    ASSERT_TRUE(result.hasValue());
    ASSERT_FALSE(result.value().empty());
    ASSERT_FALSE(result.value()[0].candidates.empty());
    EXPECT_EQ(result.value()[0].candidates[0].text, "του Ομήρου");
}

// The whole page read by the language's model keeps accents the line crops cut off; on a
// photographed page it loses whole lines, and then the reading of the lines stays.
TEST(AutomaticLanguage, AWholePageReadingThatLosesALineLeavesTheLinesReading) {
    // The lines one under the other, each where both readings find it.
    const auto placed = [](TextObservation observation, double y) {
        observation.box.y = y;
        return observation;
    };
    const TextObservation kSpanishAsEnglish = line("El nino anadio azucar", 0.93f, 4, 3, 3);
    const TextObservation kFirst =
        placed(line("El nino anadio azucar al cafe", 0.85f, 6, 6, 5), 0.8);
    const TextObservation kSecond =
        placed(line("y los ninos aprendieron a nadar", 0.85f, 6, 6, 5), 0.6);
    const TextObservation kFirstAccented =
        placed(line("El niño añadió azúcar al café", 0.95f, 6, 6, 6), 0.8);
    const TextObservation kSecondAccented =
        placed(line("y los niños aprendieron a nadar", 0.95f, 6, 6, 6), 0.6);
    const TextObservation kThird = placed(line("en la bahia del pueblo", 0.85f, 5, 5, 4), 0.4);
    struct Case {
        const char* name;
        std::vector<TextObservation> page;
        std::vector<std::string> kept;
    };
    const std::vector<Case> cases = {
        {"the page with every line, surer",
         {kFirstAccented, kSecondAccented, kThird},
         {"El niño añadió azúcar al café", "y los niños aprendieron a nadar",
          "en la bahia del pueblo"}},
        {"the page without its last two lines, surer still",
         {kFirstAccented},
         {"El nino anadio azucar al cafe", "y los ninos aprendieron a nadar",
          "en la bahia del pueblo"}},
        {"the page without a shorter line the lines read surely, the text it lost under a "
         "line's mean",
         {kFirstAccented, kSecondAccented},
         {"El nino anadio azucar al cafe", "y los ninos aprendieron a nadar",
          "en la bahia del pueblo"}},
        {"a line of the page with no text holds none",
         {kFirstAccented, kSecondAccented, placed(line(" ", 0.95f, 0, 0, 0), 0.4)},
         {"El nino anadio azucar al cafe", "y los ninos aprendieron a nadar",
          "en la bahia del pueblo"}},
    };
    for (const Case& example : cases) {
        FakeReader reader;
        reader.readings["eng"] = {kSpanishAsEnglish, kSpanishAsEnglish, kSpanishAsEnglish};
        reader.readings["spa"] = {kFirst, kSecond, kThird};
        reader.pages["spa"] = example.page;
        FakeDetector detector;
        FakeLanguage language;
        language.answer = IdentifiedLanguage{.code = "es", .reliable = true};
        FakePhoto photo;
        AutomaticLanguageRecognizer recognizer(reader, detector, photo, language, {"eng", "spa"});
        const auto result = recognizer.recognize(kWide, kAutomatic);
        ASSERT_TRUE(result.hasValue()) << example.name;
        std::vector<std::string> kept;
        for (const TextObservation& observation : result.value()) {
            kept.push_back(observation.candidates.at(0).text);
        }
        EXPECT_EQ(kept, example.kept) << example.name;
    }
}

// The language model's reading replaces the English one when it reads better or still reads
// surely as the language: Vietnamese syllables are few dictionary words. Junk from a photo whose
// few English words the identifier took for Italian is neither, nor a sign whose brand name
// names a language its model reads the other lines of unsurely; no reading that holds a line
// less replaces the English one.
TEST(AutomaticLanguage, KeepsALanguageReadingThatReadsBetterOrStillReadsAsTheLanguage) {
    struct Case {
        const char* name;
        std::vector<TextObservation> english;
        const char* code;
        const char* model;
        std::vector<TextObservation> inLanguage;
        bool identifiedAgain;
        std::vector<std::string> kept;
    };
    const TextObservation vietnamese = line("Sáng sớm chúng tôi đi", 0.88f, 5, 2, 1);
    const std::vector<Case> cases = {
        {"still the language",
         {line("Sang som chung toi di", 0.93f, 5, 4, 4)},
         "vi",
         "vie",
         {vietnamese},
         true,
         {"Sáng sớm chúng tôi đi"}},
        {"neither",
         {line("to Harbourfront BuonaViota", 0.9f, 3, 2, 2)},
         "it",
         "ita",
         {line("to Harbourfront DLZE Luz Vi iBss", 0.5f, 5, 1, 1)},
         false,
         {"to Harbourfront BuonaViota"}},
        {"still the language but read unsurely",
         {line("GIORGIO ARMANI Cartier", 0.92f, 3, 3, 3)},
         "it",
         "ita",
         {line("GIORGIO ARMANI arti al i U ARI TTM IT", 0.51f, 6, 3, 2)},
         true,
         {"GIORGIO ARMANI Cartier"}},
        {"still the language but a line less",
         {line("Sang som chung toi di", 0.93f, 5, 4, 4),
          line("cho de mua rau va trai cay tuoi ngon cho ca nha", 0.93f, 12, 10, 10)},
         "vi",
         "vie",
         {vietnamese},
         true,
         {"Sang som chung toi di", "cho de mua rau va trai cay tuoi ngon cho ca nha"}},
    };
    for (const Case& example : cases) {
        FakeReader reader;
        reader.readings["eng"] = example.english;
        reader.readings[example.model] = example.inLanguage;
        FakeDetector detector;
        FakePhoto photo;
        FakeLanguage language;
        language.answer = IdentifiedLanguage{.code = example.code, .reliable = true};
        if (!example.identifiedAgain) {
            language.unidentified.insert(example.inLanguage.at(0).candidates[0].text);
        }
        AutomaticLanguageRecognizer recognizer(reader, detector, photo, language,
                                               {"eng", "vie", "ita"});
        const auto result = recognizer.recognize(kWide, kAutomatic);
        ASSERT_TRUE(result.hasValue()) << example.name;
        std::vector<std::string> kept;
        for (const TextObservation& observation : result.value()) {
            kept.push_back(observation.candidates.at(0).text);
        }
        EXPECT_EQ(kept, example.kept) << example.name;
    }
}

// An English reading that does not stand, surely in another Latin language, is read in that
// language without the orientation and script detections, unless the line engine turned lines
// over: the page may be stored upside down, and the detections turn it whole.
TEST(AutomaticLanguage, AnotherLatinLanguageInTheEnglishReadingIsReadWithoutDetections) {
    struct Case {
        const char* name;
        bool linesTurned;
        IdentifiedLanguage language;
        bool detected;
    };
    const std::vector<Case> cases = {
        {"German, the lines found upright", false, {.code = "de", .reliable = true}, false},
        {"German, lines turned over by the line engine",
         true,
         {.code = "de", .reliable = true},
         true},
        {"a language the identifier is not sure of",
         false,
         {.code = "de", .reliable = false},
         true},
        {"English that does not stand", false, {.code = "en", .reliable = true}, true},
        {"a language without its model", false, {.code = "fi", .reliable = true}, true},
    };
    for (const Case& example : cases) {
        FakeReader reader;
        reader.linesTurned = example.linesTurned;
        reader.readings["eng"] = {kGermanAsEnglish};
        reader.readings["deu"] = {kGermanAsLatin};
        reader.readings["Latin"] = {kGermanAsLatin};
        FakeDetector detector;
        detector.answer = OrientationAndScript{.script = "Latin", .scriptConfidence = 5.0f};
        FakePhoto photo;
        FakeLanguage language;
        language.answer = example.language;
        AutomaticLanguageRecognizer recognizer(reader, detector, photo, language,
                                               {"eng", "Latin", "deu"});
        const auto result = recognizer.recognize(kWide, kAutomatic);
        ASSERT_TRUE(result.hasValue()) << example.name;
        EXPECT_EQ(detector.calls > 0, example.detected) << example.name;
        EXPECT_EQ(result.value().at(0).candidates.at(0).text, kGermanAsLatin.candidates[0].text)
            << example.name;
    }
}

TEST(ReadingSummary, EnglishStandsOtherLanguagesAndScriptsDoNot) {
    EXPECT_TRUE(baseReadingStands(summarizeReading({kEnglish})));
    EXPECT_TRUE(baseReadingStands(summarizeReading({})));
    EXPECT_FALSE(baseReadingStands(summarizeReading({kGermanAsEnglish})));
    // Most garbage "words" are in the dictionary, but none was read with confidence.
    EXPECT_FALSE(baseReadingStands(summarizeReading({kGarbage})));
    // Text without a single letter word (digits, symbols) is not English enough to stand.
    EXPECT_FALSE(baseReadingStands(summarizeReading({line("12.50 7/4", 0.9f, 0, 0, 0)})));
    // A page of English with a few unknown names still stands.
    EXPECT_TRUE(baseReadingStands(
        summarizeReading({kEnglish, kEnglish, line("Lumetra glyphscan", 0.9f, 2, 0, 0)})));
}

TEST(ReadingSummary, WeighsConfidenceByTextLength) {
    const ReadingSummary summary =
        summarizeReading({line("aaaaaaaaa", 1.0f, 1, 1, 1), line("b", 0.0f, 0, 0, 0)});
    EXPECT_EQ(summary.characters, 10);
    EXPECT_DOUBLE_EQ(summary.confidence, 0.9);
    EXPECT_FALSE(readsBetter(summarizeReading({}), summary));
}

TEST(ReadingSummary, AReadingReadsBetterByConfidenceAndSureWordsUnlessClearlyLessSure) {
    struct Case {
        const char* name;
        TextObservation candidate;
        TextObservation current;
        bool better;
    };
    const Case cases[] = {
        {"surer, the same words", line("Große Bäume", 0.95f, 2, 2, 2),
         line("Grosse Baume", 0.90f, 2, 2, 2), true},
        {"a little less sure, more sure words", line("El niño añadió", 0.88f, 3, 3, 3),
         line("El nino anadio", 0.93f, 3, 1, 1), true},
        {"clearly less sure, however many words", line("MF tthó eses ez", 0.55f, 4, 4, 4),
         line("ZARA TOPSHOP UNIQLO", 0.96f, 3, 0, 0), false},
        {"no text", line("", 0.99f, 0, 0, 0), line("EXIT", 0.50f, 1, 0, 0), false},
    };
    for (const Case& example : cases) {
        EXPECT_EQ(
            readsBetter(summarizeReading({example.candidate}), summarizeReading({example.current})),
            example.better)
            << example.name;
    }
}

TEST(ReadingSummary, LinesInDoubtAreUnsureAndNotEnglish) {
    EXPECT_TRUE(lineInDoubt(summarizeReading({kGarbage})));
    EXPECT_FALSE(lineInDoubt(summarizeReading({kEnglish})));
    // Sure, even if not English: a line of German read well enough keeps its reading.
    EXPECT_FALSE(lineInDoubt(summarizeReading({kGermanAsEnglish})));
    // Too short to tell.
    EXPECT_FALSE(lineInDoubt(summarizeReading({line("Xq", 0.1f, 1, 0, 0)})));
}

TEST(ReadingSummary, MostlyBeyondAsciiCountsCharactersNotBytes) {
    EXPECT_TRUE(mostlyBeyondAscii("今天 早上"));
    EXPECT_TRUE(mostlyBeyondAscii("Утром мы, 7"));
    EXPECT_FALSE(mostlyBeyondAscii("15 16 位 18"));
    EXPECT_FALSE(mostlyBeyondAscii("mkim@crtllc.com"));
    EXPECT_FALSE(mostlyBeyondAscii("ab 位"));  // one character beyond against two
    EXPECT_FALSE(mostlyBeyondAscii(""));
}

TEST(ReadingSummary, FiguresAreDigitsAndSignsWithoutAWordOfLetters) {
    for (const char* figures :
         {"12/05/2023", "$4.50", "+1 212 767-6085", "(75.9) 20.4%", "MNK-T1_6060263876", "4.1 |"}) {
        EXPECT_TRUE(readsAsFigures(figures)) << figures;
    }
    for (const char* words :
         {"", "---", "Total 4.50", "INV No.: 593101", "FRIZSRTEBC-BIC", "今天 15", "YTPOM 3a"}) {
        EXPECT_FALSE(readsAsFigures(words)) << words;
    }
}

TEST(LetterWord, TwoOrMoreLettersWithPunctuationAround) {
    EXPECT_TRUE(isLetterWord("noon."));
    EXPECT_TRUE(isLetterWord("(Brötchen),"));
    EXPECT_TRUE(isLetterWord("утром"));
    EXPECT_FALSE(isLetterWord("a"));
    EXPECT_FALSE(isLetterWord("7/4rS"));
    EXPECT_FALSE(isLetterWord("12.50"));
    EXPECT_FALSE(isLetterWord("--"));
}

}  // namespace
}  // namespace glyphscan
