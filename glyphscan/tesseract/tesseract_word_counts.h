#pragma once

#include "glyphscan/recognition/text_recognizer.h"

namespace tesseract {
class ResultIterator;
}

namespace glyphscan {

// Adds the letter words of the text line `line` stands on to the candidate's counts, with how
// many of them the model's dictionary holds and how many of those it read surely; the
// automatic language reading judges a reading by them.
void countLineWords(const tesseract::ResultIterator& line, TextCandidate& candidate);

}  // namespace glyphscan
