#include "pixfetch/desktop/library_output.h"

#include <glib.h>

#include <initializer_list>

namespace pixfetch {
namespace {

GLogWriterOutput dropLogMessage(GLogLevelFlags, const GLogField*, gsize, gpointer) {
    return G_LOG_WRITER_HANDLED;
}

void dropPrintedText(const gchar*) {}

}  // namespace

void silenceLibraryOutput() {
    // A process installs its writer once; libraries never do.
    g_log_set_writer_func(dropLogMessage, nullptr, nullptr);
    // Errors stay fatal: GLib allows nothing less.
    g_log_set_always_fatal(G_LOG_LEVEL_ERROR);
    // g_print and g_printerr, which GDBus's own G_DBUS_DEBUG output goes through.
    g_set_print_handler(dropPrintedText);
    g_set_printerr_handler(dropPrintedText);
    // libvips reads these when it starts and, for progress, whenever it makes an image.
    for (const char* variable : {"VIPS_PROGRESS", "IM_PROGRESS", "VIPS_TRACE"}) {
        g_unsetenv(variable);
    }
}

}  // namespace pixfetch
