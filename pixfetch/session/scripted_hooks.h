#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pixfetch/session/session_services.h"

namespace pixfetch {

inline constexpr const char* scriptedCancelVariable = "LUMETRA_PHOTO_PICKER_TEST_CANCEL";
inline constexpr const char* scriptedFilesVariable = "LUMETRA_PHOTO_PICKER_TEST_FILES_JSON";

struct ScriptedCancel {};

struct ScriptedFileList {
    std::vector<std::string> paths;
};

using ScriptedHook = std::variant<ScriptedCancel, ScriptedFileList>;

// The hook that ends the run without the picker, if any: the cancel when its variable is
// exactly "1", else the file list when its variable is a JSON array of strings.
std::optional<ScriptedHook> scriptedHookInForce(const Environment& environment);

// The elements of a JSON array whose elements are all strings; nothing for any other text.
std::optional<std::vector<std::string>> decodePathList(std::string_view text);

// The last component of a path, extension included, ignoring trailing slashes.
std::string lastPathComponent(std::string_view path);

}  // namespace pixfetch
