// The built pixfetch on files a real photo library holds: files far larger than any picture,
// names at the file system's limit, CMYK scans with their own profiles, camera raw files whose
// first image is a preview. Every run ends with one document, status 0, and a TMPDIR that holds
// nothing but the export directory of a success.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "conditions_runs.h"
#include "pixfetch/export_io/tests/decoded_picture.h"
#include "tests/support/temporary_directory.h"

namespace pixfetch::testing {
namespace {

using lumetra::testing::entriesBelow;
using lumetra::testing::TemporaryDirectory;

std::string safeName(std::string label) {
    for (char& c : label) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return label;
}

// ---------------------------------------------------------------- files larger than any picture

struct LargeFile {
    const char* label;
    std::uint64_t bytes;
};

void PrintTo(const LargeFile& file, std::ostream* out) {
    *out << file.label;
}

// Sparse: the file claims its size without taking the disk, as a disk image or a broken
// download can.
const LargeFile largeFiles[] = {
    {"one byte over 2 GiB", (std::uint64_t{2} << 30) + 1},
    {"4 GiB", std::uint64_t{4} << 30},
    {"1 TiB", std::uint64_t{1} << 40},
};

class LargeFileTest : public ::testing::TestWithParam<LargeFile> {};

TEST_P(LargeFileTest, IsSkippedWithoutBeingReadAndThePictureBesideItIsExported) {
    TemporaryDirectory temporary;
    TemporaryDirectory library;
    // A JPEG's first bytes, so that nothing but the size tells it from a picture.
    fs::path large = library.path() / "huge.jpg";
    {
        std::ofstream out(large, std::ios::binary);
        out << "\xFF\xD8\xFF\xE0";
    }
    ASSERT_EQ(::truncate(large.c_str(), static_cast<off_t>(GetParam().bytes)), 0);

    auto outcome = runWithFiles(temporary.path(), {large, appFixtures / "red.png"});
    auto document = documentOf(outcome);
    ASSERT_TRUE(document) << outcome.standardOutput << outcome.standardError;
    ASSERT_TRUE(document->ok);
    ASSERT_EQ(document->pictures.size(), 1u);
    // A file that is not read never becomes a source: the picture beside it is source 1.
    EXPECT_EQ(fs::path(document->pictures[0].path).filename(), "1-red.png");
    EXPECT_EQ(entriesBelow(temporary.path()).size(), 2u) << "the directory and the one file";
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargeFileTest, ::testing::ValuesIn(largeFiles),
                         [](const auto& info) { return safeName(info.param.label); });

// ---------------------------------------------------------------- the document cannot be encoded

TEST(UnencodableDocumentTest, EndsWithStatus3AndLeavesNothingBehind) {
    TemporaryDirectory parent;
    // A temporary directory whose name is not UTF-8: no path under it can go into the document.
    fs::path temporary = parent.path() / "\xFF\xFE";
    fs::create_directory(temporary);

    auto outcome = runWithFiles(temporary, {appFixtures / "red.png"});
    EXPECT_EQ(outcome.exitStatus, 3);
    EXPECT_EQ(outcome.standardOutput, "");
    EXPECT_EQ(outcome.standardError, "pixfetch: could not encode result\n");
    EXPECT_EQ(entriesBelow(temporary), std::vector<std::string>{})
        << "nobody could learn the export directory's name";
}

// ---------------------------------------------------------------- names at the limit

struct LongName {
    const char* label;
    std::string stem;        // of the source file, whose name is stem + ".png"
    std::string onDiskStem;  // of the exported file, named "1-" + onDiskStem + ".png"
};

void PrintTo(const LongName& name, std::ostream* out) {
    *out << name.label;
}

std::string repeated(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t index = 0; index < times; ++index) text += piece;
    return text;
}

const LongName longNames[] = {
    // "1-" + 249 + ".png" is 255 bytes: the final name fits, so must its temporary name.
    {"final name of exactly 255 bytes", repeated("a", 249), repeated("a", 249)},
    {"final name one byte too long", repeated("b", 250), repeated("b", 249)},
    // 125 two-byte characters: 249 bytes are left for the stem, so the 125th goes whole.
    {"two-byte characters", repeated("\xC3\xA9", 125), repeated("\xC3\xA9", 124)},
    // The cut falls inside the last of 83 three-byte characters.
    {"three-byte characters", "x" + repeated("\xE2\x82\xAC", 83),
     "x" + repeated("\xE2\x82\xAC", 82)},
};

class LongNameTest : public ::testing::TestWithParam<LongName> {};

TEST_P(LongNameTest, IsExportedUnderANameThatFitsAndReportedInFull) {
    const LongName& name = GetParam();
    TemporaryDirectory temporary;
    TemporaryDirectory library;
    fs::path picture = library.path() / (name.stem + ".png");
    fs::copy_file(appFixtures / "red.png", picture);

    auto outcome = runWithFiles(temporary.path(), {picture});
    auto document = documentOf(outcome);
    ASSERT_TRUE(document) << outcome.standardOutput << outcome.standardError;
    ASSERT_TRUE(document->ok) << outcome.standardOutput;
    ASSERT_EQ(document->pictures.size(), 1u);
    const auto& exported = document->pictures[0];
    EXPECT_EQ(exported.fileName, name.stem + ".png") << "the display name stays whole";
    EXPECT_EQ(fs::path(exported.path).filename().string(), "1-" + name.onDiskStem + ".png");
    EXPECT_TRUE(fs::is_regular_file(exported.path));
    EXPECT_EQ(entriesBelow(fs::path(exported.path).parent_path()).size(), 1u)
        << "no temporary file left beside it";
}

INSTANTIATE_TEST_SUITE_P(Names, LongNameTest, ::testing::ValuesIn(longNames),
                         [](const auto& info) { return safeName(info.param.label); });

// ---------------------------------------------------------------- metadata of exported PNGs

TEST(ExportedPngTest, CarriesNoDensityChunk) {
    TemporaryDirectory temporary;
    auto outcome =
        runWithFiles(temporary.path(), {appFixtures / "red.png", appFixtures / "blue.jpg"});
    auto document = documentOf(outcome);
    ASSERT_TRUE(document && document->ok) << outcome.standardOutput;
    ASSERT_EQ(document->pictures.size(), 2u);
    for (const auto& picture : document->pictures) {
        ASSERT_EQ(picture.mimeType, "image/png");
        auto chunks = pngChunkTypes(picture.path);
        ASSERT_FALSE(chunks.empty()) << picture.path;
        EXPECT_EQ(chunks.front(), "IHDR");
        EXPECT_EQ(chunks.back(), "IEND");
        EXPECT_EQ(std::count(chunks.begin(), chunks.end(), "pHYs"), 0) << picture.fileName;
    }
}

// ---------------------------------------------------------------- CMYK through its own profile

struct CmykPicture {
    const char* fixture;
    const char* referenceConversion;  // a member of cmyk_reference.json
};

void PrintTo(const CmykPicture& picture, std::ostream* out) {
    *out << picture.fixture;
}

const CmykPicture cmykPictures[] = {
    {"cmyk_own_profile.jpg", "ownProfile"},
    {"cmyk_own_profile.tif", "ownProfile"},
    {"cmyk_without_profile.jpg", "standardProfile"},
};

nlohmann::json cmykReference() {
    std::ifstream in(conditionsFixtures / "cmyk_reference.json");
    return nlohmann::json::parse(in);
}

TEST(CmykReferenceTest, TheTwoProfilesGiveClearlyDifferentColours) {
    // Otherwise the conversions below could not tell one profile from the other.
    auto reference = cmykReference();
    int largest = 0;
    for (std::size_t patch = 0; patch < reference["patches"].size(); ++patch) {
        for (int band = 0; band < 3; ++band) {
            largest =
                std::max(largest, std::abs(reference["ownProfile"][patch][band].get<int>() -
                                           reference["standardProfile"][patch][band].get<int>()));
        }
    }
    EXPECT_GT(largest, 40);
}

class CmykPictureTest : public ::testing::TestWithParam<CmykPicture> {};

TEST_P(CmykPictureTest, MatchesTheReferenceConversion) {
    const CmykPicture& picture = GetParam();
    TemporaryDirectory temporary;
    auto outcome = runWithFiles(temporary.path(), {conditionsFixtures / picture.fixture});
    auto document = documentOf(outcome);
    ASSERT_TRUE(document && document->ok) << outcome.standardOutput;
    ASSERT_EQ(document->pictures.size(), 1u);
    auto decoded = fakes::decodePicture(fakes::readBytes(document->pictures[0].path));
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->bands, 3);

