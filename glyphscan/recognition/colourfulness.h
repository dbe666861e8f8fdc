#pragma once

#include "glyphscan/recognition/picture.h"

namespace glyphscan {

// Hasler and Suesstrunk's colourfulness of the picture, measured on a sample of its pixels:
// 0 for grey pictures, about 15 for slightly coloured and over 100 for very colourful ones.
double colourfulness(const Picture& picture);

// The picture as 8-bit grey when every pixel of it is grey (red, green and blue alike): scans and
// screenshots are often stored in colour, and each stage that follows reads a third of the bytes.
// Any other picture is given back as it is.
Picture greyIfColourless(Picture picture);

}  // namespace glyphscan
