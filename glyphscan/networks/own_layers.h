#pragma once

#include <opencv2/dnn.hpp>

namespace glyphscan {

// Registers with OpenCV's dnn the layers of ours that the rewritten networks use, once per
// process; call it before reading a network.
void registerOwnLayers();

// "AffineHardSwish" (attributes scale, shift): x * clip(x + 3, 0, 6) * scale + shift in one pass
// over the tensor, the hard-swish activation with the learned affine step after it, which
// OpenCV 4.6 would run as four or five passes of its own.
cv::Ptr<cv::dnn::Layer> createAffineHardSwishLayer(cv::dnn::LayerParams& params);

// "Depthwise5x5" (attributes step_y, step_x; the weights [C, 1, 5, 5] and the bias [C] as
// blobs): a depthwise 5 x 5 convolution padded by 2 on every side, which OpenCV 4.6 runs on a
// plain loop eight times slower per multiply than its 3 x 3 ones.
cv::Ptr<cv::dnn::Layer> createDepthwise5x5Layer(cv::dnn::LayerParams& params);

}  // namespace glyphscan
