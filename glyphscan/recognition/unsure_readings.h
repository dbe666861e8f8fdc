#pragma once

#include <vector>

#include "glyphscan/recognition/text_recognizer.h"

namespace glyphscan {

// An unsure reading is kept from even odds on: its confidence, the mean of the recogniser's
// probabilities for the characters it read, says it is more likely right than wrong.
inline constexpr float kUnsureKeptFrom = 0.5f;

// The observations as they are where any line was read surely. Where none was, each line keeps
// its unsure reading from kUnsureKeptFrom on: legible text the recognisers doubt (a tilted,
// blurred sign) comes out rather than nothing, and no doubtful line is added beside sure ones,
// among which most are misreadings of things that are not text.
std::vector<TextObservation> keptWhereNoneIsSure(std::vector<TextObservation> observations);

}  // namespace glyphscan