    auto reference = cmykReference();
    const auto& expected = reference[picture.referenceConversion];
    for (std::size_t patch = 0; patch < reference["patches"].size(); ++patch) {
        const auto& where = reference["patches"][patch];
        auto found = decoded->pixel(where["x"].get<int>(), where["y"].get<int>());
        for (int band = 0; band < 3; ++band) {
            EXPECT_NEAR(found[static_cast<std::size_t>(band)], expected[patch][band].get<double>(),
                        3)
                << "patch " << patch << " (CMYK " << where["cmyk"] << "), band " << band;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, CmykPictureTest, ::testing::ValuesIn(cmykPictures),
                         [](const auto& info) { return safeName(info.param.fixture); });

// ---------------------------------------------------------------- raw files with a preview first

struct RawLayout {
    const char* fixture;
    bool exported;  // at the full image's 300 x 200, never as the 60 x 40 preview
};

void PrintTo(const RawLayout& layout, std::ostream* out) {
    *out << layout.fixture;
}

const RawLayout rawLayouts[] = {
    {"raw_preview_then_full_subifd.dng", true},
    {"raw_two_previews_then_full_subifd.dng", true},
    {"raw_preview_then_full_page.tif", true},
    {"raw_preview_then_sensor_data.dng", false},
    {"raw_preview_only.dng", false},
};

class RawLayoutTest : public ::testing::TestWithParam<RawLayout> {};

TEST_P(RawLayoutTest, ExportsTheFullImageOrNothing) {
    const RawLayout& layout = GetParam();
    TemporaryDirectory temporary;
    auto outcome = runWithFiles(temporary.path(), {conditionsFixtures / layout.fixture});
    auto document = documentOf(outcome);
    ASSERT_TRUE(document) << outcome.standardOutput << outcome.standardError;
    if (!layout.exported) {
        EXPECT_FALSE(document->ok) << outcome.standardOutput;
        EXPECT_EQ(document->code, "photo-library-export-failed");
        EXPECT_EQ(entriesBelow(temporary.path()), std::vector<std::string>{});
        return;
    }
    ASSERT_TRUE(document->ok) << outcome.standardOutput;
    ASSERT_EQ(document->pictures.size(), 1u);
    EXPECT_EQ(document->pictures[0].widthPx, 300);
    EXPECT_EQ(document->pictures[0].heightPx, 200);
    auto decoded = fakes::decodePicture(fakes::readBytes(document->pictures[0].path));
    ASSERT_TRUE(decoded);
    EXPECT_GT(decoded->bandAverages[2], 200) << "the full image is blue, the preview red";
}

INSTANTIATE_TEST_SUITE_P(Layouts, RawLayoutTest, ::testing::ValuesIn(rawLayouts),
                         [](const auto& info) { return safeName(info.param.fixture); });

}  // namespace
}  // namespace pixfetch::testing
