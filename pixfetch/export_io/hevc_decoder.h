#pragma once

namespace pixfetch {

// libheif's own HEVC decoder starts libde265 with one worker thread, so a phone photo decodes
// on one core. This one decodes with a chosen number of libde265 worker threads (wavefront rows,
// tiles and the loop filters run in parallel) and gives exactly the same pixels: HEVC decoding
// is bit-exact. It takes precedence over libheif's once installed.
inline constexpr const char* hevcDecoderId = "pixfetch-libde265";

// Registers the decoder with libheif for the whole process (libheif keeps one list of decoders);
// later calls do nothing. False when libheif refused it, in which case its own decoder is used.
bool installHevcDecoder();

// libde265 worker threads for each HEVC image decoded from now on; with 0 (the default) the
// thread that asked libheif for the image decodes it alone. Process-wide, as libheif creates its
// decoders without arguments.
void setHevcDecoderThreads(int threads);

}  // namespace pixfetch
