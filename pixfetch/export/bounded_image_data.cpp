#include "pixfetch/export/bounded_image_data.h"

namespace pixfetch {

std::optional<BoundedImage> boundedImageData(std::span<const std::uint8_t> data,
                                             PictureCodec& codec) {
    auto picture = codec.scale(data, longestExportedSide);
    if (!picture) return std::nullopt;

    auto fits = [](const std::optional<std::vector<std::uint8_t>>& encoded) {
        return encoded && encoded->size() <= exportedByteCeiling;
    };

    if (auto png = picture->encodePng(exportedByteCeiling); fits(png)) {
        return BoundedImage{std::move(*png), "image/png", picture->width(), picture->height()};
    }
    for (int quality : jpegQualities) {
        if (auto jpeg = picture->encodeJpeg(quality); fits(jpeg)) {
            return BoundedImage{std::move(*jpeg), "image/jpeg", picture->width(),
                                picture->height()};
        }
    }
    return std::nullopt;
}

}  // namespace pixfetch
