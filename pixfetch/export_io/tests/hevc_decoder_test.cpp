// Our HEVC decoder against libheif's own, on HEIC files that the tests encode with libheif's
// x265 encoder: the same planes, bit for bit, whatever the number of decoder threads; and a
// damaged stream ends in an error, which the export turns into a skipped picture.
#include <libheif/heif.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pixfetch/export/bounded_image_data.h"
#include "pixfetch/export_io/heif_handles.h"
#include "pixfetch/export_io/hevc_decoder.h"
#include "pixfetch/export_io/vips_codec.h"

namespace {

using namespace pixfetch;

// libheif's own decoder over libde265.
constexpr const char* libheifDecoderId = "libde265";

using heif::Context;
using heif::Encoder;
using heif::Handle;
using heif::Image;

enum class Layout { yuv420, yuv422, yuv444, monochrome };

// Width and height are those of the luma plane; encodeHeic derives the chroma planes' size from
// them and the layout.
struct StreamCase {
    const char* name;
    Layout layout;
    int bitDepth;
    int width;
    int height;
};

// The colour space and chroma that the stream decodes to.
std::pair<heif_colorspace, heif_chroma> nativeFormat(Layout layout) {
    // There is no default label, so a compiler can warn when a new layout is not handled;
    // monochrome leaves the switch for the return below it.
    switch (layout) {
        case Layout::yuv420:
            return {heif_colorspace_YCbCr, heif_chroma_420};
        case Layout::yuv422:
            return {heif_colorspace_YCbCr, heif_chroma_422};
        case Layout::yuv444:
            return {heif_colorspace_YCbCr, heif_chroma_444};
        case Layout::monochrome:
            break;
    }
    return {heif_colorspace_monochrome, heif_chroma_monochrome};
}

void PrintTo(const StreamCase& stream, std::ostream* out) {
    *out << stream.name;
}

// A gradient under deterministic grain, so that the encoder has real residuals to code in every
// row of coding blocks.
void fillPlane(heif_image* image, heif_channel channel, int width, int height, int bitDepth,
               std::uint32_t seed) {
    // A failed ASSERT returns from this helper alone, and gtest allows it here because the helper
    // returns void. The caller carries on with the failure recorded.
    ASSERT_EQ(heif_image_add_plane(image, channel, width, height, bitDepth).code, heif_error_Ok);
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image, channel, &stride);
    ASSERT_NE(plane, nullptr);
    // The largest sample value: 255 at 8 bits, 1023 at 10 bits.
    const int top = (1 << bitDepth) - 1;
    std::uint32_t state = seed;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A linear congruential step. Unsigned arithmetic wraps modulo 2^32 by definition, so
            // a seed gives the same plane on every run and platform.
            state = state * 1664525u + 1013904223u;
            // The top five bits give 0 to 31, hence grain from -16 to 15.
            const int grain = static_cast<int>(state >> 27) - 16;
            // The slope runs from 0 at the top left to just under top at the bottom right. For 640
            // x 480 at 8 bits the divisor is 2880, so x = 320, y = 240 gives 1440 * 255 / 2880 =
            // 127 before the grain. The clamp matters near both ends, where grain would leave the
            // sample range.
            const int value =
                std::clamp((x * 3 + y * 2) * top / (3 * width + 2 * height) + grain, 0, top);
            // Rows are stride bytes apart, which may be more than the samples need, so the row's
            // start is never computed from the width.
            std::uint8_t* sample = plane + static_cast<std::ptrdiff_t>(y) * stride;
            if (bitDepth > 8) {
                // Samples above 8 bits take two bytes in the host's byte order. The plane is
                // addressed in bytes, hence x * 2, and memcpy avoids writing through a pointer of
                // another type.
                const auto wide = static_cast<std::uint16_t>(value);
                std::memcpy(sample + static_cast<std::ptrdiff_t>(x) * 2, &wide, 2);
            } else {
                sample[x] = static_cast<std::uint8_t>(value);
            }
        }
    }
}

// The write callback for heif_context_write. It appends instead of assigning, so the output stays
// whole if libheif hands it over in several pieces; userdata is the vector that encodeHeic passes
// along with the writer.
heif_error appendBytes(heif_context*, const void* data, std::size_t size, void* userdata) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(userdata);
    const auto* first = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), first, first + size);
    return {heif_error_Ok, heif_suberror_Unspecified, "Success"};
}

