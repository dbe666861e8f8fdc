// The parameters of a portal Request's Response signal, as serialized GVariant bytes: the
// response code and the results dictionary with its "uris".
#include <glib.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "pixfetch/desktop/portal_photos_picker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GBytes* bytes = g_bytes_new(data, size);
    // Not trusted: GLib checks the serialized form as it reads it, as it does for D-Bus.
    GVariant* parameters =
        g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE("(ua{sv})"), bytes, FALSE));
    g_bytes_unref(bytes);
    auto paths = pixfetch::chosenPathsOfResponse(parameters);
    g_variant_unref(parameters);
    if (!paths) std::abort();  // the type is right by construction
    if (paths->size() > 12) std::abort();
    for (const auto& path : *paths) {
        if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) std::abort();
    }
    return 0;
}
