#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "glyphscan/recognition/text_language.h"

namespace glyphscan {

// How the page reader finds the lines of a page read with a model.
enum class PageLayout {
    automatic,     // its full layout analysis, columns included
    singleColumn,  // one column of lines: Korean's wide word gaps otherwise split lines apart
};

// Which lines of a model's reading the recogniser trained on photos reads again. Its
// characters are Latin letters without most accents and some six thousand Chinese characters:
// no Cyrillic, Greek, Hangul or kana, no ä, ß, ł, ş.
enum class PhotoRereading {
    latinCharacters,  // doubtful lines, with its Latin characters only (English)
    anyCharacters,    // doubtful lines, with all its characters (Chinese)
    none,             // none: the line reader's reading of every line is kept, however doubtful
};

// A reading model by its data name ("eng", "Cyrillic"), the layout it reads pages with, and
// what the photo recogniser may do for its lines.
struct ReadingModel {
    std::string name;
    PageLayout layout = PageLayout::automatic;
    PhotoRereading photo = PhotoRereading::latinCharacters;
    // Read as a whole page with the page reader's own layout, whatever an engine would choose
    // otherwise.
    bool wholePage = false;

    bool operator==(const ReadingModel&) const = default;
};

// The model every picture is read with first.
inline constexpr std::string_view kBaseModel = "eng";
// The Latin script's data: the letters of every Latin language, and their words.
inline constexpr std::string_view kLatinScriptData = "Latin";

// The models that read a script as the script detection names it ("Latin", "Han",
// "Japanese", ...), best first: the script's own model, then language models of that script.
// A script without an entry is read by the script model of the same name, where there is one.
std::vector<std::string> modelsForScript(std::string_view script);

// The first of the script's models that is installed; std::nullopt when none is.
std::optional<ReadingModel> installedModelForScript(std::string_view script,
                                                    const std::set<std::string>& installed);

// The models that read a language as the text language identifier names it ("fr",
// "zh-Hant"), best first: the language's own model, then its script's. Empty for a language
// this table does not know.
std::vector<std::string> modelsForLanguage(std::string_view code);

// The first of the language's models that is installed; std::nullopt when none is.
std::optional<ReadingModel> installedModelForLanguage(std::string_view code,
                                                      const std::set<std::string>& installed);

// The script a model reads, as the script detection names it: "Latin" for "eng", "fra" and
// "Latin", "Han" for "HanS" and "chi_tra"; empty for a model this table does not know.
std::string_view scriptOfModel(std::string_view name);

// Whether the script a model reads is written from right to left (Arabic, Hebrew).
bool readsRightToLeft(std::string_view name);

// The script's own data ("Cyrillic" for "Cyrillic", "HanS" for "Han"), where it is installed.
std::optional<ReadingModel> installedScriptData(std::string_view script,
                                                const std::set<std::string>& installed);

// The model to read a text with that `model` read, where the language identifier names
// `language` on that reading: the installed data of the language of `model`'s script that the
// identifier is sure of, or that it names where that is `model`. Otherwise a language's data,
// which reads no other language's letters (Ukrainian read with Russian data loses its і, ї and
// є), gives way to its script's data where that is installed; the script's data, which reads
// every language of the script, is kept.
ReadingModel modelForIdentifiedLanguage(const ReadingModel& model,
                                        const std::optional<IdentifiedLanguage>& language,
                                        const std::set<std::string>& installed);

// The models compared on a sample of a picture's lines when the script detection is unsure
// of any script (`scriptCandidates("")`: one model for each script) or names one that it
// confuses with others: Chinese, Japanese and Korean share characters and stroke shapes, and
// on a few lines it takes one for another (the guessed one's model first). Any other script
// detected is read by its own models alone: the data of its main language (`rus` for
// Cyrillic), then its own data. Only installed models are given, otherwise the first
// installed of each script's.
std::vector<ReadingModel> scriptCandidates(std::string_view script,
                                           const std::set<std::string>& installed);

// The script that the script detection names `script` for with confidence where the text is in
// that one, and whose model reads that text as surely as `script`'s does: Thai for Hebrew (a
// sans serif Hebrew at 14 to 30 px, named Thai at 3.3 to 10 on its lines). std::nullopt for the
// scripts whose models read each other's text unsurely.
std::optional<std::string_view> lookAlikeScript(std::string_view script);

// The model for a name, with the layout its script reads best with and its photo rereading.
ReadingModel readingModel(std::string_view name);

}  // namespace glyphscan
