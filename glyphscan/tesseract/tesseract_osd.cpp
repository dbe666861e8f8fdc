#include "glyphscan/tesseract/tesseract_osd.h"

#include <tesseract/baseapi.h>

#include <memory>

#include "glyphscan/decode/leptonica_quiet.h"
#include "glyphscan/process/quiet_standard_error.h"

namespace glyphscan {
namespace {

// Two lines of text as a screenshot shows them hold 20 to 70 characters; Tesseract's default
// of 50 before it tries at all leaves short Chinese, Japanese and Korean lines undetected.
constexpr const char* kFewestCharacters = "10";

}  // namespace

void TesseractOrientationScriptDetector::ApiCloser::operator()(tesseract::TessBaseAPI* api) const {
    api->End();
    delete api;
}

TesseractOrientationScriptDetector::TesseractOrientationScriptDetector(std::string dataDirectory)
    : dataDirectory_(std::move(dataDirectory)) {}

TesseractOrientationScriptDetector::~TesseractOrientationScriptDetector() = default;

std::optional<OrientationAndScript> TesseractOrientationScriptDetector::detect(
    const Picture& picture) {
    silenceLeptonica();
    const QuietStandardError quiet;
    if (loadFailed_) {
        return std::nullopt;
    }
    if (!api_) {
        api_.reset(new tesseract::TessBaseAPI());
        api_->SetVariable("debug_file", "/dev/null");
        // The detection data holds only the older engine's classifier.
        if (api_->Init(dataDirectory_.c_str(), "osd", tesseract::OEM_TESSERACT_ONLY) != 0) {
            api_.reset();
            loadFailed_ = true;
            return std::nullopt;
        }
        api_->SetVariable("min_characters_to_try", kFewestCharacters);
        api_->SetPageSegMode(tesseract::PSM_OSD_ONLY);
    }
    tesseract::TessBaseAPI* const api = api_.get();
    const int pixelBytes = bytesPerPixel(picture.layout);
    api->SetImage(picture.pixels.data(), picture.width, picture.height, pixelBytes,
                  picture.width * pixelBytes);
    if (picture.pixelsPerInch > 0) {
        api->SetSourceResolution(picture.pixelsPerInch);
    }
    int orientationDegrees = 0;
    float orientationConfidence = 0.0f;
    const char* script = nullptr;
    float scriptConfidence = 0.0f;
    if (!api->DetectOrientationScript(&orientationDegrees, &orientationConfidence, &script,
                                      &scriptConfidence) ||
        script == nullptr) {
        return std::nullopt;
    }
    // Tesseract reports how far the text is turned counter-clockwise from upright.
    return OrientationAndScript{
        .uprightTurnDegrees = (360 - orientationDegrees) % 360,
        .script = script,
        .orientationConfidence = orientationConfidence,
        .scriptConfidence = scriptConfidence,
    };
}

}  // namespace glyphscan
