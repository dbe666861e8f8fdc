#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

struct heif_image;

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

// The tiles of one grid decoded ahead of libheif on threads of our own, started once for the grid
// and reused for all its tiles, at most `ahead` decoded tiles waiting at a time. While it is
// installed on a thread (TilesAheadHere) and libheif decodes the grid's tiles one after another
// on that thread (max_decoding_threads 0), our decoder hands libheif each tile's pixels as soon as
// they are ready instead of decoding them there; they are the same pixels, from the same decoder.
// A stream that is not one of the tiles, or whose tile failed, is decoded as usual.
class HevcTilesAhead {
  public:
    // Each stream as libheif hands it to a decoder: the hvcC NAL units, then the tile's data,
    // each unit behind its length in four big-endian bytes.
    HevcTilesAhead(std::vector<std::vector<std::uint8_t>> streams, int threads, int ahead);
    HevcTilesAhead(const HevcTilesAhead&) = delete;
    HevcTilesAhead& operator=(const HevcTilesAhead&) = delete;
    ~HevcTilesAhead();

    // The decoded tile whose stream is `stream`, once it is ready, or nothing; the caller owns it.
    heif_image* take(const std::vector<std::uint8_t>& stream);

    // How many tiles were handed over by take (for tests and the benchmark).
    int handedOver() const;

  private:
    void decodeTiles();

    const std::vector<std::vector<std::uint8_t>> streams_;
    const int ahead_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<heif_image*> decoded_;
    std::vector<bool> done_;
    std::size_t next_ = 0;    // the next tile a thread takes up
    std::size_t wanted_ = 0;  // the tile libheif asked for last
    int handedOver_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// Installs the tiles on the calling thread for as long as it lives.
class TilesAheadHere {
  public:
    explicit TilesAheadHere(HevcTilesAhead* tiles);
    TilesAheadHere(const TilesAheadHere&) = delete;
    TilesAheadHere& operator=(const TilesAheadHere&) = delete;
    ~TilesAheadHere();

  private:
    HevcTilesAhead* previous_;
};

}  // namespace pixfetch
