#include "glyphscan/tesseract/tesseract_reader.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>

#include "glyphscan/decode/leptonica_quiet.h"
#include "glyphscan/process/quiet_standard_error.h"
#include "glyphscan/recognition/line_frame.h"
#include "glyphscan/tesseract/tesseract_lines.h"
#include "glyphscan/tesseract/tesseract_word_counts.h"

namespace glyphscan {
namespace {

struct TextDeleter {
    void operator()(char* text) const { delete[] text; }
};

// Tesseract's progress and diagnostic lines ("Estimating resolution as ...") go to the file
// named here instead of standard error.
constexpr const char* kDiagnosticsSink = "/dev/null";

// Line crops are read at this height at least, with a border of this share of their height:
// the LSTM model was trained on lines of about this size with some margin around them.
constexpr int kMinimumLineHeight = 32;
constexpr double kLineBorder = 0.25;
// The line crops carry no resolution of their own; this one keeps Tesseract from guessing.
constexpr int kLineResolution = 300;

void setImage(tesseract::TessBaseAPI& api, const Picture& picture) {
    const int pixelBytes = bytesPerPixel(picture.layout);
    api.SetImage(picture.pixels.data(), picture.width, picture.height, pixelBytes,
                 picture.width * pixelBytes);
}

}  // namespace

void TessBaseApiCloser::operator()(tesseract::TessBaseAPI* api) const {
    api->End();
    delete api;
}

TesseractReader::TesseractReader(std::string dataDirectory)
    : dataDirectory_(std::move(dataDirectory)) {}

TesseractReader::~TesseractReader() = default;

Result<tesseract::TessBaseAPI*, RecognitionError> TesseractReader::api(
    const ReadingRequest& request) {
    const auto key = std::make_pair(request.language, request.languageCorrection);
    if (const auto found = apis_.find(key); found != apis_.end()) {
        return found->second.get();
    }
    silenceLeptonica();
    const QuietStandardError quiet;
    Api api(new tesseract::TessBaseAPI());
    api->SetVariable("debug_file", kDiagnosticsSink);
    // The installed models have only the LSTM engine. Tesseract has neither a minimum text
    // height nor automatic language detection; the line engine applies the first itself.
    std::vector<std::string> initNames;
    std::vector<std::string> initValues;
    if (request.languageCorrection == LanguageCorrection::off) {
        initNames = {"load_system_dawg", "load_freq_dawg"};
        initValues = {"0", "0"};
    }
    if (api->Init(dataDirectory_.c_str(), request.language.c_str(), tesseract::OEM_LSTM_ONLY,
                  nullptr, 0, &initNames, &initValues, false) != 0) {
        return RecognitionError{"the language data \"" + request.language +
                                "\" could not be loaded from " + dataDirectory_ + "."};
    }
    tesseract::TessBaseAPI* loaded = api.get();
    apis_.emplace(key, std::move(api));
    return loaded;
}

Result<std::vector<PageLine>, RecognitionError> TesseractReader::readPage(
    const Picture& picture, const ReadingRequest& request) {
    auto loaded = api(request);
    if (!loaded.hasValue()) {
        return loaded.error();
    }
    tesseract::TessBaseAPI& api = *loaded.value();
    const QuietStandardError quiet;
    api.SetPageSegMode(request.layout == PageLayout::singleColumn ? tesseract::PSM_SINGLE_COLUMN
                                                                  : tesseract::PSM_AUTO);
    setImage(api, picture);
    if (picture.pixelsPerInch > 0) {
        api.SetSourceResolution(picture.pixelsPerInch);
    }
    if (api.Recognize(nullptr) != 0) {
        return RecognitionError{"Tesseract could not recognise the picture."};
    }

    std::vector<PageLine> lines;
    for (TesseractLine& line : recognisedLines(api)) {
        lines.push_back(PageLine{.candidate = std::move(line.candidate), .box = line.box});
    }
    return lines;
}

Result<TextCandidate, RecognitionError> TesseractReader::readLine(const Picture& crop,
                                                                  const ReadingRequest& request) {
    auto loaded = api(request);
    if (!loaded.hasValue()) {
        return loaded.error();
    }
    if (crop.width <= 0 || crop.height <= 0) {
        return TextCandidate{};
    }
    tesseract::TessBaseAPI& api = *loaded.value();
    const QuietStandardError quiet;
    const int scale = (kMinimumLineHeight + crop.height - 1) / crop.height;
    Picture framed = darkInkOnLight(
        framedLine(crop, scale, std::max(2, static_cast<int>(crop.height * scale * kLineBorder))));
    framed.pixelsPerInch = kLineResolution;
    api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    setImage(api, framed);
    api.SetSourceResolution(framed.pixelsPerInch);
    if (api.Recognize(nullptr) != 0) {
        return RecognitionError{"Tesseract could not recognise a line of the picture."};
    }
    const std::unique_ptr<char[], TextDeleter> text(api.GetUTF8Text());
    TextCandidate candidate{
        .text = text ? text.get() : "",
        .confidence = std::max(0, api.MeanTextConf()) / 100.0f,
    };
    const std::unique_ptr<tesseract::ResultIterator> words(api.GetIterator());
    if (words && !words->Empty(tesseract::RIL_TEXTLINE)) {
        countLineWords(*words, candidate);
    }
    return candidate;
}

}  // namespace glyphscan
