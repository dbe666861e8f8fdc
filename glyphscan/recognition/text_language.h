#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace glyphscan {

// The language a text is written in, as a text language identifier tells it from the words.
struct IdentifiedLanguage {
    std::string code;       // ISO 639-1, with a script where it tells two apart: "fr", "zh-Hant"
    bool reliable = false;  // the identifier's own judgement: enough text, one clear winner
};

class TextLanguageIdentifier {
  public:
    virtual ~TextLanguageIdentifier() = default;
    // std::nullopt when the text tells nothing (too short, no letters).
    virtual std::optional<IdentifiedLanguage> identify(std::string_view text) = 0;
};

}  // namespace glyphscan
