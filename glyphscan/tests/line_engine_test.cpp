#include "glyphscan/recognition/line_engine.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "glyphscan/tests/detected_lines.h"

namespace glyphscan {
namespace {

// Crops carry their line's left edge as their width, so the fakes know which line they read.
class FakeDetector final : public LineDetector {
  public:
    std::vector<DetectedLine> lines;
    bool fails = false;
    int detections = 0;

    Result<std::vector<DetectedLine>, RecognitionError> detectLines(const Picture&) override {
        ++detections;
        if (fails) {
            return RecognitionError{"the detector broke."};
        }
        return lines;
    }
    std::vector<DetectedLine> cropped;

    // A crop of a line listed from its lower corners (turned over) is 2 high, any other 1.
    Picture cropLine(const Picture&, const DetectedLine& line) override {
        cropped.push_back(line);
        return Picture{.width = line.bounds.left + 1,
                       .height = line.corners[0].y > line.corners[2].y ? 2 : 1,
                       .layout = PixelLayout::gray8,
                       .pixels = {},
                       .pixelsPerInch = 0};
    }
};

class FakeTextReader final : public PageReader, public LineReader {
  public:
    std::map<int, TextCandidate> lineReadings;  // by the line's left edge
    std::vector<PageLine> page;
    std::vector<std::string> languagesAsked;
    int pagesRead = 0;

    Result<std::vector<PageLine>, RecognitionError> readPage(
        const Picture&, const ReadingRequest& request) override {
        languagesAsked.push_back(request.language);
        ++pagesRead;
        return page;
    }
    Result<TextCandidate, RecognitionError> readLine(const Picture& crop,
                                                     const ReadingRequest& request) override {
        languagesAsked.push_back(request.language);
        if (request.language == "broken") {
            return RecognitionError{"no such language."};
        }
        return lineReadings.at(crop.width - 1);
    }
};

class FakePhotoReader final : public PhotoLineReader {
  public:
    std::map<int, TextCandidate> readings;
    std::vector<int> asked;
    std::vector<PhotoScript> scripts;
    // Lines whose crops it reads sure turned over and unsure as found, whatever else it holds.
    std::set<int> uprightTurnedOver;

    Result<std::vector<TextCandidate>, RecognitionError> readLines(std::span<const Picture> crops,
                                                                   PhotoScript script) override {
        std::vector<TextCandidate> result;
        if (script == PhotoScript::any && !crops.empty() &&
            uprightTurnedOver.contains(crops[0].width - 1)) {
            for (const Picture& crop : crops) {
                result.push_back({"", uprightTurnedOver.contains(crop.width - 1) && crop.height == 2
                                          ? 0.9f
                                          : 0.1f});
            }
            return result;
        }
        scripts.push_back(script);
        for (const Picture& crop : crops) {
            asked.push_back(crop.width - 1);
            result.push_back(readings.at(crop.width - 1));
        }
        return result;
    }
};

// Finds the crops of the lines whose left edges it holds upside down.
class FakeDirectionClassifier final : public LineDirectionClassifier {
  public:
    std::map<int, float> upsideDownAt;

    Result<std::vector<float>, RecognitionError> upsideDown(
        std::span<const Picture> crops) override {
        std::vector<float> chances;
        for (const Picture& crop : crops) {
            const auto found = upsideDownAt.find(crop.width - 1);
            chances.push_back(found == upsideDownAt.end() ? 0.01f : found->second);
        }
        return chances;
    }
};

// A grey picture, 1000 x 500 unless told.
Picture greyPicture(int width = 1000, int height = 500) {
    return Picture{
        .width = width,
        .height = height,
        .layout = PixelLayout::gray8,
        .pixels = std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, 255),
        .pixelsPerInch = 0};
}

// A picture of red and blue stripes, as colourful as a photo; 1000 x 500 unless told.
Picture colourfulPicture(int width = 1000, int height = 500) {
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    Picture picture{.width = width,
                    .height = height,
                    .layout = PixelLayout::rgb24,
                    .pixels = std::vector<std::uint8_t>(pixels * 3, 0),
                    .pixelsPerInch = 0};
    for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
        picture.pixels[pixel * 3 + ((pixel / 10) % 2 == 0 ? 0 : 2)] = 220;
    }
    return picture;
}

