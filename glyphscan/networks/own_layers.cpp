#include "glyphscan/networks/own_layers.h"

#include <mutex>

namespace glyphscan {

void registerOwnLayers() {
    // OpenCV keeps its layer registry for the whole process.
    static std::once_flag registered;
    std::call_once(registered, [] {
        cv::dnn::LayerFactory::registerLayer("AffineHardSwish", createAffineHardSwishLayer);
        cv::dnn::LayerFactory::registerLayer("Depthwise5x5", createDepthwise5x5Layer);
    });
}

}  // namespace glyphscan
