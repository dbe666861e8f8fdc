#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "glyphscan/recognition/model_recognizer.h"
#include "glyphscan/recognition/script_models.h"
#include "glyphscan/recognition/text_recognizer.h"

namespace glyphscan {

// What the automatic language reading weighs its readings and guesses by, in the picture's
// reading and in the choice of a model on the probe of its lines alike.

// A reading's lines as one candidate of all their text, its confidence weighted by the lines'
// lengths: a doubtful line's crop is read as a little page, a probe as one.
TextCandidate joinedCandidate(const std::vector<TextObservation>& observations);

// A model that reads a probe with this confidence or more knows its script: on the tuning
// pages, a single script's model reads its probe at 0.83 to 0.96, a wrong one at 0.34 at most;
// on the Hebrew fixture the Thai model reads the probe at 0.64, on the photographed Korean
// page the Cyrillic model at 0.65.
inline constexpr double kSureOnProbe = 0.7;

bool isJapaneseModel(std::string_view name);

// The installed Chinese model, where `model` is a Japanese one and `reading` by it is Chinese
// (hanWithoutKana): Chinese is often taken for Japanese, whose model reads it in Japanese
// character forms. std::nullopt otherwise.
std::optional<ReadingModel> chineseReadAsJapanese(const ReadingModel& model,
                                                  const std::vector<TextObservation>& reading,
                                                  const std::set<std::string>& installed);

// Whether the line engine read the picture's lines and turned none of them: its direction
// classifier found them upright.
bool linesFoundUpright(const Result<PictureLines, RecognitionError>& stored);

// The direction classifier was trained on these scripts' letters.
bool classifierKnows(std::string_view script);

}  // namespace glyphscan
