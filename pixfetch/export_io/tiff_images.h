#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace pixfetch {

// Which image of a TIFF file holds the picture at full resolution.
struct TiffImageChoice {
    enum class Place { firstImage, subImageOfFirst, laterPage };
    Place place = Place::firstImage;
    int index = 0;  // the SubIFD's index, or the page's index in the chain

    bool operator==(const TiffImageChoice&) const = default;
};

// Camera raw files built on TIFF (DNG and others) often start with a reduced-resolution
// preview (NewSubfileType bit 0) and keep the full image in a SubIFD or a later directory.
// Gives the first image when it is a full picture, else the first SubIFD of it, then the
// first later page, that is one: not marked as reduced and not raw sensor data (a colour
// filter array or linear raw, which only a raw developer can turn into a picture). Nothing
// when there is none. Bytes that are no classic TIFF, or whose first directory cannot be
// read, give the first image: the decoder then judges the file as it judges any other.
std::optional<TiffImageChoice> fullResolutionTiffImage(std::span<const std::uint8_t> bytes);

}  // namespace pixfetch
