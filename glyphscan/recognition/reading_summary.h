#pragma once

#include <string_view>
#include <vector>

#include "glyphscan/recognition/text_recognizer.h"

namespace glyphscan {

// What a reading says about how well its model fitted the text.
struct ReadingSummary {
    int characters = 0;           // bytes of text over all best candidates, white space aside
    int letterWords = 0;          // words made of letters only
    int dictionaryWords = 0;      // of those, the ones the model's dictionary holds
    int sureDictionaryWords = 0;  // and of those, the ones read with a confidence of 0.6 or more
    double confidence = 0.0;      // mean candidate confidence, weighted by text length
    int unreadLines = 0;          // observations without a candidate: text the model could not read
    int readLines = 0;            // observations with a candidate
};

// Whether a word (between white space) is two or more letters, punctuation around it aside.
// Any byte of a multi-byte UTF-8 sequence counts as a letter.
bool isLetterWord(std::string_view word);

ReadingSummary summarizeReading(const std::vector<TextObservation>& observations);

// A reading by the base model stands, and no other model is tried, when it holds no text at
// all (no line it could not read either), or when at least `kDictionaryShare` of its letter words
// are dictionary words and at least `kSureDictionaryShare` are dictionary words read with
// confidence: English text read by the English model. Text of another language read by it comes out
// as words the dictionary does not know; another script, or text stored sideways, as short "words"
// that the dictionary may hold but that are read with little confidence.
inline constexpr double kDictionaryShare = 0.65;
inline constexpr double kSureDictionaryShare = 0.3;
bool baseReadingStands(const ReadingSummary& summary);

// A line of a reading by the base model that may be in another script than the rest of the
// picture: some text, read with a confidence under 0.8, and not standing on its own.
bool lineInDoubt(const ReadingSummary& line);

// Whether most characters of the text, white space aside, lie beyond ASCII: a line read in
// another script than Latin, and not digits and punctuation that another model happened to read.
bool mostlyBeyondAscii(std::string_view text);

// Whether the text holds a character beyond ASCII: a letter the English model does not know.
bool holdsBeyondAscii(std::string_view text);

// Whether a reading is figures and signs without a word of letters: a date, a price, a code, a
// telephone number ("12/05/2023", "$4.50", "+1 212 767-6085").
bool readsAsFigures(std::string_view text);

// Whether `candidate` reads the picture better than `current`: it has text, and a higher sum
// of its length-weighted confidence and its share of surely read dictionary words. Models
// differ in how confident they are on text they read equally well; their dictionaries tell
// which one knows the words. A reading less sure than `current` by more than kClearlySurer
// never reads better, whatever its words: the `Latin` model's dictionary of every Latin
// language finds words in junk (an English street sign read by it at 0.55, by `eng` at 0.96).
//
// One reading is clearly surer than another by this much: the base model reads a probe of
// Latin text so much more surely than a model of another script (receipts taken for Cyrillic,
// 0.19 and 0.32 ahead).
inline constexpr double kClearlySurer = 0.15;
bool readsBetter(const ReadingSummary& candidate, const ReadingSummary& current);

// Whether `candidate` reads better (readsBetter) than a reading whose lines read surely
// summarize as `sure`, however its other lines are read by a recogniser that counts no words
// (the photo recogniser): they add no word, and no confidence above 1.
bool readsBetterThanAnyRereading(const ReadingSummary& candidate, const ReadingSummary& sure);

}  // namespace glyphscan
