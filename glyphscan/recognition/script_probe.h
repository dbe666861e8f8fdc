#pragma once

#include <optional>
#include <span>
#include <vector>

#include "glyphscan/recognition/box_mapping.h"
#include "glyphscan/recognition/picture.h"

namespace glyphscan {

// Every line of a probe is scaled to this height in pixels, margin included: about 40 px
// letters, where the orientation and script detection tells scripts apart. On 13 to 16 px
// text as it is stored it takes Cyrillic and Greek for Latin, or finds too few characters.
inline constexpr int kProbeLineHeight = 48;
// A probe holds at most this many lines: the widest, enough characters for the detection.
inline constexpr int kProbeLines = 8;
// No line of a probe is wider than this, in probe pixels.
inline constexpr int kProbeWidest = 2400;

// A picture for the orientation and script detection made of the picture's lines: the
// widest `kProbeLines` of `lines`, in the order given, each scaled to `kProbeLineHeight`
// and stacked one above the other with half a line of background around and between them,
// each line's band in the median colour of its own pixels (its paper). The letters reach the same
// size whatever the size they are stored at. std::nullopt when no line has any pixels in the
// picture.
std::optional<Picture> scriptProbe(const Picture& picture, std::span<const PixelBox> lines);

// The lines a probe stacks, each scaled to `kProbeLineHeight`, in the order given: the height
// the photo recogniser reads at.
std::vector<Picture> probeLines(const Picture& picture, std::span<const PixelBox> lines);

// The lines stacked into one probe picture on their background; std::nullopt when
// there are none.
std::optional<Picture> stackedProbe(const Picture& picture, const std::vector<Picture>& scaled);

// The lines stacked as by stackedProbe, each with its paper evened out first (evenlyLit over
// squares a third of the line's height, wider than its strokes).
std::optional<Picture> evenlyLitProbe(const Picture& picture, std::span<const Picture> lines);

// The picture scaled to `width` x `height` pixels, each pixel interpolated between the four
// nearest of the picture.
Picture scaledPicture(const Picture& picture, int width, int height);

}  // namespace glyphscan
