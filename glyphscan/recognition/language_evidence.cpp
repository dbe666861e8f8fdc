/*
 * Condenses a reading's lines into one candidate and answers yes-or-no questions about models,
 * scripts and detected lines. The functions keep no state, so they can be called in any order. The
 * Japanese check builds on the joined candidate: it counts scripts over the text of all lines
 * together, so one line of pure Han among lines with kana does not decide it.
 */
#include "glyphscan/recognition/language_evidence.h"

#include "glyphscan/recognition/unicode_scripts.h"

namespace glyphscan {
namespace {

std::string_view withoutSpaceAround(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\r\f\v";
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    // A first non-space byte exists here, so the search from the end finds one too. Only ASCII
    // space is cut; an ideographic space stays.
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

TextCandidate joinedCandidate(const std::vector<TextObservation>& observations) {
    TextCandidate joined;
    double weighted = 0.0;
    for (const TextObservation& observation : observations) {
        if (observation.candidates.empty()) {
            continue;
        }
        const TextCandidate& best = observation.candidates.front();
        const std::string_view text = withoutSpaceAround(best.text);
        if (text.empty()) {
            continue;
        }
        // Blank lines were skipped above, so "ab", " " and "cd" join as "ab cd", with one space.
        if (!joined.text.empty()) {
            joined.text += ' ';
        }
        joined.text += text;
        joined.letterWords += best.letterWords;
        joined.dictionaryWords += best.dictionaryWords;
        joined.sureDictionaryWords += best.sureDictionaryWords;
        weighted += best.confidence * static_cast<double>(best.text.size());
    }
    // Without text the divisor would be zero, so the candidate keeps its default confidence.
    if (!joined.text.empty()) {
        joined.confidence = static_cast<float>(weighted / static_cast<double>(joined.text.size()));
    }
    return joined;
}

bool isJapaneseModel(std::string_view name) {
    return name == "Japanese" || name == "jpn";
}

std::optional<ReadingModel> chineseReadAsJapanese(const ReadingModel& model,
                                                  const std::vector<TextObservation>& reading,
                                                  const std::set<std::string>& installed) {
    // The name is tested first, so other models' readings are never joined or counted.
    if (!isJapaneseModel(model.name) ||
        !hanWithoutKana(countScripts(joinedCandidate(reading).text))) {
        return std::nullopt;
    }
    return installedModelForScript("Han", installed);
}

bool linesFoundUpright(const Result<PictureLines, RecognitionError>& stored) {
    // The order matters: value() may be read only once hasValue() holds.
    return stored.hasValue() && stored.value().path == ReadingPath::lines &&
           !stored.value().lines.empty() && stored.value().asDetected.empty();
}

bool classifierKnows(std::string_view script) {
    return script == "Latin" || script == "Fraktur" || script == "Han";
}

}  // namespace glyphscan
