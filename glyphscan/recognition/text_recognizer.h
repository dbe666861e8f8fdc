#pragma once

#include <optional>
#include <string>
#include <vector>

#include "glyphscan/recognition/picture.h"
#include "glyphscan/result/result_type.h"

namespace glyphscan {

enum class LanguageCorrection { off, on };
enum class LanguageDetection { configured, automatic };

// What the command asks of a recogniser; an engine applies the settings it has a match for.
struct RecognitionSettings {
    LanguageCorrection languageCorrection = LanguageCorrection::on;
    float minimumTextHeight = 0.0f;  // fraction of the picture height
    LanguageDetection languageDetection = LanguageDetection::configured;
};

struct TextCandidate {
    std::string text;
    float confidence = 0.0f;  // 0 to 1
    // Words of the text made of letters only; how many of them the reading's dictionary holds;
    // and how many of those it read with a word confidence of at least 0.6. All 0 where the
    // engine does not say.
    int letterWords = 0;
    int dictionaryWords = 0;
    int sureDictionaryWords = 0;
};

// Normalised to the picture, origin at the lower-left corner.
struct NormalizedBox {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

struct TextObservation {
    std::vector<TextCandidate> candidates;  // best first; may be empty
    NormalizedBox box;
    // A line without candidates: the surer recogniser's reading of it, too doubtful to keep
    // beside sure ones (see keptWhereNoneIsSure).
    std::optional<TextCandidate> unsure = std::nullopt;
};

struct RecognitionError {
    std::string description;  // a readable sentence
};

class TextRecognizer {
  public:
    virtual ~TextRecognizer() = default;
    virtual Result<std::vector<TextObservation>, RecognitionError> recognize(
        const Picture& picture, const RecognitionSettings& settings) = 0;
};

}  // namespace glyphscan
