#pragma once

#include <cstdint>
#include <span>

namespace pixfetch {

// How a HEIF file's primary image is stored, read from its `pitm` and `iinf` boxes: as one coded
// image, or as a grid of coded tiles (phones store a photo as 48 tiles of 512 x 512) that
// libheif decodes one by one and pastes together. `unknown` when the boxes cannot be read.
enum class HeifPrimaryKind { unknown, coded, grid };

HeifPrimaryKind heifPrimaryKind(std::span<const std::uint8_t> file);

}  // namespace pixfetch
