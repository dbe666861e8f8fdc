/*
 * Asks CLD2 for the language of a text, passed as plain text, and returns its code with the
 * library's own reliability flag, or nothing when the language is unknown.
 */
#include "glyphscan/language_id/cld2_language_identifier.h"

// The library's header uses FILE without including its declaration.
#include <cstdio>

#include <cld2/public/compact_lang_det.h>

namespace glyphscan {

std::optional<IdentifiedLanguage> Cld2LanguageIdentifier::identify(std::string_view text) {
    bool reliable = false;
    const CLD2::Language language =
        CLD2::DetectLanguage(text.data(), static_cast<int>(text.size()), true, &reliable);
    if (language == CLD2::UNKNOWN_LANGUAGE) {
        return std::nullopt;
    }
    return IdentifiedLanguage{.code = CLD2::LanguageCode(language), .reliable = reliable};
}

}  // namespace glyphscan
