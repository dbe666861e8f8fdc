#include "glyphscan/recognition/greek_mu.h"

#include <cstdint>

namespace glyphscan {
namespace {

constexpr std::string_view kMicroSign = "\xC2\xB5";
constexpr std::string_view kGreekMu = "\xCE\xBC";

std::uint8_t byteAt(std::string_view text, std::size_t at) {
    return static_cast<std::uint8_t>(text[at]);
}

bool isContinuation(std::uint8_t byte) {
    return (byte & 0xC0u) == 0x80u;
}

// Whether the UTF-8 character that starts at `at` is a Greek letter: Greek and Coptic
// (U+0370 to U+03FF, lead bytes 0xCD to 0xCF) or Greek Extended (U+1F00 to U+1FFF, 0xE1 then
// 0xBC to 0xBF).
bool greekLetterAt(std::string_view text, std::size_t at) {
    if (at >= text.size()) {
        return false;
    }
    const std::uint8_t lead = byteAt(text, at);
    if (lead >= 0xCD && lead <= 0xCF) {
        return at + 1 < text.size() && isContinuation(byteAt(text, at + 1)) &&
               (lead != 0xCD || byteAt(text, at + 1) >= 0xB0);
    }
    return lead == 0xE1 && at + 2 < text.size() && byteAt(text, at + 1) >= 0xBC &&
           byteAt(text, at + 1) <= 0xBF && isContinuation(byteAt(text, at + 2));
}

// Whether the character that ends just before `end` is a Greek letter.
bool greekLetterBefore(std::string_view text, std::size_t end) {
    std::size_t start = end;
    while (start > 0 && end - start < 4) {
        --start;
        if (!isContinuation(byteAt(text, start))) {
            return greekLetterAt(text, start);
        }
    }
    return false;
}

}  // namespace

std::string withGreekMu(std::string_view text) {
    std::string mended;
    mended.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at = text.find(kMicroSign); at != std::string_view::npos;
         at = text.find(kMicroSign, at + kMicroSign.size())) {
        if (greekLetterBefore(text, at) || greekLetterAt(text, at + kMicroSign.size())) {
            mended.append(text.substr(from, at - from));
            mended.append(kGreekMu);
            from = at + kMicroSign.size();
        }
    }
    mended.append(text.substr(from));
    return mended;
}

}  // namespace glyphscan
