#pragma once

#include <string_view>

namespace glyphscan {

// The characters of a text by the Unicode blocks they lie in; undecodable bytes count as
// `other`.
struct ScriptCounts {
    int han = 0;     // CJK unified ideographs and their extensions and compatibility forms
    int kana = 0;    // hiragana, katakana and half-width katakana
    int latin = 0;   // letters of the Latin alphabet, accented ones included
    int digits = 0;  // 0 to 9
    int other = 0;
};

ScriptCounts countScripts(std::string_view utf8);

// Whether a reading by the Japanese model is Chinese: at least `kFewestHanToTell` Han
// characters and not one kana among them. Japanese prose writes a third or more of its
// characters in kana; only a short heading or a name is all Han.
inline constexpr int kFewestHanToTell = 8;
bool hanWithoutKana(const ScriptCounts& counts);

// Whether a reading is written as Japanese prose is: a third or more of its Han and kana
// characters kana.
bool writtenInKana(const ScriptCounts& counts);

// How many times a text breaks the rules of Thai spelling, white space aside: a vowel written
// before its consonant (เ แ โ ใ ไ) not followed by a consonant, or a vowel or tone mark written
// after, over or under its consonant (ะ า ำ ๅ, ั ิ to ฺ, ็ to ๎) following neither a consonant
// nor a mark over or under one. A model
// that reads another script's letters as Thai ones breaks them ("ภกเาม7" for Hebrew); Thai
// text read as Thai does not, but in specks and noise.
int thaiMisspellings(std::string_view utf8);

}  // namespace glyphscan