// A HEIC file holding one HEVC image of the case's layout and bit depth.
std::vector<std::uint8_t> encodeHeic(const StreamCase& stream) {
    const bool mono = stream.layout == Layout::monochrome;
    const heif_chroma chroma = nativeFormat(stream.layout).second;
    heif_image* created = nullptr;
    // EXPECT is used in this function because gtest's ASSERT macros return without a value, which
    // a function returning a vector cannot do.
    EXPECT_EQ(heif_image_create(stream.width, stream.height,
                                mono ? heif_colorspace_monochrome : heif_colorspace_YCbCr, chroma,
                                &created)
                  .code,
              heif_error_Ok);
    Image image(created);
    // The three planes get different seeds, so their grain differs and a decoder that swapped Cb
    // and Cr would be caught.
    fillPlane(image.get(), heif_channel_Y, stream.width, stream.height, stream.bitDepth, 7);
    if (!mono) {
        // The chroma divisors: 4:2:0 halves both directions, 4:2:2 halves the width, 4:4:4 halves
        // neither. The division rounds up, so a 333 x 211 picture in 4:2:0 has chroma planes of
        // 167 x 106 and its last column and row keep their colour.
        const int across = stream.layout == Layout::yuv444 ? 1 : 2;
        const int down = stream.layout == Layout::yuv420 ? 2 : 1;
        const int width = (stream.width + across - 1) / across;
        const int height = (stream.height + down - 1) / down;
        fillPlane(image.get(), heif_channel_Cb, width, height, stream.bitDepth, 11);
        fillPlane(image.get(), heif_channel_Cr, width, height, stream.bitDepth, 13);
    }

    Context context(heif_context_alloc());
    heif_encoder* encoder = nullptr;
    EXPECT_EQ(
        heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &encoder).code,
        heif_error_Ok);
    // Declared after the context, so it is released before it.
    Encoder owned(encoder);
    // The empty result reaches the tests as a failure: one asserts that the bytes are not empty,
    // the other finds no mdat box in them.
    if (!owned) return {};
    // Loss does not disturb the comparison, because both decoders start from the same coded stream
    // and never from the source planes.
    heif_encoder_set_lossy_quality(encoder, 60);
    // The image's own chroma is not relied on for 4:4:4 and 4:2:2: the encoder is told by name.
    // 4:2:0 and monochrome leave the parameter at its default.
    if (stream.layout == Layout::yuv444) {
        heif_encoder_set_parameter_string(encoder, "chroma", "444");
    } else if (stream.layout == Layout::yuv422) {
        heif_encoder_set_parameter_string(encoder, "chroma", "422");
    }
    EXPECT_EQ(heif_context_encode_image(context.get(), image.get(), encoder, nullptr, nullptr).code,
              heif_error_Ok);
    std::vector<std::uint8_t> bytes;
    // The 1 is the version of the writer struct, which tells libheif which fields it holds.
    heif_writer writer{1, appendBytes};
    EXPECT_EQ(heif_context_write(context.get(), &writer, &bytes).code, heif_error_Ok);
    return bytes;
}

// The error's code stays usable after decodeWith returns, but its message pointer may not, since
// the context is gone by then; that is why the text is copied. The text stays empty when the
// failure comes before the decoding itself, while the file is read or its primary image is looked
// up.
struct Decoded {
    heif_error error{};
    std::string message;  // the error's text, which the context owns
    Image image;
};

// The primary image decoded by the chosen decoder, in the given colour space and chroma.
Decoded decodeWith(const std::vector<std::uint8_t>& bytes, const char* decoderId,
                   heif_colorspace colorspace, heif_chroma chroma) {
    Context context(heif_context_alloc());
    Decoded decoded;
    // The context keeps pointing into the caller's vector, which therefore has to outlive it; it
    // does, as the context ends with this function.
    decoded.error = heif_context_read_from_memory_without_copy(context.get(), bytes.data(),
                                                               bytes.size(), nullptr);
    if (decoded.error.code != heif_error_Ok) return decoded;
    heif_image_handle* primary = nullptr;
    decoded.error = heif_context_get_primary_image_handle(context.get(), &primary);
    if (decoded.error.code != heif_error_Ok) return decoded;
    Handle handle(primary);
    // The allocator fills in the struct's version and defaults, so the decoder's name is the one
    // setting that differs from a plain decode.
    std::unique_ptr<heif_decoding_options, void (*)(heif_decoding_options*)> options(
        heif_decoding_options_alloc(), heif_decoding_options_free);
    // A null name leaves the choice to libheif, which takes the decoder of highest priority.
    options->decoder_id = decoderId;
    heif_image* image = nullptr;
    decoded.error = heif_decode_image(handle.get(), &image, colorspace, chroma, options.get());
    // Copied while the context is still alive.
    decoded.message = decoded.error.message;
    // A failed decode leaves the pointer null, and the damage test relies on the image being null
    // then.
    decoded.image.reset(image);
    return decoded;
}

