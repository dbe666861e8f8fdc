/*
 * Checks that the number of cores changes nothing in what an export produces. The fixture points
 * TMPDIR at a directory of its own, runs the real codec and file system there, and gathers the
 * result and the bytes of the files into an Outcome. The test exports one mixed set with one core
 * and with eight, and compares the two outcomes whole.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "pixfetch/export/materialize.h"
#include "pixfetch/export_io/export_files.h"
#include "pixfetch/export_io/tests/decoded_picture.h"
#include "pixfetch/export_io/vips_codec.h"
#include "tests/support/environment.h"
#include "tests/support/temporary_directory.h"

namespace {

using namespace pixfetch;

std::string fixture(const std::string& name) {
    return std::string(PIXFETCH_EXPORT_FIXTURES) + "/" + name;
}

// The document with paths relative to the export directory, and every file the run left.
struct Outcome {
    PickerResult result;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    // The defaulted comparison covers both members, so a differing byte, file name or document
    // field makes two runs unequal.
    bool operator==(const Outcome&) const = default;
};

class PixfetchConcurrentExport : public ::testing::Test {
  protected:
    Outcome run(const std::vector<PictureSource>& sources, MachineResources machine) {
        VipsCodec codec;
        PosixExportFileSystem fileSystem;
        PickerResult result = materialize(sources, ExportServices{codec, fileSystem, machine});
        Outcome outcome;
        for (const auto& entry : std::filesystem::directory_iterator(temporary.path())) {
            for (const auto& name : lumetra::testing::entriesBelow(entry.path())) {
                outcome.files.emplace_back(name, fakes::readBytes(entry.path() / name));
            }
            // The next run shares this temporary directory, so what this one wrote must go or it
            // would be counted again.
            std::filesystem::remove_all(entry.path());
        }
        // The full path contains the run's own export directory; only the file name can be
        // compared between runs.
        for (auto& picture : result.pictures) {
            picture.path = std::filesystem::path(picture.path).filename().string();
        }
        outcome.result = std::move(result);
        return outcome;
    }

    lumetra::testing::TemporaryDirectory temporary;
    // Declared after the directory because its initializer uses the path; it is also destroyed
    // first, so TMPDIR is restored before the directory object goes.
    lumetra::testing::ScopedEnvironmentVariable tmpdir{"TMPDIR", temporary.path().string()};
};

// The real codec on a mixed set: pictures whose PNG fits, a photo that falls to the first JPEG
// rung, one whose first rung is too large as well, and sources that fail at different steps.
TEST_F(PixfetchConcurrentExport, WritesTheBytesAndDocumentOfTheSequentialExport) {
    const std::vector<PictureSource> sources{
        {fakes::readBytes(fixture("small_100x80.png")), "small.png"},
        {fakes::generatedNoiseJpeg(3200, 2400, 20), "grainy.jpg"},
        {fakes::readBytes(fixture("not_a_picture.txt")), "notes.txt"},
        {fakes::generatedNoiseJpeg(4096, 3072, 40), "very grainy.jpg"},
        {fakes::readBytes(fixture("sideways_4000x3000_orientation6.jpg")), "sideways.jpg"},
        {fakes::readBytes(fixture("truncated.jpg")), "truncated.jpg"},
        {fakes::readBytes(fixture("stripes_with_thumbnail.heic")), "stripes.heic"},
        {fakes::generatedGradientJpeg(5000, 3000), "gradient.jpg"},
    };

    // Both runs get the same 1 GiB budget, so only the core count differs.
    Outcome sequential = run(sources, MachineResources{1, 1u << 30});
    Outcome concurrent = run(sources, MachineResources{8, 1u << 30});

    // Equality alone would also hold if both runs failed alike, so the sequential one is checked
    // by itself first.
    ASSERT_TRUE(sequential.result.ok);
    std::vector<std::string> written;
    for (const auto& picture : sequential.result.pictures) {
        written.push_back(picture.path + " " + picture.mimeType);
    }
    // Names carry the source's position counted from 1, and failed sources keep theirs: the third
    // and sixth are missing here, and the numbers 3 and 6 with them.
    EXPECT_EQ(written,
              (std::vector<std::string>{"1-small.png image/png", "2-grainy.jpg image/jpeg",
                                        "4-very grainy.jpg image/jpeg", "5-sideways.png image/png",
                                        "7-stripes.png image/png", "8-gradient.png image/png"}));
    EXPECT_EQ(concurrent, sequential);
}

}  // namespace
