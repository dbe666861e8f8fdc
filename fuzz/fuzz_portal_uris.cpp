// The URIs a portal answers with, one per line, turned into the local paths of the selection.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "pixfetch/desktop/portal_photos_picker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> uris;
    for (std::size_t start = 0; start <= text.size();) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        uris.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    auto paths = pixfetch::chosenLocalPaths(uris);
    if (paths.size() > 12 || paths.size() > uris.size()) std::abort();
    for (const auto& path : paths) {
        // A local path from a URI is absolute and carries no NUL that would cut it short.
        if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) std::abort();
    }
    return 0;
}
