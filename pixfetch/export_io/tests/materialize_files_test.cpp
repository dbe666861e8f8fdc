/*
 * Runs the public materialize function from source bytes to files on disk, then checks both the
 * returned list and the directory it wrote. The fixture gives each test its own temporary
 * directory and points TMPDIR at it, so whatever the export creates or leaves behind can be found
 * there.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "pixfetch/export_io/system_materialize.h"
#include "pixfetch/export_io/tests/decoded_picture.h"
#include "tests/support/environment.h"
#include "tests/support/temporary_directory.h"

namespace {

using namespace pixfetch;

std::string fixture(const std::string& name) {
    return std::string(PIXFETCH_EXPORT_FIXTURES) + "/" + name;
}

// The public materialize, with libvips and the disk, under a private TMPDIR.
class PixfetchMaterializeFiles : public ::testing::Test {
  protected:
    // Has to be declared before tmpdir: members are initialised in this order, and the variable's
    // value is this directory's path.
    lumetra::testing::TemporaryDirectory temporary;
    lumetra::testing::ScopedEnvironmentVariable tmpdir{"TMPDIR", temporary.path().string()};
};

TEST_F(PixfetchMaterializeFiles, ExportsReadablePicturesAndSkipsTheRest) {
    // The text file and the truncated JPEG cannot be exported, so sources 2 and 4 are the ones
    // expected back.
    std::vector<PictureSource> sources{
        {fakes::readBytes(fixture("not_a_picture.txt")), "Photo 1.txt"},
        {fakes::readBytes(fixture("sideways_4000x3000_orientation6.jpg")), "Photo 2.jpeg"},
        {fakes::readBytes(fixture("truncated.jpg")), "Photo 3.jpeg"},
        {fakes::readBytes(fixture("stripes_with_thumbnail.heic")), "Photo 4.heic"},
    };

    PickerResult result = materialize(sources);

    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.pictures.size(), 2u);
    const std::filesystem::path directory =
        std::filesystem::path(result.pictures[0].path).parent_path();
    EXPECT_EQ(directory.parent_path(), temporary.path());
    // rfind from position 0 is a prefix test; the rest of the name is left open.
    EXPECT_EQ(directory.filename().string().rfind("lumetra-photo-library-", 0), 0u);
    struct stat status {};
    ASSERT_EQ(::stat(directory.c_str(), &status), 0);
    // The mask drops the file type bits, leaving permissions for the owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    // The leading number is the source's position counted from 1, not its place among the results:
    // results 0 and 1 are files 2 and 4.
    EXPECT_EQ(result.pictures[0].path, (directory / "2-Photo 2.png").string());
    EXPECT_EQ(result.pictures[0].fileName, "Photo 2.png");
    // Stored as 4000 x 3000 with orientation 6, a quarter turn, so the sides swap.
    EXPECT_EQ(result.pictures[0].widthPx, 3000);
    EXPECT_EQ(result.pictures[0].heightPx, 4000);
    EXPECT_EQ(result.pictures[1].path, (directory / "4-Photo 4.png").string());
    EXPECT_EQ(result.pictures[1].widthPx, 200);
    EXPECT_EQ(result.pictures[1].heightPx, 150);
    for (const auto& picture : result.pictures) {
        EXPECT_EQ(picture.mimeType, "image/png");
        auto bytes = fakes::readBytes(picture.path);
        EXPECT_EQ(static_cast<std::int64_t>(bytes.size()), picture.byteCount);
        auto decoded = fakes::decodePicture(bytes);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->width, picture.widthPx);
        EXPECT_EQ(decoded->height, picture.heightPx);
        EXPECT_FALSE(decoded->hasField("exif-data"));
    }
}

TEST_F(PixfetchMaterializeFiles, NothingReadableLeavesNothingBehind) {
    PickerResult result = materialize({{fakes::readBytes(fixture("drawing.svg")), "a.svg"}});

    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.code, "photo-library-export-failed");
    // The export's own directory must be gone too, not just empty.
    EXPECT_TRUE(temporary.entries().empty());
}

}  // namespace
