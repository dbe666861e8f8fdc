#pragma once

#include <memory>
#include <optional>
#include <string>

#include "glyphscan/recognition/automatic_language.h"

namespace tesseract {
class TessBaseAPI;
}

namespace glyphscan {

// Tesseract's orientation and script detection (its "osd" data, Debian tesseract-ocr-osd).
// The data is loaded on the first detection and kept for the next ones.
class TesseractOrientationScriptDetector final : public OrientationScriptDetector {
  public:
    explicit TesseractOrientationScriptDetector(std::string dataDirectory);
    ~TesseractOrientationScriptDetector() override;

    std::optional<OrientationAndScript> detect(const Picture& picture) override;

  private:
    struct ApiCloser {
        void operator()(tesseract::TessBaseAPI* api) const;
    };

    std::string dataDirectory_;
    std::unique_ptr<tesseract::TessBaseAPI, ApiCloser> api_;
    bool loadFailed_ = false;
};

}  // namespace glyphscan
