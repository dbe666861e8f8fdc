#pragma once

#include "pixfetch/result/picker_result.h"

namespace pixfetch {

inline constexpr const char* cancelledCode = "cancelled-picker";

// The same document for the scripted cancel and for a picker closed with nothing chosen.
inline PickerResult cancelResult() {
    PickerResult result;
    result.ok = false;
    result.code = cancelledCode;
    return result;
}

}  // namespace pixfetch
