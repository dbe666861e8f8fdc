#pragma once

namespace glyphscan {

// How many threads Tesseract's OpenMP loops and OpenCV's pool may use.
enum class EngineThreads {
    libraryDefault,  // Tesseract's loops ask for four threads, OpenCV's pool one per core
    single,          // everything on the calling thread
};

// Applies the policy to both libraries; called once, before either runs.
void limitEngineThreads(EngineThreads threads);

}  // namespace glyphscan
