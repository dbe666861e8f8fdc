#pragma once

#include <set>
#include <string>

namespace glyphscan {

// The names of the Tesseract models in a data directory ("eng" for eng.traineddata); empty
// when the directory cannot be read.
std::set<std::string> installedTesseractModels(const std::string& dataDirectory);

}  // namespace glyphscan