// Every plane of both images: size, bit depth and samples.
void expectSamePlanes(heif_image* expected, heif_image* actual) {
    // The checks on format, size and depth are ASSERTs because the row comparison below would read
    // outside a plane if the two images differed in any of them.
    ASSERT_EQ(heif_image_get_colorspace(actual), heif_image_get_colorspace(expected));
    ASSERT_EQ(heif_image_get_chroma_format(actual), heif_image_get_chroma_format(expected));
    int planes = 0;
    for (heif_channel channel :
         {heif_channel_Y, heif_channel_Cb, heif_channel_Cr, heif_channel_interleaved}) {
        // Which channels exist depends on the format: Y, Cb and Cr for colour planes, Y alone for
        // monochrome, the interleaved one for RGB. A channel missing from the reference must be
        // missing from ours too.
        if (!heif_image_has_channel(expected, channel)) {
            EXPECT_FALSE(heif_image_has_channel(actual, channel)) << "channel " << channel;
            continue;
        }
        ++planes;
        ASSERT_TRUE(heif_image_has_channel(actual, channel)) << "channel " << channel;
        const int width = heif_image_get_width(expected, channel);
        const int height = heif_image_get_height(expected, channel);
        const int bits = heif_image_get_bits_per_pixel(expected, channel);
        ASSERT_EQ(heif_image_get_width(actual, channel), width);
        ASSERT_EQ(heif_image_get_height(actual, channel), height);
        ASSERT_EQ(heif_image_get_bits_per_pixel(actual, channel), bits);
        // The range is the depth of the values, such as 10 bits, while the bits per pixel above
        // describe their storage.
        ASSERT_EQ(heif_image_get_bits_per_pixel_range(actual, channel),
                  heif_image_get_bits_per_pixel_range(expected, channel));
        int expectedStride = 0;
        int actualStride = 0;
        const std::uint8_t* expectedRows =
            heif_image_get_plane_readonly(expected, channel, &expectedStride);
        const std::uint8_t* actualRows =
            heif_image_get_plane_readonly(actual, channel, &actualStride);
        // Row length without padding, for instance 640 pixels of 24 bits in interleaved RGB: 640 *
        // 3 = 1920 bytes.
        const auto rowBytes =
            static_cast<std::size_t>(width) * static_cast<std::size_t>((bits + 7) / 8);
        // Rows are compared one by one because the two strides may differ and padding bytes have
        // no defined content. Counting the differing rows gives one message for a channel instead
        // of hundreds.
        int differentRows = 0;
        for (int row = 0; row < height; ++row) {
            if (std::memcmp(expectedRows + static_cast<std::ptrdiff_t>(row) * expectedStride,
                            actualRows + static_cast<std::ptrdiff_t>(row) * actualStride,
                            rowBytes) != 0) {
                ++differentRows;
            }
        }
        EXPECT_EQ(differentRows, 0) << "channel " << channel;
    }
    // Without this, two images with none of the listed channels would count as equal.
    EXPECT_GT(planes, 0);
}

// The thread count is a setting of the whole process, so it goes back to 0 after each stream and
// does not leak into later tests. Installing runs before each stream as well, so it has to succeed
// when repeated.
class PixfetchHevcDecoder : public ::testing::TestWithParam<StreamCase> {
  protected:
    void SetUp() override { ASSERT_TRUE(installHevcDecoder()); }
    void TearDown() override { setHevcDecoderThreads(0); }
};

