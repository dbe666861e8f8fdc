#include "glyphscan/recognition/unicode_scripts.h"

#include <cstdint>

namespace glyphscan {
namespace {

bool isHan(char32_t code) {
    return (code >= 0x4E00 && code <= 0x9FFF) || (code >= 0x3400 && code <= 0x4DBF) ||
           (code >= 0xF900 && code <= 0xFAFF) || (code >= 0x20000 && code <= 0x3134F);
}

bool isKana(char32_t code) {
    return (code >= 0x3040 && code <= 0x30FF) || (code >= 0x31F0 && code <= 0x31FF) ||
           (code >= 0xFF66 && code <= 0xFF9F);
}

bool isLatinLetter(char32_t code) {
    return (code >= U'A' && code <= U'Z') || (code >= U'a' && code <= U'z') ||
           (code >= 0xC0 && code <= 0x24F && code != 0xD7 && code != 0xF7) ||
           (code >= 0x1E00 && code <= 0x1EFF);
}

}  // namespace

ScriptCounts countScripts(std::string_view utf8) {
    ScriptCounts counts;
    std::size_t at = 0;
    while (at < utf8.size()) {
        const auto lead = static_cast<std::uint8_t>(utf8[at]);
        int length = 1;
        char32_t code = lead;
        if (lead >= 0xF0) {
            length = 4;
            code = lead & 0x07u;
        } else if (lead >= 0xE0) {
            length = 3;
            code = lead & 0x0Fu;
        } else if (lead >= 0xC0) {
            length = 2;
            code = lead & 0x1Fu;
        }
        if (at + static_cast<std::size_t>(length) > utf8.size()) {
            ++counts.other;
            break;
        }
        for (int index = 1; index < length; ++index) {
            code = (code << 6) |
                   (static_cast<std::uint8_t>(utf8[at + static_cast<std::size_t>(index)]) & 0x3Fu);
        }
        at += static_cast<std::size_t>(length);
        if (isHan(code)) {
            ++counts.han;
        } else if (isKana(code)) {
            ++counts.kana;
        } else if (isLatinLetter(code)) {
            ++counts.latin;
        } else if (code >= U'0' && code <= U'9') {
            ++counts.digits;
        } else if (code != U' ' && code != U'\n' && code != U'\t' && code != U'\r') {
            ++counts.other;
        }
    }
    return counts;
}

bool hanWithoutKana(const ScriptCounts& counts) {
    return counts.han >= kFewestHanToTell && counts.kana == 0;
}

bool writtenInKana(const ScriptCounts& counts) {
    return counts.kana > 0 && counts.kana * 3 >= counts.kana + counts.han;
}

}  // namespace glyphscan