struct Engine {
    FakeDetector detector;
    FakeTextReader reader;
    FakePhotoReader photo;
    FakeDirectionClassifier direction;
    LineEngine engine{ReadingStages{.detector = detector,
                                    .pageReader = reader,
                                    .lineReader = reader,
                                    .photoReader = photo,
                                    .directionClassifier = direction}};

    // The picture's lines, detected, read with `model`.
    Result<std::vector<TextObservation>, RecognitionError> readLines(const Picture& picture,
                                                                     const ReadingModel& model) {
        const auto lines = engine.detect(picture, RecognitionSettings{});
        if (!lines.hasValue()) {
            return lines.error();
        }
        return engine.readLines(picture, lines.value(), RecognitionSettings{}, model);
    }
};

// The texts of the lines read; a line left unread shows as "(unread)".
std::vector<std::string> texts(const std::vector<TextObservation>& observations) {
    std::vector<std::string> result;
    for (const TextObservation& observation : observations) {
        result.push_back(observation.candidates.empty() ? "(unread)"
                                                        : observation.candidates.at(0).text);
    }
    return result;
}

// A receipt line with its price, and a line below it; the detector lists them out of order.
// The line reader doubts the price and the line below, the photo reader reads them surely.
void receiptLines(Engine& setup) {
    setup.detector.lines = {boxLine(10, 100, 300, 130), boxLine(800, 12, 950, 38),
                            boxLine(20, 10, 400, 40)};
    setup.reader.lineReadings = {
        {20, {"COFFEE", 0.95f}}, {800, {"3.5O", 0.60f}}, {10, {"T0TAL", 0.40f}}};
    setup.photo.readings = {{800, {"3.50", 0.97f}}, {10, {"TOTAL", 0.90f}}};
}

TEST(LineEngine, ReadsLinesInReadingOrderAndDoubtfulOnesAgain) {
    Engine setup;
    receiptLines(setup);
    const auto outcome = setup.engine.recognize(greyPicture(), RecognitionSettings{});
    ASSERT_TRUE(outcome.hasValue());
    EXPECT_EQ(texts(outcome.value()), (std::vector<std::string>{"COFFEE", "3.50", "TOTAL"}));
    EXPECT_EQ(setup.photo.asked, (std::vector<int>{800, 10}));  // only the doubtful ones
    EXPECT_EQ(setup.reader.pagesRead, 0);
    // The detector's box, normalised with its origin at the lower left.
    const NormalizedBox& box = outcome.value()[0].box;
    EXPECT_DOUBLE_EQ(box.x, 0.02);
    EXPECT_DOUBLE_EQ(box.y, 0.92);
    EXPECT_DOUBLE_EQ(box.width, 0.38);
    EXPECT_DOUBLE_EQ(box.height, 0.06);
    EXPECT_FLOAT_EQ(outcome.value()[1].candidates[0].confidence, 0.97f);
}

