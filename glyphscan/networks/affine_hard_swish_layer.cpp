/*
 * Computes x * clamp(x + 3, 0, 6) * scale + shift for each float of a blob, as a layer for
 * OpenCV's dnn module. The network asks getMemoryShapes for the output's shape and then calls
 * forward, where a vector loop takes whole registers and a plain loop the rest.
 */
#include "glyphscan/networks/own_layers.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/dnn.hpp>
#include <opencv2/dnn/layer.details.hpp>

#include <algorithm>
#include <vector>

namespace glyphscan {
namespace {

class AffineHardSwishLayer final : public cv::dnn::Layer {
  public:
    // With scale 1/6 and shift 0 the result is the usual hard swish; the default scale of 1 leaves
    // out that division by 6.
    explicit AffineHardSwishLayer(const cv::dnn::LayerParams& params)
        : Layer(params),
          scale_(params.get<float>("scale", 1.0f)),
          shift_(params.get<float>("shift", 0.0f)) {}

    // The output has the input's shape and may take its place.
    bool getMemoryShapes(const std::vector<cv::dnn::MatShape>& inputs, int,
                         std::vector<cv::dnn::MatShape>& outputs,
                         std::vector<cv::dnn::MatShape>&) const override {
        outputs.assign(1, inputs.at(0));
        // True lets the network reuse the input's memory for the output. The loops in forward
        // allow this because they load each value before they write to its place.
        return true;
    }

    void forward(cv::InputArrayOfArrays inputsArray, cv::OutputArrayOfArrays outputsArray,
                 cv::OutputArrayOfArrays) override {
        std::vector<cv::Mat> inputs;
        std::vector<cv::Mat> outputs;
        inputsArray.getMatVector(inputs);
        outputsArray.getMatVector(outputs);
        // Both blobs are walked as one flat run of floats, whatever their shape, so they must be
        // continuous and equally long.
        CV_Assert(inputs.size() == 1 && outputs.size() == 1 && inputs[0].type() == CV_32F &&
                  inputs[0].isContinuous() && outputs[0].isContinuous() &&
                  outputs[0].total() == inputs[0].total());
        const float* in = inputs[0].ptr<float>();
        float* out = outputs[0].ptr<float>();
        const std::size_t count = inputs[0].total();
        const float scale = scale_;
        const float shift = shift_;
        std::size_t index = 0;
#if CV_SIMD
        // The build's -O2 leaves the plain loop unvectorised, three times slower.
        const cv::v_float32 three = cv::vx_setall_f32(3.0f);
        const cv::v_float32 zero = cv::vx_setzero_f32();
        const cv::v_float32 six = cv::vx_setall_f32(6.0f);
        const cv::v_float32 scales = cv::vx_setall_f32(scale);
        const cv::v_float32 shifts = cv::vx_setall_f32(shift);
        // Stops before a partial register: with 8 lanes and 20 values it handles 16 and leaves 4.
        for (; index + cv::v_float32::nlanes <= count; index += cv::v_float32::nlanes) {
            const cv::v_float32 x = cv::vx_load(in + index);
            const cv::v_float32 gate = cv::v_min(cv::v_max(x + three, zero), six);
            cv::v_store(out + index, x * gate * scales + shifts);
        }
#endif
        for (; index < count; ++index) {
            const float x = in[index];
            // With scale 0.5 and shift 1, x = 1 gives 1 * 4 * 0.5 + 1 = 3, and x = -4 gives just
            // the shift, 1.
            out[index] = x * std::min(std::max(x + 3.0f, 0.0f), 6.0f) * scale + shift;
        }
    }

  private:
    float scale_;
    float shift_;
};

}  // namespace

cv::Ptr<cv::dnn::Layer> createAffineHardSwishLayer(cv::dnn::LayerParams& params) {
    return cv::makePtr<AffineHardSwishLayer>(params);
}

}  // namespace glyphscan
