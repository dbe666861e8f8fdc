#pragma once

namespace glyphscan {

// Runs Tesseract's OpenMP loops and OpenCV's parallel loops on the thread that calls them;
// called once, first in main. glyphscan's own line workers and network copies, and the
// detector's layers on OpenCV's pool, are what use the other cores.
void runEngineLoopsOnTheCallingThread();

// Keeps Tesseract's OpenMP loops on the calling thread, as runEngineLoopsOnTheCallingThread does
// for main's: OpenMP's limit on active parallel levels belongs to each thread, and a thread
// started later begins with the library's default (a team of four for every loop).
void keepOpenMpLoopsOnThisThread();

}  // namespace glyphscan