// Read in two steps, the lines the line reader doubts wait for the photo recogniser without a
// candidate; the second step gives what one reading gives.
TEST(LineEngine, ReadsInTwoStepsWhatItReadsInOne) {
    Engine setup;
    receiptLines(setup);
    const auto lines = setup.engine.detect(greyPicture(), RecognitionSettings{});
    ASSERT_TRUE(lines.hasValue());
    const ReadingModel english = readingModel("eng");
    auto first =
        setup.engine.readLinesFirst(greyPicture(), lines.value(), RecognitionSettings{}, english);
    ASSERT_TRUE(first.hasValue());
    EXPECT_EQ(texts(first.value().observations),
              (std::vector<std::string>{"COFFEE", "(unread)", "(unread)"}));
    EXPECT_EQ(first.value().doubtful, (std::vector<std::size_t>{1, 2}));
    EXPECT_TRUE(setup.photo.asked.empty());
    const auto second =
        setup.engine.rereadDoubtful(greyPicture(), lines.value(), std::move(first.value()));
    ASSERT_TRUE(second.hasValue());
    const auto once =
        setup.engine.readLines(greyPicture(), lines.value(), RecognitionSettings{}, english);
    ASSERT_TRUE(once.hasValue());
    EXPECT_EQ(texts(second.value()), (std::vector<std::string>{"COFFEE", "3.50", "TOTAL"}));
    EXPECT_EQ(texts(second.value()), texts(once.value()));
    for (std::size_t index = 0; index < once.value().size(); ++index) {
        EXPECT_EQ(second.value()[index].box.y, once.value()[index].box.y);
    }
}

TEST(LineEngine, UpsideDownLinesAreReadTurnedOverAndInTheirOwnOrder) {
    Engine setup;
    // A picture stored upside down: its first line is at the bottom, its last one at the top.
    setup.detector.lines = {boxLine(500, 50, 900, 80), boxLine(100, 400, 900, 430),
                            boxLine(300, 200, 900, 230)};
    setup.reader.lineReadings = {
        {100, {"first", 0.95f}}, {300, {"second", 0.95f}}, {500, {"third", 0.95f}}};
    // The shortest line alone is doubtful; the others say the picture is upside down, and the
    // recogniser reads the longest ones better so.
    setup.direction.upsideDownAt = {{100, 0.99f}, {300, 0.99f}, {500, 0.4f}};
    setup.photo.uprightTurnedOver = {100, 300, 500};
    const auto outcome = setup.engine.recognize(greyPicture(), RecognitionSettings{});
    ASSERT_TRUE(outcome.hasValue());
    EXPECT_EQ(texts(outcome.value()), (std::vector<std::string>{"first", "second", "third"}));
    // Tesseract's crops start at the lines' lower right corners; boxes stay where they are.
    const DetectedLine& last = setup.detector.cropped.back();
    EXPECT_DOUBLE_EQ(last.corners[0].x, 900.0);
    EXPECT_DOUBLE_EQ(last.corners[0].y, 80.0);
    EXPECT_DOUBLE_EQ(outcome.value()[0].box.y, 0.14);
}

// A line left out keeps the surer of its two readings as its unsure one.
TEST(LineEngine, LeavesOutLinesNeitherRecogniserReadsWell) {
    Engine setup;
    setup.detector.lines = {boxLine(10, 10, 300, 40), boxLine(10, 100, 300, 130),
                            boxLine(10, 200, 300, 230), boxLine(10, 300, 300, 330)};
    setup.detector.lines[1].bounds.left = 11;
    setup.detector.lines[2].bounds.left = 12;
    setup.detector.lines[3].bounds.left = 13;
    setup.reader.lineReadings = {{10, {"kept by the line reader", 0.80f}},
                                 {11, {"texture", 0.79f}},
                                 {12, {"nearly", 0.30f}},
                                 {13, {"8AN 5O0N", 0.20f}}};
    setup.photo.readings = {
        {11, {"#%", 0.74f}}, {12, {"kept by the photo reader", 0.75f}}, {13, {"BAN SOON", 0.66f}}};
    const auto outcome = setup.engine.recognize(colourfulPicture(), RecognitionSettings{});
    ASSERT_TRUE(outcome.hasValue());
    EXPECT_EQ(texts(outcome.value()),
              (std::vector<std::string>{"kept by the line reader", "(unread)",
                                        "kept by the photo reader", "(unread)"}));
    std::vector<std::string> unsure;
    for (const TextObservation& observation : outcome.value()) {
        unsure.push_back(observation.unsure ? observation.unsure->text : "-");
    }
    EXPECT_EQ(unsure, (std::vector<std::string>{"-", "texture", "-", "BAN SOON"}));
}

