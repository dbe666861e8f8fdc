// The value of LUMETRA_PHOTO_PICKER_TEST_FILES_JSON as the session decodes it, and the names
// it derives from each listed path.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pixfetch/session/scripted_hooks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view value(reinterpret_cast<const char*>(data), size);
    auto paths = pixfetch::decodePathList(value);
    if (!paths) return 0;
    for (const auto& path : *paths) {
        std::string name = pixfetch::lastPathComponent(path);
        // The name is the path's last component: never longer than the path, and it holds a
        // slash only when the path is the root itself.
        if (name.size() > path.size()) std::abort();
        if (name.find('/') != std::string::npos && name != "/") std::abort();
    }
    return 0;
}
