// Reads one picture both ways, the whole-page reading and the line path, and prints the
// router's signals beside both texts and their times as one JSON object. Used by
// reading_paths.py to weigh the router's thresholds against known text.
//   glyphscan_reading_paths PICTURE
#include <chrono>
#include <iostream>

#include <nlohmann/json.hpp>

#include "glyphscan/command/recognition_command.h"
#include "glyphscan/decode/picture_file_decoder.h"
#include "glyphscan/networks/dbnet_line_detector.h"
#include "glyphscan/networks/direction_classifier.h"
#include "glyphscan/networks/paddle_line_recognizer.h"
#include "glyphscan/process/engine_threads.h"
#include "glyphscan/recognition/colourfulness.h"
#include "glyphscan/recognition/line_engine.h"
#include "glyphscan/recognition/reading_order.h"
#include "glyphscan/tesseract/tesseract_reader.h"

namespace {

using Clock = std::chrono::steady_clock;

// Clock is steady, so a change of the system time during a run cannot distort a span. The double
// duration keeps fractions: 1500 ms gives 1.5.
double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Takes only the first candidate of each observation and ends it with a newline; an observation
// without candidates adds nothing, not even a blank line. Both page_text and lines_text are built
// here, so they share one layout.
std::string joined(const std::vector<glyphscan::TextObservation>& observations) {
    std::string text;
    for (const auto& observation : observations) {
        if (!observation.candidates.empty()) {
            text += observation.candidates.front().text;
            text += '\n';
        }
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace glyphscan;
    // Wrong usage exits with 2, while a picture that cannot be decoded or read exits with 1, so a
    // calling script can tell them apart.
    if (argc != 2) {
        std::cerr << "usage: glyphscan_reading_paths PICTURE\n";
        return 2;
    }
    // Comes before any engine is constructed, so every time measured below is taken under the same
    // thread setting.
    runEngineLoopsOnTheCallingThread();
    PictureFileDecoder decoder;
    const auto picture = decoder.decodeFile(argv[1]);
    if (!picture) {
        std::cerr << "cannot decode " << argv[1] << "\n";
        return 1;
    }
    DbnetLineDetector detector(GLYPHSCAN_MODEL_DIR "/text_detection.onnx");
    TesseractReader tesseract(GLYPHSCAN_TESSDATA_DIR);
    PaddleLineRecognizer photoReader(GLYPHSCAN_MODEL_DIR "/text_recognition.onnx",
                                     GLYPHSCAN_MODEL_DIR "/text_recognition_characters.txt");
    DirectionClassifier directionClassifier(GLYPHSCAN_MODEL_DIR "/text_direction.onnx");
    const ReadingStages stages{
        .detector = detector,
        .pageReader = tesseract,
        .lineReader = tesseract,
        .photoReader = photoReader,
        .directionClassifier = directionClassifier,
    };
    const RecognitionSettings settings = commandRecognitionSettings();

    // Restarted before each stage; the constructors of the detector and readers above fall outside
    // every measured span.
    auto start = Clock::now();
    const auto lines = detector.detectLines(*picture);
    const double detectSeconds = secondsSince(start);
    start = Clock::now();
    const auto page = tesseract.readPage(*picture, ReadingRequest{});
    const double pageSeconds = secondsSince(start);
    // Both results are unwrapped with value() below, so a failure of either ends the run. The
    // later readings are treated more mildly: a failed one leaves empty text, zeros or absent keys
    // in the report.
    if (!lines.hasValue() || !page.hasValue()) {
        std::cerr << "recognition failed\n";
        return 1;
    }
    std::vector<TextObservation> pageObservations;
    for (const PageLine& line : page.value()) {
        // Wrapped as an observation only so that joined() can take it; the box stays empty because
        // joined() reads nothing but the text.
        pageObservations.push_back(TextObservation{.candidates = {line.candidate}, .box = {}});
    }
    start = Clock::now();
    // Forced, so that the line path is also measured for pictures the router would send to the
    // page reading. The clock already runs, so lines_seconds includes constructing this engine.
    LineEngine linePath(stages, LineEngineTuning{.forcedPath = ReadingPath::lines});
    const auto lineObservations = linePath.recognize(*picture, settings);
    const double lineSeconds = secondsSince(start);
    // Every line read both ways, in reading order, for weighing the choice between them.
    std::vector<PixelBox> bounds;
    // Kept in detection order, so one index fits both bounds and lines.value().
    for (const DetectedLine& line : lines.value()) {
        bounds.push_back(line.bounds);
    }
    std::vector<Picture> crops;
    nlohmann::json perLine = nlohmann::json::array();
    start = Clock::now();
    for (const std::size_t index : readingOrder(lines.value(), picture->width, picture->height)) {
        crops.push_back(detector.cropLine(*picture, lines.value()[index]));
        const auto reading = tesseract.readLine(crops.back(), ReadingRequest{});
        const PixelBox& box = bounds[index];
        // A line Tesseract fails on still gets its entry, with empty text and zeros; skipping it
        // would shift every later photo result onto the wrong line.
        perLine.push_back(
            {{"box", {box.left, box.top, box.right, box.bottom}},
             {"score", lines.value()[index].score},
             {"tesseract", reading.hasValue() ? reading.value().text : ""},
             {"tesseract_confidence", reading.hasValue() ? reading.value().confidence : 0.0f},
             {"tesseract_letter_words", reading.hasValue() ? reading.value().letterWords : 0},
             {"tesseract_dictionary_words",
              reading.hasValue() ? reading.value().dictionaryWords : 0},
             {"tesseract_sure_dictionary_words",
              reading.hasValue() ? reading.value().sureDictionaryWords : 0}});
    }
    const double tesseractLineSeconds = secondsSince(start);
    start = Clock::now();
    // All crops go in one call, so photo_lines_seconds is the time of the whole batch, whereas
    // tesseract_lines_seconds also covers cropping and building the entries.
    const auto photo = photoReader.readLines(crops, PhotoScript::latin);
    const double photoSeconds = secondsSince(start);
    // Testing hasValue() in the condition means a failed batch runs the loop zero times: the photo
    // keys are then absent, not empty.
    for (std::size_t index = 0; photo.hasValue() && index < crops.size(); ++index) {
        perLine[index]["photo"] = photo.value()[index].text;
        perLine[index]["photo_confidence"] = photo.value()[index].confidence;
    }

    // The signals passed to choosePath come from the same calls on the same lines as those
    // reported beside it. Its answer is only recorded; neither reading above depends on it.
    const nlohmann::json report = {
        {"colourfulness", colourfulness(*picture)},
        {"column_split", hasColumnSplit(lines.value(), picture->width)},
        {"detected_lines", lines.value().size()},
        {"text_density", textDensity(lines.value(), picture->width, picture->height)},
        {"router_path",
         choosePath(PathSignals{
             .colourfulness = colourfulness(*picture),
             .columnSplit = hasColumnSplit(lines.value(), picture->width),
             .textDensity = textDensity(lines.value(), picture->width, picture->height),
             .detectedLines = static_cast<int>(lines.value().size()),
         }) == ReadingPath::page
             ? "page"
             : "lines"},
        {"page_text", joined(pageObservations)},
        {"lines_text", lineObservations.hasValue() ? joined(lineObservations.value()) : ""},
        {"per_line", perLine},
        {"detect_seconds", detectSeconds},
        {"page_seconds", pageSeconds},
        {"lines_seconds", lineSeconds},
        {"tesseract_lines_seconds", tesseractLineSeconds},
        {"photo_lines_seconds", photoSeconds},
        {"width", picture->width},
        {"height", picture->height},
    };
    // dump() without an indent writes everything on one line, and messages go to stderr, so stdout
    // holds just the object.
    std::cout << report.dump() << "\n";
    return 0;
}