// Where the line reader's reading of a line is doubtful enough to ask the photo reader: below 0.80
// on a colourful picture, below 0.70 on a grey one, never on a grey one at least 1200 pixels on its
// shorter side (a scanned page), where even a line read at 0.30 keeps the line reader's text.
TEST(LineEngine, GreyPicturesKeepTheLineReadersLinesFromALowerConfidence) {
    struct Case {
        const char* name;
        Picture picture;
        float lineReaderConfidence;
        bool photoAsked;
    };
    const std::vector<Case> cases = {
        {"colourful at 0.80", colourfulPicture(), 0.80f, false},
        {"colourful at 0.79", colourfulPicture(), 0.79f, true},
        {"colourful at 0.70", colourfulPicture(), 0.70f, true},
        {"grey at 0.70", greyPicture(), 0.70f, false},
        {"grey at 0.69", greyPicture(), 0.69f, true},
        {"scanned page at 0.30", greyPicture(1200, 1600), 0.30f, false},
        {"grey 1199 wide at 0.69", greyPicture(1199, 1600), 0.69f, true},
        {"grey 1199 high at 0.69", greyPicture(1600, 1199), 0.69f, true},
        {"colourful 1200 x 1600 at 0.79", colourfulPicture(1200, 1600), 0.79f, true},
    };
    for (const Case& c : cases) {
        Engine setup;
        setup.detector.lines = {boxLine(10, 10, 300, 40)};
        setup.reader.lineReadings = {{10, {"the line reader's line", c.lineReaderConfidence}}};
        setup.photo.readings = {{10, {"the photo reader's line", 0.9f}}};
        const auto outcome = setup.engine.recognize(c.picture, RecognitionSettings{});
        ASSERT_TRUE(outcome.hasValue()) << c.name;
        EXPECT_EQ(!setup.photo.asked.empty(), c.photoAsked) << c.name;
        EXPECT_EQ(texts(outcome.value()),
                  std::vector<std::string>{c.photoAsked ? "the photo reader's line"
                                                        : "the line reader's line"})
            << c.name;
    }
}

TEST(LineEngine, ScriptModelsSayWhatThePhotoReaderMayDo) {
    Engine setup;
    setup.detector.lines = {boxLine(10, 10, 300, 40), boxLine(10, 100, 300, 130)};
    setup.detector.lines[1].bounds.left = 11;
    setup.reader.lineReadings = {{10, {"Утром мы", 0.62f}}, {11, {"今天早上", 0.40f}}};
    setup.reader.page = {
        PageLine{.candidate = {"whole page", 0.9f},
                 .box = PixelBox{.left = 10, .top = 10, .right = 300, .bottom = 130}}};
    setup.photo.readings = {{10, {"Yrpom", 0.9f}}, {11, {"今天早上", 0.95f}}};

    // Cyrillic: the photo reader has no Cyrillic letters; the line reader's lines are kept.
    auto outcome = setup.readLines(greyPicture(), readingModel("Cyrillic"));
    ASSERT_TRUE(outcome.hasValue());
    EXPECT_EQ(texts(outcome.value()), (std::vector<std::string>{"Утром мы", "今天早上"}));
    EXPECT_TRUE(setup.photo.asked.empty());

    // Chinese: doubtful lines are read again with all of the photo reader's characters.
    outcome = setup.readLines(greyPicture(), readingModel("HanS"));
    ASSERT_TRUE(outcome.hasValue());
    EXPECT_EQ(setup.photo.scripts, std::vector<PhotoScript>{PhotoScript::any});

    // A whole-page reading.
    outcome = setup.engine.readPage(
        greyPicture(), readingRequest(readingModel("Cyrillic"), RecognitionSettings{}));
    ASSERT_TRUE(outcome.hasValue());
    EXPECT_EQ(texts(outcome.value()), std::vector<std::string>{"whole page"});
    EXPECT_EQ(setup.reader.pagesRead, 1);
}

