#pragma once

#include <vector>

#include "glyphscan/recognition/box_mapping.h"
#include "glyphscan/recognition/text_recognizer.h"

namespace tesseract {
class TessBaseAPI;
}

namespace glyphscan {

// One text line of a page Tesseract has recognised: its pixel box and its reading, with the
// line's word counts. `hasText` is false when Tesseract gave no text for it (the candidate's
// text is then empty).
struct TesseractLine {
    PixelBox box;
    bool hasText = false;
    TextCandidate candidate;
};

// The non-empty text lines with a box of the page `api` has just recognised, in Tesseract's
// order.
std::vector<TesseractLine> recognisedLines(tesseract::TessBaseAPI& api);

}  // namespace glyphscan
