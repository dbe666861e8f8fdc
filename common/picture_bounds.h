#pragma once

#include <cstdint>

// The bounds both programs hold every picture file to, so that a file one of them takes the
// other takes too.
namespace lumetra {

// The largest picture file that is read: 2 GiB. Pictures over 250 megapixels are refused, and
// the largest file such a picture needs is an uncompressed TIFF of four 16-bit channels:
// 250,000,000 x 8 = 2,000,000,000 bytes; the rest leaves room for previews and metadata. A
// larger file (a sparse or an endless one, a disk image named .jpg) is refused before a byte of
// it is read.
inline constexpr std::uint64_t kMostPictureFileBytes = std::uint64_t{2} << 30;

// A picture whose decoded size would be larger than this is refused from its headers, before
// any pixel is decoded: a small file can claim hundreds of megapixels.
inline constexpr std::uint64_t kMostDecodedPixels = 250'000'000;

// libheif refuses an image whose width or height reaches this, a grid's or an overlay's output
// size included: its own default, which libvips (pixfetch) leaves in place and glyphscan sets.
// A side limit cannot hold a pixel bound (25000 x 25000 passes it); the HEIF size parser
// holds that.
inline constexpr int kLongestHeifSide = 32768;

}  // namespace lumetra
