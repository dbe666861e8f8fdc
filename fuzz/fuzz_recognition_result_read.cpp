// Reading a glyphscan document back: any text either fails cleanly or round-trips.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "glyphscan/result/result_document.h"

namespace {

bool allFinite(const glyphscan::RecognitionResult& result) {
    for (const auto& token : result.tokens()) {
        if (!std::isfinite(token.confidence()) || !std::isfinite(token.x()) ||
            !std::isfinite(token.y()) || !std::isfinite(token.width()) ||
            !std::isfinite(token.height())) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view document(reinterpret_cast<const char*>(data), size);
    auto read = glyphscan::readRecognitionDocument(document);
    if (!read.hasValue()) return 0;
    auto written = glyphscan::writeRecognitionDocument(read.value());
    // Only a number too large for its type (read as infinity) may have no JSON form.
    if (!written.hasValue()) {
        if (allFinite(read.value())) std::abort();
        return 0;
    }
    auto again = glyphscan::readRecognitionDocument(written.value());
    if (!again.hasValue() || !(again.value() == read.value())) std::abort();
    return 0;
}
