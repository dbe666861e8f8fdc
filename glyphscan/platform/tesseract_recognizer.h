#pragma once

#include <string>
#include <vector>

#include "glyphscan/recognition/text_recognizer.h"

namespace glyphscan {

// Tesseract's LSTM engine, one observation per text line.
class TesseractRecognizer final : public TextRecognizer {
public:
    TesseractRecognizer(std::string dataDirectory, std::string language);

    Result<std::vector<TextObservation>, RecognitionError> recognize(const Picture& picture,
                                                                     const RecognitionSettings& settings) override;

private:
    std::string dataDirectory_;
    std::string language_;
};

}  // namespace glyphscan
