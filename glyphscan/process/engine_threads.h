#pragma once

namespace glyphscan {

// Shares `cores` between the engines, called once, before either runs: Tesseract's OpenMP loops
// stay on the thread that calls them (its instances run side by side instead, one per line
// worker), and OpenCV's pool gets one thread per core (none besides the calling thread on one
// core).
void shareCoresBetweenEngines(int cores);

// Keeps Tesseract's OpenMP loops on the calling thread, as shareCoresBetweenEngines does for the
// thread that calls it: OpenMP's limit on active parallel levels belongs to each thread, and a
// thread started later begins with the library's default (a team of four for every loop).
void keepOpenMpLoopsOnThisThread();

}  // namespace glyphscan
