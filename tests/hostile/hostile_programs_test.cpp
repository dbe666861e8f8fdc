// Broken and hostile files handed to both built programs: pixfetch skips each without a word
// and still exports the good picture beside it; glyphscan ends with its decoding message.
// Neither may crash, hang, or leave a file behind in its private temporary directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "pixfetch/result/write_result.h"
#include "tests/hostile/hostile_pictures.h"
#include "tests/support/run_process.h"
#include "tests/support/temporary_directory.h"

namespace lumetra::testing {
namespace {

namespace fs = std::filesystem;

const fs::path fixtures = LUMETRA_HOSTILE_FIXTURES;
const fs::path commonFixtures = LUMETRA_COMMON_FIXTURES;

// Where pixfetch lets go of the file. A file it cannot read never becomes a source, so the
// good picture after it is source 1; one it cannot convert keeps its position.
enum class PixfetchHandling { skippedWhenRead, skippedWhenConverted };

struct HostileFile {
    const char* name;
    PixfetchHandling pixfetch;
    std::function<void(const fs::path& where)> make;
};

// Test names and failure messages show the file's name instead of its bytes.
void PrintTo(const HostileFile& file, std::ostream* out) {
    *out << file.name;
}

std::function<void(const fs::path& where)> copyOfCommon(const char* name) {
    return [name](const fs::path& where) { fs::copy_file(commonFixtures / name, where); };
}

std::vector<std::uint8_t> firstHalfOf(const fs::path& picture) {
    auto bytes = readFileBytes(picture);
    bytes.resize(bytes.size() / 2);
    return bytes;
}

const HostileFile hostileFiles[] = {
    {"empty_file", PixfetchHandling::skippedWhenConverted,
     [](const fs::path& where) { writeFileBytes(where, {}); }},
    {"truncated_jpeg", PixfetchHandling::skippedWhenConverted,
     [](const fs::path& where) { writeFileBytes(where, firstHalfOf(fixtures / "photo.jpg")); }},
    {"truncated_png", PixfetchHandling::skippedWhenConverted,
     [](const fs::path& where) { writeFileBytes(where, firstHalfOf(fixtures / "photo.png")); }},
    {"random_bytes_behind_png_signature", PixfetchHandling::skippedWhenConverted,
     [](const fs::path& where) {
         writeFileBytes(where,
                        randomBytesAfter({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, 4096, 1));
     }},
    {"random_bytes_behind_jpeg_signature", PixfetchHandling::skippedWhenConverted,
     [](const fs::path& where) {
         writeFileBytes(where, randomBytesAfter({0xFF, 0xD8, 0xFF, 0xE0}, 4096, 2));
     }},
    {"png_header_of_65535_by_65535_without_data", PixfetchHandling::skippedWhenConverted,
     [](const fs::path& where) { writeFileBytes(where, pngWithHeaderOnly(65535, 65535)); }},
    // 300 megapixels from about 40 KB: refused from the header by both programs.
    {"png_decompression_bomb", PixfetchHandling::skippedWhenConverted,
     [](const fs::path& where) { writeFileBytes(where, pngDecompressionBomb(20000, 15000)); }},
    // 3 KB whose one frame claims 65535 x 65535 pixels; the GIF loader would allocate it whole.
    {"gif_claiming_a_65535_square_frame", PixfetchHandling::skippedWhenConverted,
     [](const fs::path& where) {
         fs::copy_file(fixtures / "gif_claiming_a_65535_square_frame.gif", where);
     }},
    // 225 megapixels claimed over a few bytes of samples, which glyphscan's decoder would
    // allocate whole before reading them (900 MB for the PPM; the TIFF decoded, damaged, in
    // 2.4 GB): refused from the file's size.
    {"ppm_header_of_15000_by_15000_without_data", PixfetchHandling::skippedWhenConverted,
     [](const fs::path& where) { writeFileBytes(where, ppmWithHeaderOnly(15000, 15000)); }},
    {"packbits_tiff_of_15000_by_15000_cut_short", PixfetchHandling::skippedWhenConverted,
     [](const fs::path& where) { writeFileBytes(where, packBitsTiffCutShort(15000, 15000)); }},
    // The small photo's frame header claiming 15000 x 15000: the decoders allocate it and fill
    // what the data lacks with grey (pixfetch exported it). Refused from the file's size.
    {"jpeg_frame_of_15000_by_15000_over_a_small_photo", PixfetchHandling::skippedWhenConverted,
     [](const fs::path& where) {
         writeFileBytes(where,
                        withJpegFrameOf(readFileBytes(fixtures / "photo.jpg"), 15000, 15000));
     }},
    // HEIF derived images, refused from the sizes the file states before libheif decodes
    // anything (made by common/tests/fixtures/make_fixtures.py). An overlay canvas of 25444 x
    // 29594 under an ispe of 300 x 200, and an identity item of it as the primary image:
    {"heic_overlay_canvas_of_753_megapixels", PixfetchHandling::skippedWhenConverted,
     copyOfCommon("overlay_canvas_25444x29594_claims_300x200.heic")},
    {"heic_identity_of_that_overlay", PixfetchHandling::skippedWhenConverted,
     copyOfCommon("identity_of_overlay_canvas_25444x29594.heic")},
    // A photo's grid with its output fields set to 16000 x 16000 under an ispe of 512 x 512.
    {"heic_grid_output_of_256_megapixels", PixfetchHandling::skippedWhenConverted,
     copyOfCommon("grid_output_16000_square_claims_512.heic")},
    // Output 512 x 512 over sixteen references to one 4096 x 4096 tile, each decoded whole.
    {"heic_grid_of_268_megapixels_of_tiles", PixfetchHandling::skippedWhenConverted,
     copyOfCommon("grid_of_16_tiles_4096_square_output_512.heic")},
    {"heic_grid_naming_itself", PixfetchHandling::skippedWhenConverted,
     copyOfCommon("grid_naming_itself.heic")},
    // libheif 1.15 aborts on an identity item whose input is no image (found by fuzzing).
    {"heic_identity_of_no_image", PixfetchHandling::skippedWhenConverted,
     copyOfCommon("identity_of_no_image.heic")},
    {"heic_identity_of_a_jpeg_item", PixfetchHandling::skippedWhenConverted,
     copyOfCommon("identity_of_a_jpeg_item.heic")},
    // libheif 1.15 reads outside an overlay's input placed at a negative offset (found by
    // fuzzing; the sanitizer build reports the read).
    {"heic_overlay_input_at_a_negative_offset", PixfetchHandling::skippedWhenConverted,
     copyOfCommon("overlay_input_at_a_negative_offset.heic")},
    // 40 megapixels, within the pixel bound, 40000 wide: over libheif's side limit in both.
    {"heic_overlay_canvas_40000_wide", PixfetchHandling::skippedWhenConverted,
     copyOfCommon("overlay_canvas_40000x1000.heic")},
    {"svg", PixfetchHandling::skippedWhenConverted,
     [](const fs::path& where) {
         std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64">)"
                           R"(<rect width="64" height="64" fill="red"/></svg>)";
         writeFileBytes(where, std::vector<std::uint8_t>(svg.begin(), svg.end()));
     }},
    {"fifo", PixfetchHandling::skippedWhenRead,
     [](const fs::path& where) { ASSERT_EQ(::mkfifo(where.c_str(), 0600), 0); }},
    {"directory", PixfetchHandling::skippedWhenRead,
     [](const fs::path& where) { fs::create_directory(where); }},
    // Reading it whole would never end.
    {"endless_character_device", PixfetchHandling::skippedWhenRead,
     [](const fs::path& where) { fs::create_symlink("/dev/zero", where); }},
};

class HostileFileTest : public ::testing::TestWithParam<HostileFile> {
  protected:
    void SetUp() override {
        fs::create_directory(inputs());
        fs::create_directory(temporary());
        GetParam().make(hostile());
    }

    fs::path inputs() const { return scratch_.path() / "inputs"; }
    fs::path temporary() const { return scratch_.path() / "tmp"; }
    fs::path hostile() const { return inputs() / GetParam().name; }

    // A scripted run: no display and no session bus, so nothing but the file list is used.
    ProcessOutcome runPixfetch(const std::vector<fs::path>& files) const {
        std::string list = "[";
        for (const auto& file : files)
            list += (list.size() > 1 ? ",\"" : "\"") + file.string() + "\"";
        list += "]";
        ProcessRequest request;
        request.program = LUMETRA_PIXFETCH_BINARY;
        request.environment = {{"LUMETRA_PHOTO_PICKER_TEST_FILES_JSON", list},
                               {"LUMETRA_PHOTO_PICKER_TEST_CANCEL", std::nullopt},
                               {"TMPDIR", temporary().string()},
                               {"DISPLAY", std::nullopt},
                               {"WAYLAND_DISPLAY", std::nullopt},
                               {"DBUS_SESSION_BUS_ADDRESS", std::nullopt}};
        request.timeout = std::chrono::seconds(30);
        return runProcess(request);
    }

  private:
    TemporaryDirectory scratch_;
};

TEST_P(HostileFileTest, PixfetchSkipsItAndExportsTheGoodPictureBesideIt) {
    fs::copy_file(fixtures / "photo.png", inputs() / "photo.png");
    auto outcome = runPixfetch({hostile(), inputs() / "photo.png"});

    ASSERT_FALSE(outcome.timedOut) << "pixfetch hung";
    ASSERT_EQ(outcome.terminatingSignal, 0);
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.standardError, "");
    ASSERT_FALSE(outcome.standardOutput.empty());
    ASSERT_EQ(outcome.standardOutput.back(), '\n');
    auto result = pixfetch::decodePickerResult(
        std::string_view(outcome.standardOutput).substr(0, outcome.standardOutput.size() - 1));
    ASSERT_TRUE(result.has_value()) << outcome.standardOutput;
    ASSERT_TRUE(result->ok) << outcome.standardOutput;

    ASSERT_EQ(result->pictures.size(), 1u) << outcome.standardOutput;
    std::string expectedName =
        GetParam().pixfetch == PixfetchHandling::skippedWhenRead ? "1-photo.png" : "2-photo.png";
    const auto& picture = result->pictures[0];
    EXPECT_EQ(picture.fileName, "photo.png");
    EXPECT_EQ(fs::path(picture.path).filename(), expectedName);
    EXPECT_EQ(picture.widthPx, 160);
    EXPECT_EQ(picture.heightPx, 120);

    // The export directory holds the good file and nothing else, no stray temporary.
    std::string directory = fs::path(picture.path).parent_path().filename().string();
    EXPECT_EQ(entriesBelow(temporary()),
              (std::vector<std::string>{directory, directory + "/" + expectedName}));
}

TEST_P(HostileFileTest, PixfetchGivenOnlyItExportsNothingAndLeavesNothing) {
    auto outcome = runPixfetch({hostile()});

    ASSERT_FALSE(outcome.timedOut) << "pixfetch hung";
    ASSERT_EQ(outcome.terminatingSignal, 0);
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.standardError, "");
    EXPECT_EQ(outcome.standardOutput,
              R"({"ok":false,"code":"photo-library-export-failed","message":"The selected Photos )"
              R"(items could not be converted to supported pictures.","pictures":[]})"
              "\n");
    EXPECT_EQ(entriesBelow(temporary()), std::vector<std::string>{});
}

TEST_P(HostileFileTest, GlyphscanReportsThatThePictureCannotBeDecoded) {
    ProcessRequest request;
    request.program = LUMETRA_GLYPHSCAN_BINARY;
    request.arguments = {hostile().string()};
    request.environment = {{"TMPDIR", temporary().string()}};
    request.workingDirectory = temporary().string();
    request.timeout = std::chrono::seconds(30);
    auto outcome = runProcess(request);

    ASSERT_FALSE(outcome.timedOut) << "glyphscan hung";
    ASSERT_EQ(outcome.terminatingSignal, 0);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.standardOutput, "");
    EXPECT_EQ(outcome.standardError, "The selected picture cannot be decoded.\n");
    EXPECT_EQ(entriesBelow(temporary()), std::vector<std::string>{});
}

std::string nameOf(const ::testing::TestParamInfo<HostileFile>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFileTest, ::testing::ValuesIn(hostileFiles), nameOf);

}  // namespace
}  // namespace lumetra::testing
