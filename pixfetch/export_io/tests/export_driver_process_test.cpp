/*
 * Runs the export driver as a separate process and checks what a caller would see: standard
 * output, standard error and exit status. Each test gives the driver its own TMPDIR, then decodes
 * the printed document. A process of its own is needed because libraries can write to stderr
 * directly, past any C++ stream.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "pixfetch/result/write_result.h"
#include "tests/support/run_process.h"
#include "tests/support/temporary_directory.h"

namespace {

using namespace pixfetch;

std::string fixture(const std::string& name) {
    return std::string(PIXFETCH_EXPORT_FIXTURES) + "/" + name;
}

lumetra::testing::ProcessOutcome runDriver(const std::string& temporaryDirectory,
                                           std::vector<std::string> files) {
    lumetra::testing::ProcessRequest request;
    request.program = PIXFETCH_EXPORT_DRIVER;
    request.arguments = std::move(files);
    // The export places its directory under TMPDIR, so this decides where it writes and whether it
    // can.
    request.environment["TMPDIR"] = temporaryDirectory;
    request.timeout = std::chrono::milliseconds(20000);
    return lumetra::testing::runProcess(request);
}

// libvips has warnings to give about these files; none of them may reach stderr.
TEST(PixfetchExportProcess, PrintsOnlyTheDocument) {
    lumetra::testing::TemporaryDirectory temporary;
    auto outcome =
        runDriver(temporary.path().string(), {fixture("truncated.jpg"), fixture("drawing.svg"),
                                              fixture("netpbm.pgm"), fixture("small_100x80.png")});

    EXPECT_EQ(outcome.standardError, "");
    EXPECT_EQ(outcome.exitStatus, 0);
    ASSERT_FALSE(outcome.standardOutput.empty());
    // The first newline being the last character means that the document is exactly one line.
    EXPECT_EQ(outcome.standardOutput.find('\n'), outcome.standardOutput.size() - 1);
    auto result = decodePickerResult(outcome.standardOutput);
    ASSERT_TRUE(result.has_value()) << outcome.standardOutput;
    // The other three files yield no picture, and one good file is enough for a document that
    // lists it.
    ASSERT_EQ(result->pictures.size(), 1u);
    EXPECT_EQ(result->pictures[0].fileName, "small_100x80.png");
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(
        result->pictures[0].path.rfind(temporary.path().string() + "/lumetra-photo-library-", 0),
        0u);
}

TEST(PixfetchExportProcess, UncreatableDirectoryIsStillADocumentWithStatusZero) {
    lumetra::testing::TemporaryDirectory temporary;
    std::string plainFile = temporary.path().string() + "/plain-file";
    // A regular file as TMPDIR rules out any directory below it, even for root, whom permission
    // bits would not stop.
    std::ofstream(plainFile) << "x";

    auto outcome = runDriver(plainFile, {fixture("small_100x80.png")});

    EXPECT_EQ(outcome.standardError, "");
    EXPECT_EQ(outcome.exitStatus, 0);
    auto result = decodePickerResult(outcome.standardOutput);
    ASSERT_TRUE(result.has_value()) << outcome.standardOutput;
    EXPECT_FALSE(result->ok);
    EXPECT_EQ(result->code, "photo-library-export-failed");
    EXPECT_TRUE(result->message.has_value());
    EXPECT_TRUE(result->pictures.empty());
}

}  // namespace
