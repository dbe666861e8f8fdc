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

// libde265 worker threads for each HEVC image that the calling thread decodes from now on; with 0
// (the default) the thread decodes it alone. Per thread: libheif creates its decoders without
// arguments, on the thread that decodes the image, and the tiles of a grid on threads of its own,
// which start at 0.
void setHevcDecoderThreads(int threads);

// Sets the calling thread's decoder threads for as long as it lives, then puts back what was set.
class HevcDecoderThreadsHere {
  public:
    explicit HevcDecoderThreadsHere(int threads);
    HevcDecoderThreadsHere(const HevcDecoderThreadsHere&) = delete;
    HevcDecoderThreadsHere& operator=(const HevcDecoderThreadsHere&) = delete;
    ~HevcDecoderThreadsHere();

  private:
    int previous_;
};

}  // namespace pixfetch
