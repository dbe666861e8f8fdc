#pragma once

namespace pixfetch {

// Standard output carries the document alone and standard error at most the result writer's
// one line, so no library may print there, whatever the environment asks for:
// - every GLib log message of every domain is dropped (G_MESSAGES_DEBUG, VIPS_INFO), and so is
//   everything printed through g_print and g_printerr (G_DBUS_DEBUG);
// - G_DEBUG's fatal-warnings and fatal-criticals do not end the run on a library's warning;
// - libvips' progress and operation-cache reports (VIPS_PROGRESS, IM_PROGRESS, VIPS_TRACE),
//   which it prints straight to standard output, are switched off.
// Called first, while the process has one thread and before any library is used.
void silenceLibraryOutput();

}  // namespace pixfetch
