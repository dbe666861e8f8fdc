#include "pixfetch/platform/gio_file_reader.h"

#include "pixfetch/platform/glib_handles.h"

namespace pixfetch {

std::optional<std::vector<std::uint8_t>> GioFileReader::readWholeFile(const std::string& path) {
    // A NUL would cut the path short and name another file.
    if (path.find('\0') != std::string::npos) return std::nullopt;
    glib::ObjectHandle<GFile> file(g_file_new_for_path(path.c_str()));
    char* contents = nullptr;
    gsize length = 0;
    GError* rawError = nullptr;
    if (!g_file_load_contents(file.get(), nullptr, &contents, &length, nullptr, &rawError)) {
        glib::ErrorHandle error(rawError);
        return std::nullopt;
    }
    glib::TextHandle held(contents);
    return std::vector<std::uint8_t>(contents, contents + length);
}

}  // namespace pixfetch
