#pragma once

namespace glyphscan {

// Registers with OpenCV's dnn the layers of ours that the rewritten networks use, once per
// process; call it before reading a network. "AffineHardSwish" (attributes scale, shift) gives
// x * clip(x + 3, 0, 6) * scale + shift in one pass over the tensor: the hard-swish
// activation with the learned affine step after it, which OpenCV 4.6 would run as four or
// five passes of its own.
void registerOwnLayers();

}  // namespace glyphscan
