#include "pixfetch/export/bounded_image_data.h"

#include <system_error>
#include <thread>

namespace pixfetch {
namespace {

using Encoding = std::optional<std::vector<std::uint8_t>>;

bool fits(const Encoding& encoded) {
    return encoded && encoded->size() <= exportedByteCeiling;
}

// The first JPEG rung encoded on a thread of its own, which holds its threads of the allowance
// (itself and the encoding's) until it has been joined.
class JpegBeside {
  public:
    JpegBeside(ScaledPicture& picture, ThreadAllowance::Hold threads)
        : threads_(std::move(threads)) {
        thread_ = std::thread([this, &picture] { jpeg_ = picture.encodeJpeg(jpegQualities[0]); });
    }
    JpegBeside(const JpegBeside&) = delete;
    JpegBeside& operator=(const JpegBeside&) = delete;
    ~JpegBeside() { join(); }

    Encoding get() {
        join();
        return std::move(jpeg_);
    }

  private:
    void join() {
        if (thread_.joinable()) thread_.join();
        threads_ = {};
    }

    ThreadAllowance::Hold threads_;
    Encoding jpeg_;
    std::thread thread_;
};

// The first JPEG rung beside the PNG attempt, when the pace asks for it and the allowance has
// room for its thread and its encoding's threads now; nothing otherwise, and the rung is made
// after the PNG, as in the plain ladder.
std::optional<JpegBeside> firstJpegBeside(ScaledPicture& picture, ThreadNeed encoding,
                                          LadderPace pace, ThreadAllowance& threads) {
    if (pace != LadderPace::pngBesideFirstJpeg) return std::nullopt;
    ThreadNeed need = encoding;
    need.own += 1;
    std::optional<ThreadAllowance::Hold> held = threads.tryTake(need);
    if (!held) return std::nullopt;
    try {
        return std::optional<JpegBeside>(std::in_place, picture, std::move(*held));
    } catch (const std::system_error&) {
        return std::nullopt;  // no thread to spare
    }
}

}  // namespace

std::optional<BoundedImage> boundedImageData(std::span<const std::uint8_t> data,
                                             PictureCodec& codec, ThreadAllowance& threads,
                                             LadderPace pace, const std::function<void()>& scaled) {
    auto picture = codec.scale(data, longestExportedSide, threads);
    if (!picture) return std::nullopt;
    if (scaled) scaled();

    const ThreadNeed encoding = codec.encodingThreads();
    auto encoded = [&](auto encode) {
        const ThreadAllowance::Hold held = threads.take(encoding, encoding);
        return encode();
    };
    // The PNG's threads are taken first: the rung beside it is only a speed-up. Its destructor
    // joins the rung, so it never outlives the picture.
    ThreadAllowance::Hold pngThreads = threads.take(encoding, encoding);
    std::optional<JpegBeside> firstJpeg = firstJpegBeside(*picture, encoding, pace, threads);
    Encoding png = picture->encodePng(exportedByteCeiling);
    pngThreads = {};
    if (fits(png)) {
        return BoundedImage{std::move(*png), "image/png", picture->width(), picture->height()};
    }
    for (int quality : jpegQualities) {
        Encoding jpeg = (quality == jpegQualities[0] && firstJpeg)
                            ? firstJpeg->get()
                            : encoded([&] { return picture->encodeJpeg(quality); });
        if (fits(jpeg)) {
            return BoundedImage{std::move(*jpeg), "image/jpeg", picture->width(),
                                picture->height()};
        }
    }
    return std::nullopt;
}

}  // namespace pixfetch