// The automatic language reading reads a picture again with other models: each reading takes
// the lines detected once, and a whole-page reading needs none.
TEST(LineEngine, ReadingsWithEachModelTakeTheLinesDetectedOnce) {
    Engine setup;
    setup.detector.lines = {boxLine(10, 10, 300, 40)};
    setup.reader.lineReadings = {{10, {"a line", 0.95f}}};
    const RecognitionSettings settings;
    EXPECT_TRUE(
        setup.engine.readPage(greyPicture(), readingRequest(readingModel("Latin"), settings))
            .hasValue());
    EXPECT_EQ(setup.detector.detections, 0);
    const auto lines = setup.engine.detect(greyPicture(), settings);
    ASSERT_TRUE(lines.hasValue());
    for (const char* model : {"eng", "Latin"}) {
        EXPECT_TRUE(
            setup.engine.readLines(greyPicture(), lines.value(), settings, readingModel(model))
                .hasValue());
    }
    EXPECT_EQ(setup.detector.detections, 1);
    EXPECT_EQ(setup.reader.languagesAsked, (std::vector<std::string>{"Latin", "eng", "Latin"}));
}

TEST(LineEngine, ColumnsGoThroughThePageReading) {
    Engine setup;
    for (int row = 0; row < 6; ++row) {
        setup.detector.lines.push_back(boxLine(50, 20 + row * 40, 470, 50 + row * 40));
        setup.detector.lines.push_back(boxLine(530, 20 + row * 40, 950, 50 + row * 40));
    }
    setup.reader.page = {PageLine{.candidate = {"left column", 0.9f},
                                  .box = {.left = 50, .top = 20, .right = 470, .bottom = 250}},
                         PageLine{.candidate = {"right column", 0.9f},
                                  .box = {.left = 530, .top = 20, .right = 950, .bottom = 250}}};
    const auto outcome = setup.engine.recognize(greyPicture(), RecognitionSettings{});
    ASSERT_TRUE(outcome.hasValue());
    EXPECT_EQ(texts(outcome.value()), (std::vector<std::string>{"left column", "right column"}));
    EXPECT_DOUBLE_EQ(outcome.value()[1].box.x, 0.53);
    EXPECT_DOUBLE_EQ(outcome.value()[1].box.y, 0.5);
    EXPECT_TRUE(setup.photo.asked.empty());
}

TEST(LineEngine, LinesBelowTheMinimumTextHeightAreNotRead) {
    Engine setup;
    setup.detector.lines = {boxLine(10, 10, 300, 14), boxLine(20, 100, 300, 130)};
    setup.reader.lineReadings = {{20, {"tall enough", 0.9f}}};
    RecognitionSettings settings;
    settings.minimumTextHeight = 0.01f;  // 5 of the picture's 500 pixels
    const auto outcome = setup.engine.recognize(greyPicture(), settings);
    ASSERT_TRUE(outcome.hasValue());
    EXPECT_EQ(texts(outcome.value()), (std::vector<std::string>{"tall enough"}));
}

TEST(LineEngine, TheLanguageReachesTheLineReaderAndFailuresComeBack) {
    Engine setup;
    setup.detector.lines = {boxLine(10, 10, 300, 40)};
    LineEngineTuning tuning;
    tuning.language = "broken";
    LineEngine broken(ReadingStages{.detector = setup.detector,
                                    .pageReader = setup.reader,
                                    .lineReader = setup.reader,
                                    .photoReader = setup.photo,
                                    .directionClassifier = setup.direction},
                      tuning);
    const auto outcome = broken.recognize(greyPicture(), RecognitionSettings{});
    ASSERT_FALSE(outcome.hasValue());
    EXPECT_EQ(outcome.error().description, "no such language.");
    EXPECT_EQ(setup.reader.languagesAsked, (std::vector<std::string>{"broken"}));

    setup.detector.fails = true;
    const auto undetected = setup.engine.recognize(greyPicture(), RecognitionSettings{});
    ASSERT_FALSE(undetected.hasValue());
    EXPECT_EQ(undetected.error().description, "the detector broke.");
}

}  // namespace
}  // namespace glyphscan