// For each of the two output formats the reference is decoded once, then ours eight times: four
// thread counts, each with our decoder named and with none named.
TEST_P(PixfetchHevcDecoder, DecodesTheSamePlanesAsLibheifsOwnDecoder) {
    const StreamCase& stream = GetParam();
    const std::vector<std::uint8_t> bytes = encodeHeic(stream);
    ASSERT_FALSE(bytes.empty());
    const auto [colorspace, chroma] = nativeFormat(stream.layout);
    // The decoder's own planes, and the RGB that libheif makes of them for libvips.
    const std::pair<heif_colorspace, heif_chroma> formats[] = {
        {colorspace, chroma},
        {heif_colorspace_RGB,
         stream.bitDepth > 8 ? heif_chroma_interleaved_RRGGBB_LE : heif_chroma_interleaved_RGB}};
    for (const auto& [space, layout] : formats) {
        SCOPED_TRACE("colour space " + std::to_string(space));
        Decoded reference = decodeWith(bytes, libheifDecoderId, space, layout);
        ASSERT_EQ(reference.error.code, heif_error_Ok) << reference.message;
        // Checked in the native format alone: it proves that the encoder kept the case's depth, so
        // that the 10-bit case does not quietly compare 8-bit streams.
        if (space == colorspace) {
            ASSERT_EQ(heif_image_get_bits_per_pixel_range(reference.image.get(), heif_channel_Y),
                      stream.bitDepth);
        }
        for (int threads : {0, 1, 3, 8}) {
            SCOPED_TRACE("decoder threads " + std::to_string(threads));
            // Has to come before the decode that it is meant for.
            setHevcDecoderThreads(threads);
            // Ours is also the one libheif picks when no decoder is named.
            for (const char* decoderId :
                 {static_cast<const char*>(hevcDecoderId), static_cast<const char*>(nullptr)}) {
                Decoded ours = decodeWith(bytes, decoderId, space, layout);
                ASSERT_EQ(ours.error.code, heif_error_Ok) << ours.message;
                expectSamePlanes(reference.image.get(), ours.image.get());
            }
        }
    }
}

