/*
 * Tests PosixExportFileSystem against the real disk: how it picks the temporary directory, how it
 * creates the export directory and how it writes a file. Each disk test works in its own
 * TemporaryDirectory and looks at what is left there afterwards, since stray files matter as much
 * as the returned outcome. Process-wide settings that a test changes, such as the environment, the
 * umask and the file-size limit, are put back before it ends.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "pixfetch/export_io/export_files.h"
#include "tests/support/environment.h"
#include "tests/support/temporary_directory.h"

namespace {

using namespace pixfetch;
using lumetra::testing::TemporaryDirectory;

struct TemporaryDirectoryCase {
    const char* name;
    const char* value;  // nullptr: unset
    const char* expected;
};

class PixfetchExportTemporaryDirectory : public ::testing::TestWithParam<TemporaryDirectoryCase> {};

TEST_P(PixfetchExportTemporaryDirectory, FromTmpdirWhenAbsolute) {
    // Null and the empty string are separate cases: null becomes nullopt, which unsets the
    // variable, while "" sets it to nothing.
    lumetra::testing::ScopedEnvironmentVariable tmpdir(
        "TMPDIR", GetParam().value ? std::optional<std::string>(GetParam().value) : std::nullopt);
    EXPECT_EQ(PosixExportFileSystem().temporaryDirectory(), GetParam().expected);
}

// Trailing slashes are cut, so the root comes out as an empty string, and adding "/name" to it
// still gives a path with one leading slash. The case names become part of the test names, where
// GoogleTest wants letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Values, PixfetchExportTemporaryDirectory,
    ::testing::Values(TemporaryDirectoryCase{"unset", nullptr, "/tmp"},
                      TemporaryDirectoryCase{"empty", "", "/tmp"},
                      TemporaryDirectoryCase{"relative", "scratch/tmp", "/tmp"},
                      TemporaryDirectoryCase{"absolute", "/var/tmp/user", "/var/tmp/user"},
                      TemporaryDirectoryCase{"trailing_slashes", "/var/tmp//", "/var/tmp"},
                      TemporaryDirectoryCase{"root", "/", ""}),
    [](const ::testing::TestParamInfo<TemporaryDirectoryCase>& info) { return info.param.name; });

std::string readFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

TEST(PixfetchExportFiles, PrivateDirectoryWithParentsButNeverReused) {
    TemporaryDirectory temporary;
    PosixExportFileSystem fileSystem;
    std::string path = temporary.path().string() + "/missing/parents/export";
    mode_t previousMask = ::umask(0);  // a permissive umask must not widen the directory

    auto created = fileSystem.createPrivateDirectory(path);
    // The second call must fail although the directory is there: an existing one could hold files
    // from elsewhere.
    auto again = fileSystem.createPrivateDirectory(path);
    ::umask(previousMask);

    // The description is evaluated only when the expectation fails, so an empty optional is not
    // dereferenced on success.
    EXPECT_FALSE(created.has_value()) << created->description;
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    // With the umask at 0 nothing is masked off, so these are the very bits the file system asked
    // for.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ASSERT_TRUE(again.has_value());
    EXPECT_NE(again->description.find("File exists"), std::string::npos) << again->description;
}

TEST(PixfetchExportFiles, AtomicWriteReplacesWhole) {
    TemporaryDirectory temporary;
    PosixExportFileSystem fileSystem;
    std::string path = temporary.path().string() + "/1-a.png";
    std::ofstream(path) << "old contents";
    std::vector<std::uint8_t> bytes(100'000, 'n');

    EXPECT_EQ(fileSystem.writeFileAtomically(path, bytes), WriteOutcome::written);

    EXPECT_EQ(readFile(path), std::string(bytes.begin(), bytes.end()));
    // A single entry shows that no temporary file stays beside the finished one.
    EXPECT_EQ(temporary.entries(), (std::vector<std::string>{"1-a.png"}));
}

TEST(PixfetchExportFiles, FailedWriteLeavesNoFileAtEitherName) {
    TemporaryDirectory temporary;
    PosixExportFileSystem fileSystem;
    std::vector<std::uint8_t> bytes(64 * 1024, 'x');

    // A file-size limit makes the write stop part way, as a full disk would.
    struct rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    struct rlimit small = previous;
    // 4096 bytes against the 65536 to be written, so the write gets under way before it fails.
    // Only the soft limit is lowered, which an ordinary process may raise again.
    small.rlim_cur = 4096;
    // Passing the limit raises SIGXFSZ, which ends the process by default; when ignored, the write
    // returns an error instead.
    auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    WriteOutcome outcome =
        fileSystem.writeFileAtomically(temporary.path().string() + "/1-a.png", bytes);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    ::signal(SIGXFSZ, previousHandler);

    // Checked only after the limit is lifted, because it applies to any file the process writes, a
    // test report included.
    EXPECT_EQ(outcome, WriteOutcome::failed);
    EXPECT_TRUE(temporary.entries().empty());
    // Unlike createPrivateDirectory, writing a file does not create missing parents.
    EXPECT_EQ(fileSystem.writeFileAtomically(temporary.path().string() + "/missing/1-a.png", bytes),
              WriteOutcome::failed);
}

}  // namespace
