/*
 * Runs the real picture decoder and Tesseract reader against fixture files and language data whose
 * directories come from build-time macros. A stored picture is decoded to pixels, read as a page,
 * and the box found for its second line is then used to cut crops for the single-line reading.
 * Blank pictures and a language without data cover empty and failing input, which must come back
 * as result values with nothing printed.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "glyphscan/decode/picture_file_decoder.h"
#include "glyphscan/tesseract/tesseract_reader.h"

namespace glyphscan {
namespace {

const std::string kFixtures = GLYPHSCAN_FIXTURES;

TEST(DecoderAndTesseract, WriteNothingToStandardError) {
    std::ifstream file(kFixtures + "/two_lines.png", std::ios::binary);
    std::vector<std::uint8_t> truncated(std::istreambuf_iterator<char>(file), {});
    truncated.resize(truncated.size() / 2);
    const Picture blank{
        .width = 64, .height = 32, .pixels = std::vector<std::uint8_t>(64 * 32, 255)};

    ::testing::internal::CaptureStderr();
    // The decoder and reader are built and used while stderr is captured, and the outcomes are
    // kept in variables so they can be checked after the capture has ended.
    PictureFileDecoder decoder;
    const bool decoded = decoder.decodeBytes(truncated).has_value();
    TesseractReader tesseract(GLYPHSCAN_TESSDATA_DIR);
    const bool recognised = tesseract.readPage(blank, ReadingRequest{.language = "qqx"}).hasValue();
    const bool recognisedBlank = tesseract.readPage(blank, ReadingRequest{}).hasValue();
    const bool recognisedLine = tesseract.readLine(blank, ReadingRequest{}).hasValue();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(decoded);
    EXPECT_FALSE(recognised);
    EXPECT_TRUE(recognisedBlank);
    EXPECT_TRUE(recognisedLine);
}

TEST(TesseractReader, MissingLanguageDataIsAReadableError) {
    const Picture blank{
        .width = 64, .height = 32, .pixels = std::vector<std::uint8_t>(64 * 32, 255)};
    TesseractReader tesseract(GLYPHSCAN_TESSDATA_DIR);
    const auto page = tesseract.readPage(blank, ReadingRequest{.language = "qqx"});
    ASSERT_FALSE(page.hasValue());
    EXPECT_EQ(page.error().description, "the language data \"qqx\" could not be loaded from " +
                                            std::string(GLYPHSCAN_TESSDATA_DIR) + ".");
    EXPECT_FALSE(tesseract.readLine(blank, ReadingRequest{.language = "qqx"}).hasValue());
    // Construction has no result to check, so a missing data directory shows up as an error from
    // the first reading.
    TesseractReader noData(kFixtures + "/no-such-directory");
    EXPECT_FALSE(noData.readPage(blank, ReadingRequest{}).hasValue());
}

TEST(TesseractReader, ReadsPagesAndSingleLines) {
    PictureFileDecoder decoder;
    const auto picture = decoder.decodeFile(kFixtures + "/two_lines.png");
    ASSERT_TRUE(picture.has_value());
    TesseractReader tesseract(GLYPHSCAN_TESSDATA_DIR);
    const auto page = tesseract.readPage(*picture, ReadingRequest{});
    ASSERT_TRUE(page.hasValue());
    // Stops the test here on any other line count, because the entries 0 and 1 are indexed below.
    ASSERT_EQ(page.value().size(), 2u);
    EXPECT_EQ(page.value()[1].candidate.text, "jump over lazy dogs\n");
    EXPECT_LT(page.value()[0].box.bottom, page.value()[1].box.top);

    // The second line alone, cut out a little loosely, read as a single line: a crop lower
    // than the minimum height is enlarged first.
    const PixelBox box = page.value()[1].box;
    for (const int shrink : {1, 2}) {
        // The 8 extra pixels are a margin of 4 on each side. A box 32 pixels high gives 40 rows at
        // shrink 1 and 20 at shrink 2.
        Picture crop{.width = (box.right - box.left + 8) / shrink,
                     .height = (box.bottom - box.top + 8) / shrink,
                     .layout = picture->layout,
                     .pixels = {},
                     .pixelsPerInch = 0};
        for (int y = 0; y < crop.height; ++y) {
            for (int x = 0; x < crop.width; ++x) {
                // Copies one byte per pixel, taking each shrink-th column and row. At shrink 2, x
                // = 3 and y = 1 read column left + 2 of row top - 2. The box must lie at least 4
                // pixels inside the picture.
                crop.pixels.push_back(picture->pixels.at(
                    static_cast<std::size_t>(box.top - 4 + y * shrink) * picture->width + box.left -
                    4 + x * shrink));
            }
        }
        const auto line = tesseract.readLine(crop, ReadingRequest{});
        ASSERT_TRUE(line.hasValue()) << shrink;
        EXPECT_EQ(line.value().text, "jump over lazy dogs\n") << shrink;
        EXPECT_GT(line.value().confidence, 0.8f) << shrink;
    }
}

}  // namespace
}  // namespace glyphscan