// The 10-bit stream is the one that takes the two-byte sample path and asks libheif for RRGGBB;
// the odd size covers planes whose sides do not divide by two.
INSTANTIATE_TEST_SUITE_P(
    Streams, PixfetchHevcDecoder,
    ::testing::Values(StreamCase{"yuv420_8bit", Layout::yuv420, 8, 640, 480},
                      StreamCase{"yuv420_10bit", Layout::yuv420, 10, 640, 480},
                      StreamCase{"yuv422_8bit", Layout::yuv422, 8, 320, 256},
                      StreamCase{"yuv444_8bit", Layout::yuv444, 8, 320, 256},
                      StreamCase{"monochrome_8bit", Layout::monochrome, 8, 320, 256},
                      StreamCase{"odd_size_yuv420", Layout::yuv420, 8, 333, 211}),
    [](const ::testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

TEST(PixfetchHevcDecoder, IsChosenAboveLibheifsOwn) {
    // A plain TEST does not run the SetUp of the fixture class with the same name, so it installs
    // the decoder itself.
    ASSERT_TRUE(installHevcDecoder());
    const heif_decoder_descriptor* decoders[8] = {};
    const int count = heif_get_decoder_descriptors(heif_compression_HEVC, decoders, 8);
    // At least ours and libde265 must be registered, or coming first would prove nothing. libheif
    // lists descriptors by falling priority, so the first is its default choice.
    ASSERT_GE(count, 2);
    EXPECT_STREQ(heif_decoder_descriptor_get_id_name(decoders[0]), hevcDecoderId);
}

// The offset of the first byte inside the file's mdat box (the image's length-prefixed NAL
// units, as libheif writes them), or nothing.
std::optional<std::size_t> mediaDataOffset(const std::vector<std::uint8_t>& bytes) {
    // This scans for the four letters instead of walking the boxes, and the first match wins. It
    // starts at 4 because a box's size precedes its type, and the bound leaves room after the type
    // for the first NAL unit's four-byte length.
    for (std::size_t at = 4; at + 8 <= bytes.size(); ++at) {
        if (std::memcmp(bytes.data() + at, "mdat", 4) == 0) return at + 4;
    }
    return std::nullopt;
}

// Three ways to break a stream: at the length prefixes, at the NAL unit's type and in the coded
// data. For noPicture, the mask 0x81 keeps the outer two bits of the header byte and 35 << 1 =
// 0x46 fills the six type bits between them.
enum class Damage { lengthPastTheEnd, noPicture, garbledSlices };

struct DamageCase {
    const char* name;
    Damage damage;
};

void PrintTo(const DamageCase& damage, std::ostream* out) {
    *out << damage.name;
}

class PixfetchHevcDecoderDamage : public ::testing::TestWithParam<DamageCase> {};

// No outcome is written down for a damage: libheif's own decoder sets the expectation on the same
// bytes, and ours has to agree on success or failure. The check on the export applies to the
// damages that fail.
TEST_P(PixfetchHevcDecoderDamage, EndsLikeLibheifsOwnAndTheExportSkipsIt) {
    ASSERT_TRUE(installHevcDecoder());
    std::vector<std::uint8_t> bytes =
        encodeHeic(StreamCase{"damaged", Layout::yuv420, 8, 640, 480});
    const std::optional<std::size_t> media = mediaDataOffset(bytes);
    ASSERT_TRUE(media.has_value());
    const Damage damage = GetParam().damage;
    if (damage == Damage::lengthPastTheEnd) {
        // The first NAL unit claims one byte more than the item holds.
        const std::size_t claimed = bytes.size() - *media - 4 + 1;
        // Written big-endian, lowest byte last. With 9996 bytes after the prefix the claim is 9997
        // = 0x270D, stored as 00 00 27 0D.
        for (int shift = 0; shift < 4; ++shift) {
            bytes[*media + 3 - static_cast<std::size_t>(shift)] =
                static_cast<std::uint8_t>(claimed >> (8 * shift));
        }
    } else if (damage == Damage::noPicture) {
        // The slice becomes an access unit delimiter: parameter sets and no picture.
        bytes[*media + 4] = static_cast<std::uint8_t>((bytes[*media + 4] & 0x81) | (35 << 1));
    } else {
        // Everything after the first slice's header is noise.
        for (std::size_t at = *media + 12; at < bytes.size(); ++at) {
            // A fixed pattern instead of random bytes, so a failure repeats. The first unit's
            // length prefix lies before the start and stays valid, so the damage is met inside the
            // slice and not while splitting the stream.
            bytes[at] = static_cast<std::uint8_t>(at * 131 + 17);
        }
    }
    Decoded reference = decodeWith(bytes, libheifDecoderId, heif_colorspace_YCbCr, heif_chroma_420);
    // Several threads, so that the error also has to find its way out of threaded decoding. The
    // count is reset right after the decode, because this fixture has no TearDown to do it.
    setHevcDecoderThreads(3);
    Decoded ours = decodeWith(bytes, hevcDecoderId, heif_colorspace_YCbCr, heif_chroma_420);
    setHevcDecoderThreads(0);

    // Failing where libheif's own decoder fails, and succeeding where it succeeds.
    EXPECT_EQ(ours.error.code == heif_error_Ok, reference.error.code == heif_error_Ok)
        << ours.message << " / " << reference.message;
    if (ours.error.code == heif_error_Ok) {
        // libde265 conceals what it can; the picture keeps its size.
        ASSERT_NE(ours.image, nullptr);
        EXPECT_EQ(heif_image_get_width(ours.image.get(), heif_channel_Y), 640);
        EXPECT_EQ(heif_image_get_height(ours.image.get(), heif_channel_Y), 480);
        return;
    }
    // A failed decode must not hand out a partly filled picture.
    EXPECT_EQ(ours.image, nullptr);
    if (damage == Damage::noPicture) {
        // Rejected by libde265 through our decoder, not by libheif's checks before it.
        EXPECT_EQ(ours.error.code, heif_error_Decoder_plugin_error) << ours.message;
    }
    // The export reads the same bytes through libvips and libheif: the picture is skipped.
    VipsCodec codec;
    ThreadAllowance threads(0);
    // The export reports failure as an empty optional, which its callers take as a picture to
    // leave out.
    EXPECT_FALSE(boundedImageData(bytes, codec, threads).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Damages, PixfetchHevcDecoderDamage,
    ::testing::Values(DamageCase{"nal_length_past_the_end", Damage::lengthPastTheEnd},
                      DamageCase{"no_picture", Damage::noPicture},
                      DamageCase{"garbled_slices", Damage::garbledSlices}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

}  // namespace
