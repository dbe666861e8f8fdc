#pragma once

namespace glyphscan {

// Shares `cores` between the engines, called once, before either runs: Tesseract's OpenMP loops
// stay on the thread that calls them (its instances run side by side instead, one per line
// worker), and OpenCV's pool gets one thread per core (none besides the calling thread on one
// core).
void shareCoresBetweenEngines(int cores);

}  // namespace glyphscan
