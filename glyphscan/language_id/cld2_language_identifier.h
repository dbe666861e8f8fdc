#pragma once

#include "glyphscan/recognition/text_language.h"

namespace glyphscan {

// The Compact Language Detector 2 (Debian libcld2-dev) on plain UTF-8 text. Its tables are
// compiled into the library: nothing to load, nothing kept between calls.
class Cld2LanguageIdentifier final : public TextLanguageIdentifier {
  public:
    std::optional<IdentifiedLanguage> identify(std::string_view text) override;
};

}  // namespace glyphscan
