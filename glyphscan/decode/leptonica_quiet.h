#pragma once

namespace glyphscan {

// Leptonica reports through its own process-wide channel to standard error; the tool's
// standard error carries only its failure line, so that channel is closed before any use.
void silenceLeptonica();

}  // namespace glyphscan
