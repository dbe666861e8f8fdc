/*
 * Stateless deleters let std::unique_ptr own libheif's C objects, each paired with the libheif
 * call that frees that kind. unique_ptr runs a deleter only on a non-null pointer, so an empty
 * handle is fine. One raw pointer must go into one handle only, or it would be freed twice.
 */
#pragma once

#include <libheif/heif.h>

#include <memory>

// libheif's objects, each released by its own call when it goes out of scope.
namespace pixfetch::heif {

struct ContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageRelease {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
struct OptionsFree {
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};
struct EncoderRelease {
    void operator()(heif_encoder* encoder) const { heif_encoder_release(encoder); }
};

using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<heif_image_handle, HandleRelease>;
using Image = std::unique_ptr<heif_image, ImageRelease>;
using Options = std::unique_ptr<heif_decoding_options, OptionsFree>;
using Encoder = std::unique_ptr<heif_encoder, EncoderRelease>;

}  // namespace pixfetch::heif
